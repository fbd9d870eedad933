#pragma once
// Run-time errors: codes, the error log and the end record.

#include <cstdint>
#include <string>

// Run-time error codes.
inline constexpr double kErrorNone = 0;          // normal end
inline constexpr double kErrorFile = 3;          // file transfer or open failed
inline constexpr double kErrorOutOfRange = 7;    // channel or line number, array memory
inline constexpr double kErrorBadIndex = 9;      // array index out of range
inline constexpr double kErrorDataExhausted = 20;

// Records code and the current line; returns code. Ends nothing itself.
double SetRuntimeError(double code);

// Records the code, then ends the program through EndProgram.
[[noreturn]] void FatalRuntimeError(double code);

// Generated code tracks the running statement through this.
void SetSourcePosition(double position, double line);

// The error log's path: temporary folder + "ErrorLog.txt".
std::string ErrorLogPath();

// Appends one entry (the text and CR LF) to the error log; a null text is
// written as "NULL". Five attempts 100 ms apart, then the entry is dropped.
void AppendErrorLog(const char* text);

// The program-end record of debug mode: the entry "-End On Line", then
// these four numbers, one entry each in this order.
struct EndRecord {
  int32_t errorCode;
  int32_t errorLineBefore;  // the error line minus one, wrapping
  int32_t currentLine;
  int32_t sourcePosition;
};

// The end record of the current settings, each value truncated to 32 bits.
EndRecord MakeEndRecord();

// Appends the end record to the error log, entry by entry.
void WriteEndRecord();
