#include "desktop/media/movie_input.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/system_files.h"
#include "desktop/media/ffmpeg_calls.h"

namespace {

const FfmpegCalls& Ff() { return *LoadFfmpeg(); }

constexpr int kBufferSize = 64 * 1024;

// Containers whose files name other files or the network: the library
// would open what they name, however the name reads.
struct RefusedContainer {
  const char* name;
  const char* refusal;
};
constexpr RefusedContainer kRefusedContainers[] = {
    {"hls", "an HLS playlist, which names other files: a movie is one file"},
    {"dash", "a DASH manifest, which names other files: a movie is one file"},
    {"concat", "a list of files: a movie is one file"},
    {"imf", "an IMF composition, which names other files: a movie is one file"},
    {"vobsub", "VobSub subtitles, which name another file: a movie is one file"},
    {"sdp", "a session description, which names the network: a movie is one file"},
};

// Containers that open their own files (image sequences, network streams)
// and those that name others: a movie is one file.
const char* RefusalOf(const AVInputFormat* format) {
  if (format->flags & AVFMT_NOFILE) return "a kind that opens files of its own: a movie is one file";
  for (const RefusedContainer& refused : kRefusedContainers) {
    if (std::strcmp(format->name, refused.name) == 0) return refused.refusal;
  }
  return nullptr;
}

// Every open a demuxer asks for beyond the movie itself.
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
  return AVERROR(EPERM);
}

void Tell(const char** refusal, const char* why) {
  if (refusal) *refusal = why;
}

}  // namespace

std::unique_ptr<MovieInput> MovieInput::Open(const std::string& fileName, const char** refusal) {
  // Opened without waiting, and refused unless a regular file.
  std::shared_ptr<SystemFile> file(OpenFileForSharedReading(fileName.c_str()), CloseFile);
  if (!file) {
    Tell(refusal, "cannot be opened as a file");
    return nullptr;
  }
  std::unique_ptr<MovieInput> input(new (std::nothrow) MovieInput(std::move(file)));
  if (!input || !input->OpenContainer(fileName, refusal)) return nullptr;
  return input;
}

std::unique_ptr<MovieInput> MovieInput::Again(const char** refusal) const {
  std::unique_ptr<MovieInput> input(new (std::nothrow) MovieInput(file_));
  if (!input || !input->OpenContainer(fileName_, refusal)) return nullptr;
  return input;
}

bool MovieInput::OpenContainer(const std::string& fileName, const char** refusal) {
  fileName_ = fileName;
  Tell(refusal, "out of memory");
  auto* buffer = static_cast<unsigned char*>(Ff().av_malloc(kBufferSize));
  if (!buffer) return false;
  io_ = Ff().avio_alloc_context(buffer, kBufferSize, 0, this, Read, nullptr, Seek);
  if (!io_) {
    Ff().av_freep(&buffer);
    return false;
  }
  format_ = Ff().avformat_alloc_context();
  if (!format_) return false;
  format_->pb = io_;
  // Ours to free, opened or not.
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  format_->io_open = RefuseOpen;
  format_->interrupt_callback = {Interrupted, this};
  // The name only tells the container by its ending; nothing opens it.
  const AVInputFormat* container = nullptr;
  Bound();
  if (Ff().av_probe_input_buffer2(io_, &container, fileName.c_str(), nullptr, 0, 0) < 0 ||
      !container) {
    Tell(refusal, cut_ ? kCutAtBound : "no kind of movie this machine plays");
    return false;
  }
  if (const char* refused = RefusalOf(container)) {
    Tell(refusal, refused);
    return false;
  }
  // No protocol at all: the movie's bytes come from io_ alone.
  AVDictionary* options = nullptr;
  Ff().av_dict_set(&options, "protocol_whitelist", "none", 0);
  Bound();
  const int opened = Ff().avformat_open_input(&format_, fileName.c_str(), container, &options);
  Ff().av_dict_free(&options);
  if (opened >= 0) return true;
  Tell(refusal, cut_ ? kCutAtBound : "a damaged or unknown movie: its container cannot be read");
  return false;
}

MovieInput::~MovieInput() {
  // The library frees a context it failed to open itself; io_ stays ours.
  Ff().avformat_close_input(&format_);
  if (io_) {
    Ff().av_freep(&io_->buffer);
    Ff().avio_context_free(&io_);
  }
}

bool MovieInput::FindStreamInfo() {
  Bound();
  return Ff().avformat_find_stream_info(format_, nullptr) >= 0;
}

int MovieInput::ReadFrame(AVPacket* packet) {
  Bound();
  return Ff().av_read_frame(format_, packet);
}

int MovieInput::Interrupted(void* input) {
  auto* self = static_cast<MovieInput*>(input);
  if (++self->callChecks_ <= kCallChecks && self->callBytes_ < kCallBytes) return 0;
  self->cut_ = true;
  return 1;
}

int MovieInput::Read(void* opaque, uint8_t* bytes, int size) {
  auto* input = static_cast<MovieInput*>(opaque);
  if (size <= 0) return 0;
  if (input->callBytes_ >= kCallBytes) {
    input->cut_ = true;
    return AVERROR_EXIT;
  }
  // Other inputs of the file read at positions of their own.
  if (!SeekFile(input->file_.get(), input->position_, SeekFrom::kStart)) return AVERROR(EIO);
  const uint32_t got = ReadFromFile(input->file_.get(), bytes, static_cast<uint32_t>(size));
  if (got == 0) return ReadHasFailed(input->file_.get()) ? AVERROR(EIO) : AVERROR_EOF;
  input->position_ += got;
  input->callBytes_ += got;
  input->bytesRead_ += got;
  return static_cast<int>(got);
}

int64_t MovieInput::Seek(void* opaque, int64_t offset, int whence) {
  auto* input = static_cast<MovieInput*>(opaque);
  const int64_t length = FileLength(input->file_.get());
  if (whence & AVSEEK_SIZE) return length >= 0 ? length : AVERROR(ENOSYS);
  int64_t from = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
      break;
    case SEEK_CUR:
      from = input->position_;
      break;
    case SEEK_END:
      if (length < 0) return AVERROR(EINVAL);
      from = length;
      break;
    default:
      return AVERROR(EINVAL);
  }
  // A broken file's offsets may be anything; the next read goes there.
  int64_t to = 0;
  if (__builtin_add_overflow(from, offset, &to) || to < 0) return AVERROR(EINVAL);
  input->position_ = to;
  return to;
}
