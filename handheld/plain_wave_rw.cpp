/*
 * Wraps a PlainWaveFile in an SDL 1.2 SDL_RWops, so the mixer reads the samples the engine decoded
 * as a read-only stream. The RWops holds the file in its data1 slot and Close deletes both, so
 * once OpenPlainWaveRw returns, the RWops owns the file.
 */
#include "handheld/plain_wave_rw.h"

#include <SDL.h>

#include <climits>
#include <cstdio>
#include <memory>

#include "desktop/sound_files/plain_wave_stream.h"

namespace {

// Seek passes whence through unchanged, which holds only while SDL's constants equal stdio's.
static_assert(RW_SEEK_SET == SEEK_SET && RW_SEEK_CUR == SEEK_CUR && RW_SEEK_END == SEEK_END);

PlainWaveFile* Of(SDL_RWops* context) {
  return static_cast<PlainWaveFile*>(context->hidden.unknown.data1);
}

// SDL 1.2 tells positions in an int.
int Seek(SDL_RWops* context, int offset, int whence) {
  return static_cast<int>(Of(context)->Seek(offset, whence, INT_MAX));
}

int Read(SDL_RWops* context, void* out, int size, int count) {
  // Non-positive sizes or counts read nothing rather than turning into huge size_t values.
  if (size <= 0 || count <= 0) return 0;
  return static_cast<int>(
      Of(context)->Read(out, static_cast<size_t>(size), static_cast<size_t>(count)));
}

int Write(SDL_RWops*, const void*, int, int) { return 0; }

int Close(SDL_RWops* context) {
  delete Of(context);
  SDL_FreeRW(context);
  return 0;
}

}  // namespace

SDL_RWops* OpenPlainWaveRw(SystemFile* file, const SoundData& data) {
  std::unique_ptr<PlainWaveFile> plain = PlainWaveFile::Open(file, data);
  // When the open or the allocation fails, the unique_ptr frees the file.
  SDL_RWops* context = plain ? SDL_AllocRW() : nullptr;
  if (!context) return nullptr;
  context->seek = Seek;
  context->read = Read;
  context->write = Write;
  context->close = Close;
  context->hidden.unknown.data1 = plain.release();
  return context;
}
