#pragma once
// The eight numbered file channels of BASIC programs and their commands.
// Values are raw little-endian bytes with no header; lines end in CR LF.
// A bad channel number is run-time error 7, a short transfer error 3; both
// end the program.

#include <cstdint>

#include "core/basic_string.h"
#include "core/replacing_file.h"

struct SystemFile;

inline constexpr int32_t kChannelCount = 8;
// Longest line FILEREADLINE returns; the rest of a longer line follows.
inline constexpr uint32_t kChannelLineLength = 1024;

struct FileChannel {
  SystemFile* handle = nullptr;
  uint32_t size = 0;      // the file's length when opened for reading
  uint32_t position = 0;  // bytes asked for by reads since opening
  // A channel opened for writing writes a new file beside the old one,
  // which it replaces when the channel is closed.
  ReplacingFile writing;

  // Closes what the channel holds, then opens the name for reading: position
  // 0, size the file's length. False when it does not open.
  bool OpenForRead(const char* name);
  // False when a file written anew could not be completed (the old file
  // stays).
  bool Close();
};

// The module's channel table (owned by the command module, engine_unit).
extern FileChannel fileChannels[kChannelCount];

// Closes every open channel, 7 down to 0 (the module's exit work).
void CloseAllChannels();

double FILEOPEN(double channel, const BasicString& name, double mode);
void FILECLOSE(double channel);
double FILEATEND(double channel);
void FILEREADBYTE(double channel, double* result);
void FILEREADWORD(double channel, double* result);
void FILEREADLONG(double channel, double* result);
void FILEREADDOUBLE(double channel, double* result);
void FILEREADTEXT(double channel, BasicString& result, double count);
void FILEREADLINE(double channel, BasicString& result);
void FILEREADLINE(double channel, double* result);
void FILEWRITEBYTE(double channel, double value);
void FILEWRITEWORD(double channel, double value);
void FILEWRITELONG(double channel, double value);
void FILEWRITEDOUBLE(double channel, double value);
void FILEWRITETEXT(double channel, const BasicString& text);
void FILEWRITELINE(double channel, const BasicString& text);
void FILEWRITELINE(double channel, double value);
