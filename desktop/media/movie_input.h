#pragma once
// The one file of a movie, as FFmpeg's demuxers read it. A movie is one
// file: the engine opens it itself, a regular file only (never a pipe or a
// device, and nothing waits on one), and hands the library its bytes. A
// container that names other files or the network (a playlist, a list of
// files, an image sequence, a session description) is refused; any other
// open a demuxer asks for is refused, no protocol may be used, and every
// call that reads is bounded in time: no file can hold the program.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

struct AVFormatContext;
struct AVIOContext;
struct AVPacket;
struct SystemFile;

class MovieInput {
 public:
  // The movie's container opened, its header read; null when the file
  // cannot be opened, is of a container that is refused, or is no movie.
  static std::unique_ptr<MovieInput> Open(const std::string& fileName);
  ~MovieInput();
  MovieInput(const MovieInput&) = delete;
  MovieInput& operator=(const MovieInput&) = delete;

  AVFormatContext* Format() const { return format_; }
  // The library's calls that read, each bounded: false when it failed.
  bool FindStreamInfo();
  // As av_read_frame: 0 for a packet, below 0 at the end or a failure.
  int ReadFrame(AVPacket* packet);

 private:
  MovieInput() = default;
  bool OpenContainer(const std::string& fileName);
  // The next call may take kCallBound from now.
  void Bound();
  static int Interrupted(void* input);
  static int Read(void* input, uint8_t* bytes, int size);
  static int64_t Seek(void* input, int64_t offset, int whence);

  SystemFile* file_ = nullptr;
  int64_t position_ = 0;  // of file_, as the library last read or sought
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
  std::chrono::steady_clock::time_point deadline_{};
};
