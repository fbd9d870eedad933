#include "core/text_line_reader.h"

#include <cstring>

#include "core/system_files.h"

bool ReadTextLine(SystemFile* file, char* line, uint32_t maxLength, uint32_t* consumed) {
  uint32_t total = 0;
  while (total < maxLength) {
    const uint32_t ask = maxLength - total < kLineChunkSize ? maxLength - total : kLineChunkSize;
    const uint32_t got = ReadFromFile(file, line + total, ask);
    if (got == 0 && total == 0) return false;
    // A short chunk is the end of the file, which ends the line.
    const uint32_t chunk = got < ask ? got + 1 : got;
    if (got < ask) line[total + got] = '\n';
    const void* lf = std::memchr(line + total, '\n', chunk);
    if (lf) {
      const uint32_t end = static_cast<uint32_t>(static_cast<const char*>(lf) - line);
      const uint32_t read = total + got;
      // The next read starts right after the LF.
      if (read > end + 1) SeekFile(file, -static_cast<int64_t>(read - (end + 1)), SeekFrom::kCurrent);
      *consumed = end + 1;
      // Removed also when CR and LF came in different chunks.
      const uint32_t length = end > 0 && line[end - 1] == '\r' ? end - 1 : end;
      line[length] = '\0';
      return true;
    }
    total += got;
  }
  line[maxLength] = '\0';
  *consumed = maxLength;
  return true;
}
