#include "core/runtime_error.h"

#include <cstdio>
#include <cstring>

#include "core/basic_number.h"
#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "core/system_files.h"
#include "core/system_services.h"
#include "core/temp_folder.h"

namespace {

constexpr int kLogAttempts = 5;
constexpr uint32_t kLogRetryMilliseconds = 100;

#ifndef QUORRAL_HANDHELD
// One attempt: the log is opened without sharing for the moment of the write.
bool TryAppend(const std::string& path, const char* text) {
  SystemFile* log = OpenOrCreateFile(path.c_str());
  if (!log) return false;
  SeekFile(log, 0, SeekFrom::kEnd);
  WriteToFile(log, text, static_cast<uint32_t>(std::strlen(text)));
  WriteToFile(log, "\r\n", 2);
  CloseFile(log);
  return true;
}
#endif

void AppendNumberLine(int32_t value) {
  char line[16];
  std::snprintf(line, sizeof line, "%d", value);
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

// Never a file another user could make or hold: in a shared temporary
// folder each entry would wait out the retries and be lost.
std::string ErrorLogPath() {
  const std::string folder = UserTemporaryFolder();
  return folder.empty() ? folder : folder + "ErrorLog.txt";
}

void AppendErrorLog(const char* text) {
  if (!text) text = "NULL";
#ifdef QUORRAL_HANDHELD
  std::printf("%s\n", text);
#else
  const std::string path = ErrorLogPath();
  if (path.empty()) return;
  for (int attempt = 0; attempt < kLogAttempts; ++attempt) {
    if (TryAppend(path, text)) return;
    ActiveSystemServices().Sleep(kLogRetryMilliseconds);
  }
#endif
}

EndRecord MakeEndRecord() {
  const EngineSettings& s = engineSettings;
  // Unsigned arithmetic: an error line of -2147483648 wraps to 2147483647.
  const uint32_t lineBefore = static_cast<uint32_t>(ToInt32(s.errorLine)) - 1u;
  return {ToInt32(s.errorCode), static_cast<int32_t>(lineBefore), ToInt32(s.currentLine),
          ToInt32(s.sourcePosition)};
}

void WriteEndRecord() {
  const EndRecord record = MakeEndRecord();
  AppendErrorLog("-End On Line");
  AppendNumberLine(record.errorCode);
  AppendNumberLine(record.errorLineBefore);
  AppendNumberLine(record.currentLine);
  AppendNumberLine(record.sourcePosition);
}
