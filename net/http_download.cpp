#include "net/http_download.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/basic_number.h"
#include "net/download_files.h"
#include "net/http_chunked_body.h"
#include "net/http_header_scanner.h"
#include "net/nl/nl.h"

namespace {

constexpr int32_t kReadSize = 4095;

// One transfer; the destructor closes what it opened and shuts the layer
// down, whatever the answer.
class HttpTransfer {
 public:
  explicit HttpTransfer(DownloadFiles& files) : files_(files) {}
  ~HttpTransfer();
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  bool Run(const char* serverName, uint16_t port, const char* fileName, const char* request);

 private:
  bool Connect(const char* serverName, uint16_t port);
  // Reads the response; true when it came whole: see HTTPGETFILE.
  bool ReceiveAnswer();
  enum class Progress { kMore, kWhole, kNotWhole };
  // Takes one read of the response (its body's data moved to the front).
  Progress TakeRead(uint8_t* bytes, uint32_t count);
  // Takes body bytes; false when the file could not take them.
  bool TakeBody(const uint8_t* bytes, uint32_t count);
  // Closes the file, keeping what came; false when it could not all be kept.
  bool KeepFile();
  // Closes the file, leaving the old one as it was.
  void DropFile();

  DownloadFiles& files_;
  NlSocket socket_ = kNlInvalid;
  DownloadFile* file_ = nullptr;
  HttpHeaderScanner header_;
  HttpChunkedBody chunks_;
  bool written_ = true;  // every write of the body taken
  uint64_t bodySize_ = 0;  // body bytes taken
};

HttpTransfer::~HttpTransfer() {
  KeepFile();
  if (socket_ != kNlInvalid) nlClose(socket_);
  nlShutdown();
}

bool HttpTransfer::KeepFile() {
  DownloadFile* file = file_;
  file_ = nullptr;
  return !file || files_.Close(file, written_);
}

void HttpTransfer::DropFile() {
  if (file_) files_.Drop(file_);
  file_ = nullptr;
}

bool HttpTransfer::Run(const char* serverName, uint16_t port, const char* fileName,
                       const char* request) {
  if (!nlInit()) return false;
  nlSelectNetwork(NL_IP);
  nlEnable(kNlSocketStats);
  nlEnable(kNlBlockingIo);
  if (!Connect(serverName, port)) return false;
  // Only now: a server out of reach leaves an old file as it was. A page
  // that cannot be stored is no download: nothing is asked for.
  file_ = files_.Create(fileName);
  if (!file_) return false;
  const int32_t length = static_cast<int32_t>(std::strlen(request));
  const bool whole = nlWrite(socket_, request, length) == length && ReceiveAnswer();
  // An answer that is not whole leaves the old file as it was; a body the
  // file could not take is said as a write that cannot open.
  if (!whole && written_) DropFile();
  const bool kept = KeepFile();
  return whole && kept;
}

bool HttpTransfer::Connect(const char* serverName, uint16_t port) {
  NlAddress address;
  if (!nlGetAddrFromName(serverName, &address)) return false;
  nlSetAddrPort(&address, port);
  socket_ = nlOpen(0, NL_RELIABLE);
  return socket_ != kNlInvalid && nlConnect(socket_, &address);
}

bool HttpTransfer::ReceiveAnswer() {
  uint8_t buffer[kReadSize];
  for (;;) {
    const int32_t got = nlRead(socket_, buffer, kReadSize);
    // A close ends a whole body only where nothing else ends it.
    if (got < 0) {
      return nlGetError() == kNlConnectionClosed && header_.Ended() &&
             header_.BodyEnd() == HttpBodyEnd::kClose;
    }
    const Progress progress = TakeRead(buffer, static_cast<uint32_t>(got));
    if (progress != Progress::kMore) return progress == Progress::kWhole;
  }
}

HttpTransfer::Progress HttpTransfer::TakeRead(uint8_t* bytes, uint32_t count) {
  const uint32_t skipped = header_.Scan(bytes, count);
  // A header past its bound is no answer: nothing more is read of it.
  if (header_.TooLong()) return Progress::kNotWhole;
  if (!header_.Ended()) return Progress::kMore;
  uint8_t* body = bytes + skipped;
  uint32_t size = count - skipped;
  const HttpBodyEnd end = header_.BodyEnd();
  switch (end) {
    case HttpBodyEnd::kNothing:
      // Not a success, or no body it can frame: nothing more is read.
      return Progress::kNotWhole;
    case HttpBodyEnd::kLastChunk:
      size = chunks_.Decode(body, size);
      if (chunks_.Broken()) return Progress::kNotWhole;
      break;
    case HttpBodyEnd::kLength:
      size = static_cast<uint32_t>(std::min<uint64_t>(size, header_.Length() - bodySize_));
      break;
    case HttpBodyEnd::kClose:
      break;
  }
  if (!TakeBody(body, size)) return Progress::kNotWhole;
  // The last chunk or the body's length came: whole, whatever follows.
  const bool whole = end == HttpBodyEnd::kLastChunk ? chunks_.Whole()
                                                    : end == HttpBodyEnd::kLength &&
                                                          bodySize_ == header_.Length();
  return whole ? Progress::kWhole : Progress::kMore;
}

bool HttpTransfer::TakeBody(const uint8_t* bytes, uint32_t count) {
  bodySize_ += count;
  if (count == 0 || !file_ || files_.Write(file_, bytes, count)) return true;
  written_ = false;
  return false;
}

bool HasLineBreak(const char* text) { return std::strpbrk(text, "\r\n") != nullptr; }

}  // namespace

bool BuildHttpRequest(const char* serverName, const char* path, char* out) {
  if (std::strlen(serverName) + std::strlen(path) > static_cast<size_t>(kHttpNamesLimit)) {
    return false;
  }
  // A line break would let the names add lines of their own to the request.
  if (HasLineBreak(serverName) || HasLineBreak(path)) return false;
  const int length = std::snprintf(
      out, kHttpRequestSize,
      "GET %s HTTP/1.0\r\nHost:%s\r\nAccept: */*\r\nUser-Agent: Kelvane game\r\n\r\n", path,
      serverName);
  return length > 0 && length < kHttpRequestSize;
}

bool HttpGetFile(const char* serverName, const char* path, uint16_t port, const char* fileName) {
  char request[kHttpRequestSize];
  if (!BuildHttpRequest(serverName, path, request)) return false;
  HttpTransfer transfer(ActiveDownloadFiles());
  return transfer.Run(serverName, port, fileName, request);
}

double HTTPGETFILE(const BasicString& serverName, const BasicString& path, double port,
                   const BasicString& fileName) {
  const uint16_t number = static_cast<uint16_t>(static_cast<uint32_t>(ToInt32(port)));
  return FromFlag(HttpGetFile(serverName.GetText(), path.GetText(), number, fileName.GetText()));
}
