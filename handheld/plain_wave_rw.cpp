#include "handheld/plain_wave_rw.h"

#include <SDL.h>

#include <climits>
#include <new>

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

int Seek(SDL_RWops* context, int offset, int whence) {
  PlainWaveRw* rw = Of(context);
  int64_t base = 0;
  if (whence == RW_SEEK_CUR) base = static_cast<int64_t>(rw->at);
  if (whence == RW_SEEK_END) base = static_cast<int64_t>(rw->stream->Size());
  const int64_t to = base + offset;
  if (to < 0 || to > INT_MAX) return -1;
  rw->at = static_cast<uint64_t>(to);
  return static_cast<int>(to);
}

int Read(SDL_RWops* context, void* out, int size, int count) {
  PlainWaveRw* rw = Of(context);
  if (size <= 0 || count <= 0) return 0;
  const uint64_t wanted = static_cast<uint64_t>(size) * static_cast<uint64_t>(count);
  if (wanted > UINT32_MAX) return 0;
  const uint32_t got = rw->stream->ReadAt(rw->at, out, static_cast<uint32_t>(wanted));
  rw->at += got;
  return static_cast<int>(got / static_cast<uint32_t>(size));
}

int Write(SDL_RWops*, const void*, int, int) { return 0; }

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
  context->seek = Seek;
  context->read = Read;
  context->write = Write;
  context->close = Close;
  context->hidden.unknown.data1 = rw;
  return context;
}
