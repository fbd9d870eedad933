#include "core/runtime_error.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/basic_number.h"
#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "core/temp_folder.h"

namespace {

constexpr int kLogAttempts = 5;
constexpr useconds_t kLogRetryMicroseconds = 100 * 1000;

#ifndef QUORRAL_HANDHELD
bool WriteAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = write(fd, bytes, count);
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// One attempt: the file is held by nobody else for the moment of the write.
bool TryAppend(const std::string& path, const char* text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  WriteAll(fd, text, std::strlen(text));
  WriteAll(fd, "\r\n", 2);
  close(fd);
  return true;
}
#endif

void AppendNumberLine(double value) {
  char line[16];
  std::snprintf(line, sizeof line, "%d", ToInt32(value));
  AppendErrorLog(line);
}

}  // namespace

double SetRuntimeError(double code) {
  engineSettings.errorCode = code;
  engineSettings.errorLine = engineSettings.currentLine;
  return code;
}

void FatalRuntimeError(double code) {
  SetRuntimeError(code);
  EndProgram();
}

void SetSourcePosition(double position, double line) {
  engineSettings.sourcePosition = position;
  engineSettings.currentLine = line;
}

std::string ErrorLogPath() { return TemporaryFolder() + "ErrorLog.txt"; }

void AppendErrorLog(const char* text) {
  if (!text) text = "NULL";
#ifdef QUORRAL_HANDHELD
  std::printf("%s\n", text);
#else
  const std::string path = ErrorLogPath();
  for (int attempt = 0; attempt < kLogAttempts; ++attempt) {
    if (TryAppend(path, text)) return;
    usleep(kLogRetryMicroseconds);
  }
#endif
}

void WriteEndRecord() {
  const EngineSettings& s = engineSettings;
  AppendErrorLog("-End On Line");
  AppendNumberLine(s.errorCode);
  // Unsigned arithmetic: an error line of -2147483648 wraps to 2147483647.
  const uint32_t line = static_cast<uint32_t>(ToInt32(s.errorLine)) - 1u;
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(line));
  AppendErrorLog(text);
  AppendNumberLine(s.currentLine);
  AppendNumberLine(s.sourcePosition);
}
