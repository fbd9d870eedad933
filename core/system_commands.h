#pragma once
// The commands that connect the program to the desktop around it: file
// dialogs, other programs, the command line and the debugger.

#include <cstddef>
#include <cstdint>

#include "core/basic_string.h"

// The chosen path with '/' separators, or "NO_FILE". filter holds
// description and pattern pairs separated by '|'.
BasicString FILEDIALOG(double open, const BasicString& filter);
// 1 when the program was started, else 0. With wait set, exitCode receives
// the program's exit code once it has ended; otherwise it is 0.
double RUNPROGRAM(const BasicString& command, double wait, double show, double* exitCode);
BasicString COMMANDLINETEXT();
void DEBUGTEXT(const BasicString& text);
void SendBreakpoint(int32_t line);
void OpenDebugConsole();

// Builds the dialog's zero-separated filter list into list (listSize
// bytes): '|' becomes a zero, two zeros end it, and a filter too long for
// the list is cut.
void BuildDialogFilterList(const char* filter, char* list, size_t listSize);
