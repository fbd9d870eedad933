/*
 * Wraps a PlainWaveFile in an SDL_RWops whose callbacks reach it through the data1 pointer. Close
 * deletes the file object and then frees the ops.
 */
#include "desktop/media/plain_wave_rw.h"

#include <SDL.h>

#include <cstdio>
#include <memory>

#include "desktop/sound_files/plain_wave_stream.h"

namespace {

// Seek passes whence to PlainWaveFile unchanged, so SDL's constants must equal the C library's.
static_assert(RW_SEEK_SET == SEEK_SET && RW_SEEK_CUR == SEEK_CUR && RW_SEEK_END == SEEK_END);

PlainWaveFile* Of(SDL_RWops* context) {
  return static_cast<PlainWaveFile*>(context->hidden.unknown.data1);
}

Sint64 Size(SDL_RWops* context) { return static_cast<Sint64>(Of(context)->Size()); }

Sint64 Seek(SDL_RWops* context, Sint64 offset, int whence) {
  return Of(context)->Seek(offset, whence, INT64_MAX);
}

size_t Read(SDL_RWops* context, void* out, size_t size, size_t count) {
  return Of(context)->Read(out, size, count);
}

// The stream is read-only: writes store nothing and report zero.
size_t Write(SDL_RWops*, const void*, size_t, size_t) { return 0; }

int Close(SDL_RWops* context) {
  delete Of(context);
  SDL_FreeRW(context);
  return 0;
}

}  // namespace

SDL_RWops* OpenPlainWaveRw(SystemFile* file, const SoundData& data) {
  std::unique_ptr<PlainWaveFile> plain = PlainWaveFile::Open(file, data);
  // When SDL_AllocRW fails, the unique_ptr still deletes the opened file.
  SDL_RWops* context = plain ? SDL_AllocRW() : nullptr;
  if (!context) return nullptr;
  context->size = Size;
  context->seek = Seek;
  context->read = Read;
  context->write = Write;
  context->close = Close;
  context->hidden.unknown.data1 = plain.release();
  return context;
}
