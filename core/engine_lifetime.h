#pragma once
// The one way the program ends.

// Releases the engine objects through the routine the program's StartEngine
// installed (EngineSettings::shutdownRoutine); runs it at most once, so an
// error raised while shutting down cannot start the shutdown again.
void ShutdownEngine();

// Shuts the engine down, writes the end record in debug mode and ends the
// process with code 0.
[[noreturn]] void EndProgram();

// The BASIC end statement.
[[noreturn]] void ENDPROGRAM();
