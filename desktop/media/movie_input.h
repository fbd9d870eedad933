#pragma once
// The one file of a movie, as FFmpeg's demuxers read it. A movie is one
// file: the engine opens it itself, a regular file only (never a pipe or a
// device, and nothing waits on one), once, and hands the library its bytes.
// A container that names other files or the network (a playlist, a list of
// files, an image sequence, a session description) is refused; any other
// open a demuxer asks for is refused, and no protocol may be used. Every
// call that reads is bounded by the file's own progress (the bytes it
// reads, the packets it looks through), not by the clock: a busy machine
// refuses no movie, and no file can hold the program.

#include <cstdint>
#include <memory>
#include <string>

struct AVFormatContext;
struct AVIOContext;
struct AVPacket;
struct SystemFile;

class MovieInput {
 public:
  // What one call of the library may read, and how often it may ask
  // whether to stop (once a packet where it looks for the streams): far
  // more than any packet of a movie, any header of its container, or the
  // look at its first seconds takes.
  static constexpr int64_t kCallBytes = int64_t{64} << 20;
  static constexpr int64_t kCallChecks = 50000;
  static constexpr const char* kCutAtBound =
      "one step of its reading went past 64 MiB or 50,000 packets";

  // The movie's container opened, its header read; null when the file
  // cannot be opened, is of a container that is refused, or is no movie,
  // and then *refusal says why.
  static std::unique_ptr<MovieInput> Open(const std::string& fileName, const char** refusal);
  // The same file, as the engine opened it, read anew from its start.
  std::unique_ptr<MovieInput> Again(const char** refusal) const;
  ~MovieInput();
  MovieInput(const MovieInput&) = delete;
  MovieInput& operator=(const MovieInput&) = delete;

  AVFormatContext* Format() const { return format_; }
  // The library's calls that read, each bounded: false when it failed.
  bool FindStreamInfo();
  // As av_read_frame: 0 for a packet, below 0 at the end or a failure.
  int ReadFrame(AVPacket* packet);
  // The bytes read so far, and whether a call was cut at its bound.
  int64_t BytesRead() const { return bytesRead_; }
  bool CutAtBound() const { return cut_; }

 private:
  explicit MovieInput(std::shared_ptr<SystemFile> file) : file_(std::move(file)) {}
  bool OpenContainer(const std::string& fileName, const char** refusal);
  // The next call may read kCallBytes and be asked kCallChecks times
  // whether to stop.
  void Bound() {
    callBytes_ = 0;
    callChecks_ = 0;
  }

  static int Interrupted(void* input);
  static int Read(void* input, uint8_t* bytes, int size);
  static int64_t Seek(void* input, int64_t offset, int whence);

  // Shared by every input of the file: each reads at its own position.
  std::shared_ptr<SystemFile> file_;
  std::string fileName_;  // tells the container by its ending; never opened
  int64_t position_ = 0;  // as the library last read or sought
  int64_t callBytes_ = 0;
  int64_t callChecks_ = 0;
  int64_t bytesRead_ = 0;
  bool cut_ = false;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
};
