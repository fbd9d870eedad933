#pragma once
// The one way the program ends.

// Releases the engine objects in their order; skips those never created.
void ShutdownEngine();

// Shuts the engine down, writes the end record in debug mode and ends the
// process with code 0.
[[noreturn]] void EndProgram();

// The BASIC end statement.
[[noreturn]] void ENDPROGRAM();
