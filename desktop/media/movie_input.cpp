#include "desktop/media/movie_input.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/system_files.h"
#include "desktop/media/ffmpeg_calls.h"

namespace {

const FfmpegCalls& Ff() { return *LoadFfmpeg(); }

// Far longer than any call on a file of the disk takes; only a file that
// would hold the program meets it.
constexpr auto kCallBound = std::chrono::seconds(5);
constexpr int kBufferSize = 64 * 1024;

// Containers whose files name other files or the network: the library
// would open what they name, however the name reads.
constexpr const char* kRefusedContainers[] = {"hls", "dash", "concat", "imf", "vobsub", "sdp"};

// Containers that open their own files (image sequences, network streams)
// and those that name others: a movie is one file.
bool Refused(const AVInputFormat* format) {
  if (format->flags & AVFMT_NOFILE) return true;
  for (const char* name : kRefusedContainers) {
    if (std::strcmp(format->name, name) == 0) return true;
  }
  return false;
}

// Every open a demuxer asks for beyond the movie itself.
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
  return AVERROR(EPERM);
}

}  // namespace

std::unique_ptr<MovieInput> MovieInput::Open(const std::string& fileName) {
  std::unique_ptr<MovieInput> input(new (std::nothrow) MovieInput);
  if (!input) return nullptr;
  // Opened without waiting, and refused unless a regular file.
  input->file_ = OpenFileForSharedReading(fileName.c_str());
  if (!input->file_ || !input->OpenContainer(fileName)) return nullptr;
  return input;
}

bool MovieInput::OpenContainer(const std::string& fileName) {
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
      !container || Refused(container)) {
    return false;
  }
  // No protocol at all: the movie's bytes come from io_ alone.
  AVDictionary* options = nullptr;
  Ff().av_dict_set(&options, "protocol_whitelist", "none", 0);
  Bound();
  const int opened = Ff().avformat_open_input(&format_, fileName.c_str(), container, &options);
  Ff().av_dict_free(&options);
  return opened >= 0;
}

MovieInput::~MovieInput() {
  // The library frees a context it failed to open itself; io_ stays ours.
  Ff().avformat_close_input(&format_);
  if (io_) {
    Ff().av_freep(&io_->buffer);
    Ff().avio_context_free(&io_);
  }
  CloseFile(file_);
}

bool MovieInput::FindStreamInfo() {
  Bound();
  return Ff().avformat_find_stream_info(format_, nullptr) >= 0;
}

int MovieInput::ReadFrame(AVPacket* packet) {
  Bound();
  return Ff().av_read_frame(format_, packet);
}

void MovieInput::Bound() { deadline_ = std::chrono::steady_clock::now() + kCallBound; }

int MovieInput::Interrupted(void* input) {
  return std::chrono::steady_clock::now() > static_cast<MovieInput*>(input)->deadline_ ? 1 : 0;
}

int MovieInput::Read(void* opaque, uint8_t* bytes, int size) {
  auto* input = static_cast<MovieInput*>(opaque);
  if (size <= 0) return 0;
  const uint32_t got = ReadFromFile(input->file_, bytes, static_cast<uint32_t>(size));
  if (got == 0) return ReadHasFailed(input->file_) ? AVERROR(EIO) : AVERROR_EOF;
  input->position_ += got;
  return static_cast<int>(got);
}

int64_t MovieInput::Seek(void* opaque, int64_t offset, int whence) {
  auto* input = static_cast<MovieInput*>(opaque);
  const int64_t length = FileLength(input->file_);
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
  // A broken file's offsets may be anything.
  int64_t to = 0;
  if (__builtin_add_overflow(from, offset, &to) || to < 0 ||
      !SeekFile(input->file_, to, SeekFrom::kStart)) {
    return AVERROR(EINVAL);
  }
  input->position_ = to;
  return to;
}
