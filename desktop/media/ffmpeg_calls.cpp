/*
 * Binds the movie decoder's FFmpeg calls at run time. On first use it opens each library by the
 * name ending in the major version its header gives. It then looks up each call by name in its own
 * library. The table is handed out only when every call was found, and the outcome is kept for the
 * rest of the process.
 */
#include "desktop/media/ffmpeg_calls.h"

#include <dlfcn.h>

// Two levels are needed so the version macro is expanded before it is turned to text; otherwise
// the file name would end in the macro's name instead of its number.
#define QUORRAL_STRING(x) #x
#define QUORRAL_MAJOR_TEXT(x) QUORRAL_STRING(x)

namespace {

// The libraries by the major versions the headers describe.
struct FfmpegLibraries {
  void* avutil = dlopen("libavutil.so." QUORRAL_MAJOR_TEXT(LIBAVUTIL_VERSION_MAJOR), RTLD_NOW);
  void* avcodec = dlopen("libavcodec.so." QUORRAL_MAJOR_TEXT(LIBAVCODEC_VERSION_MAJOR), RTLD_NOW);
  void* avformat =
      dlopen("libavformat.so." QUORRAL_MAJOR_TEXT(LIBAVFORMAT_VERSION_MAJOR), RTLD_NOW);
  void* swresample =
      dlopen("libswresample.so." QUORRAL_MAJOR_TEXT(LIBSWRESAMPLE_VERSION_MAJOR), RTLD_NOW);
  void* swscale = dlopen("libswscale.so." QUORRAL_MAJOR_TEXT(LIBSWSCALE_VERSION_MAJOR), RTLD_NOW);
};

// Loaded libraries stay for the rest of the process, as linked ones would.
bool Bind(FfmpegCalls& calls) {
  const FfmpegLibraries libraries;
  bool all = true;
// A library that failed to open leaves all its calls null, and any null call makes the whole
// binding fail.
#define QUORRAL_FFMPEG_BIND(library, name)                                                   \
  calls.name = libraries.library                                                           \
                   ? reinterpret_cast<decltype(&::name)>(dlsym(libraries.library, #name)) \
                   : nullptr;                                                              \
  all = all && calls.name != nullptr;
  QUORRAL_FFMPEG_CALLS(QUORRAL_FFMPEG_BIND)
#undef QUORRAL_FFMPEG_BIND
  return all;
}

}  // namespace

const FfmpegCalls* LoadFfmpeg() {
  static FfmpegCalls calls;
  // A function-local static is initialised once, even under concurrent first calls, so Bind runs
  // once and a failed binding stays failed.
  static const bool bound = Bind(calls);
  return bound ? &calls : nullptr;
}
