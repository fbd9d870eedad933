#pragma once
// The shader commands and the sink of the compiler's messages.

#include "core/basic_string.h"

// Builds shader slot 0..254 from a vertex and a fragment source file
// (either may be missing); 1 when the program linked.
double LOADSHADER(double slot, const BasicString& vertexFile, const BasicString& fragmentFile);
// Makes the slot current; -1 (any number above 254) the fixed pipeline.
void USESHADER(double slot);
// Sets a float uniform of the current program; unknown names are ignored.
void SETSHADERFLOAT(const BasicString& name, double value);

// The compiler's messages: to the debugger with a line end in debug mode,
// else to the error log.
void ReportShaderLog(const char* text);
