#include "desktop/media/plain_wave_rw.h"

#include <SDL.h>

#include <memory>
#include <new>

#include "desktop/sound_files/plain_wave_stream.h"

namespace {

struct PlainWaveRw {
  SystemFile* file = nullptr;
  std::unique_ptr<PlainWaveStream> stream;
  uint64_t at = 0;

  ~PlainWaveRw() {
    stream.reset();
    CloseFile(file);
  }
};

PlainWaveRw* Of(SDL_RWops* context) {
  return static_cast<PlainWaveRw*>(context->hidden.unknown.data1);
}

Sint64 Size(SDL_RWops* context) { return static_cast<Sint64>(Of(context)->stream->Size()); }

Sint64 Seek(SDL_RWops* context, Sint64 offset, int whence) {
  PlainWaveRw* rw = Of(context);
  Sint64 base = 0;
  if (whence == RW_SEEK_CUR) base = static_cast<Sint64>(rw->at);
  if (whence == RW_SEEK_END) base = static_cast<Sint64>(rw->stream->Size());
  // Both within a WAV file's 4 GiB, so the sum does not overflow.
  if (offset < -(Sint64{1} << 40) || offset > (Sint64{1} << 40)) return -1;
  const Sint64 to = base + offset;
  if (to < 0) return -1;
  rw->at = static_cast<uint64_t>(to);
  return to;
}

size_t Read(SDL_RWops* context, void* out, size_t size, size_t count) {
  PlainWaveRw* rw = Of(context);
  if (size == 0 || count == 0 || count > UINT32_MAX / size) return 0;
  const uint32_t got = rw->stream->ReadAt(rw->at, out, static_cast<uint32_t>(size * count));
  rw->at += got;
  return got / size;
}

size_t Write(SDL_RWops*, const void*, size_t, size_t) { return 0; }

int Close(SDL_RWops* context) {
  delete Of(context);
  SDL_FreeRW(context);
  return 0;
}

}  // namespace

SDL_RWops* OpenPlainWaveRw(SystemFile* file, const SoundData& data) {
  auto* rw = new (std::nothrow) PlainWaveRw;
  if (!rw) {
    CloseFile(file);
    return nullptr;
  }
  rw->file = file;
  rw->stream = PlainWaveStream::Open(file, data);
  SDL_RWops* context = rw->stream ? SDL_AllocRW() : nullptr;
  if (!context) {
    delete rw;
    return nullptr;
  }
  context->size = Size;
  context->seek = Seek;
  context->read = Read;
  context->write = Write;
  context->close = Close;
  context->hidden.unknown.data1 = rw;
  return context;
}
