#include "core/file_channel.h"

#include <cstring>

#include "core/basic_number.h"
#include "core/little_endian.h"
#include "core/runtime_error.h"
#include "core/system_files.h"
#include "core/text_line_reader.h"

namespace {

// Refuses numbers outside 0..7 before truncating them, so -0.5 and NaN are
// refused and 7.9 is channel 7 (error 7, the program ends).
FileChannel& CheckedChannel(double channel) {
  if (!(channel >= 0 && channel < kChannelCount)) FatalRuntimeError(kErrorOutOfRange);
  return fileChannels[ToInt32(channel)];
}

void CheckTransfer(bool complete) {
  if (!complete) FatalRuntimeError(kErrorFile);
}

// Reads n raw bytes for a fixed-size value; position counts the request.
void ReadRaw(double channel, uint8_t* bytes, uint32_t n) {
  FileChannel& c = CheckedChannel(channel);
  c.position += n;
  CheckTransfer(c.handle && ReadFromFile(c.handle, bytes, n) == n);
}

// An unsigned value of n bytes (at most 4), lowest byte first.
uint32_t ReadLittleEndian(double channel, uint32_t n) {
  uint8_t b[4];
  ReadRaw(channel, b, n);
  return LoadLittleEndian(b, n);
}

void WriteRaw(double channel, const void* bytes, uint32_t n) {
  FileChannel& c = CheckedChannel(channel);
  // A new file goes through its replacing file, which then keeps the old
  // one when a write fails and the program ends.
  const bool written = c.writing.IsOpen() ? c.writing.Write(bytes, n)
                                          : c.handle && WriteToFile(c.handle, bytes, n) == n;
  CheckTransfer(written);
}

void WriteLittleEndian(double channel, uint32_t value, uint32_t n) {
  uint8_t b[4];
  for (uint32_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(value >> (8 * i));
  WriteRaw(channel, b, n);
}

void ReadLine(double channel, char* line) {
  FileChannel& c = CheckedChannel(channel);
  uint32_t consumed = 0;
  CheckTransfer(c.handle && ReadTextLine(c.handle, line, kChannelLineLength, &consumed));
  c.position += consumed;
}

}  // namespace

bool FileChannel::Close() {
  bool complete = true;
  if (writing.IsOpen()) {
    complete = writing.Commit();
  } else {
    CloseFile(handle);  // a reader's close loses nothing
  }
  handle = nullptr;
  size = 0;
  position = 0;
  return complete;
}

bool FileChannel::OpenForRead(const char* name) {
  Close();
  handle = OpenFileForReading(name);
  if (!handle) return false;
  const int64_t length = FileLength(handle);
  size = static_cast<uint32_t>(length < 0 ? 0 : length);
  return true;
}

void CloseAllChannels() {
  for (int32_t c = kChannelCount - 1; c >= 0; --c) fileChannels[c].Close();
}

double FILEOPEN(double channel, const BasicString& name, double mode) {
  FileChannel& c = CheckedChannel(channel);
  // A write the file system could not complete fails as a write does.
  CheckTransfer(c.Close());
  if (mode != 0) return c.OpenForRead(name.GetText()) ? 1 : 0;
  // The old file stays until the new one is complete (see FileChannel).
  if (!c.writing.Begin(name.GetText())) return 0;
  c.handle = c.writing.File();
  return 1;
}

void FILECLOSE(double channel) {
  const bool complete = CheckedChannel(channel).Close();
  // Also when nothing was open.
  FlushFileSystem();
  CheckTransfer(complete);
}

double FILEATEND(double channel) {
  const FileChannel& c = CheckedChannel(channel);
  return FromFlag(c.size <= c.position);
}

void FILEREADBYTE(double channel, double* result) { *result = ReadLittleEndian(channel, 1); }

void FILEREADWORD(double channel, double* result) { *result = ReadLittleEndian(channel, 2); }

void FILEREADLONG(double channel, double* result) { *result = ReadLittleEndian(channel, 4); }

void FILEREADDOUBLE(double channel, double* result) {
  uint8_t b[8];
  ReadRaw(channel, b, 8);
  const uint64_t bits = LoadLe32(b) | uint64_t{LoadLe32(b + 4)} << 32;
  std::memcpy(result, &bits, 8);
}

void FILEREADTEXT(double channel, BasicString& result, double count) {
  const int32_t n = ToInt32(count);
  if (n <= 0) {
    result = "";
    return;
  }
  FileChannel& c = CheckedChannel(channel);
  // Room only for what the file still holds: a huge count allocates nothing
  // it cannot fill, and the short read ends the program as before.
  // A closed channel can give nothing.
  const int64_t length = c.handle ? FileLength(c.handle) : 0;
  uint32_t room = c.handle ? static_cast<uint32_t>(n) : 0;
  if (c.handle && length >= 0) {
    const int64_t left = length > c.position ? length - c.position : 0;
    if (left < room) room = static_cast<uint32_t>(left);
  }
  char* text = result.GetBuffer(room + 1);
  std::memset(text, 0, room + 1);
  c.position += static_cast<uint32_t>(n);
  CheckTransfer(c.handle && ReadFromFile(c.handle, text, room) == room && room == static_cast<uint32_t>(n));
  result.UpdateLength();
}

void FILEREADLINE(double channel, BasicString& result) {
  char* line = result.GetBuffer(kChannelLineLength + 1);
  std::memset(line, 0, kChannelLineLength + 1);
  ReadLine(channel, line);
  result.UpdateLength();
}

void FILEREADLINE(double channel, double* result) {
  BasicString line;
  FILEREADLINE(channel, line);
  *result = line.ToNumber();
}

#ifdef QUORRAL_HANDHELD
// The handheld takes every written integer as an unsigned 32-bit number:
// negative values and NaN give 0, values of 2^32 or more 4294967295.
uint32_t ChannelInteger(double value) {
  if (!(value > 0)) return 0;
  if (value >= 4294967295.0) return 4294967295u;
  return static_cast<uint32_t>(value);
}

void FILEWRITEBYTE(double channel, double value) {
  const uint8_t b = static_cast<uint8_t>(ChannelInteger(value) & 0xFF);
  WriteRaw(channel, &b, 1);
}

void FILEWRITEWORD(double channel, double value) {
  WriteLittleEndian(channel, ChannelInteger(value), 2);
}

void FILEWRITELONG(double channel, double value) {
  WriteLittleEndian(channel, ChannelInteger(value), 4);
}
#else
void FILEWRITEBYTE(double channel, double value) {
  // Through a 16-bit integer: values outside -32768..32767 give 0.
  const int32_t v = ToInt32(value);
  const uint8_t b = v < -32768 || v > 32767 ? 0 : static_cast<uint8_t>(v & 0xFF);
  WriteRaw(channel, &b, 1);
}

void FILEWRITEWORD(double channel, double value) {
  WriteLittleEndian(channel, static_cast<uint32_t>(ToInt32(value)), 2);
}

void FILEWRITELONG(double channel, double value) {
  WriteLittleEndian(channel, static_cast<uint32_t>(ToInt32(value)), 4);
}
#endif

void FILEWRITEDOUBLE(double channel, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(bits >> (8 * i));
  WriteRaw(channel, b, 8);
}

void FILEWRITETEXT(double channel, const BasicString& text) {
  WriteRaw(channel, text.GetText(), text.Length());
}

void FILEWRITELINE(double channel, const BasicString& text) {
  BasicString line(text);
  line.Append("\r\n");
  WriteRaw(channel, line.GetText(), line.Length());
}

void FILEWRITELINE(double channel, double value) { FILEWRITELINE(channel, BasicString(value)); }
