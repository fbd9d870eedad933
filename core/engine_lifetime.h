#pragma once
// The one way the program ends.

// Releases the engine objects through the routine the program's StartEngine
// installed (EngineSettings::shutdownRoutine). The desktop runs it at most
// once, so an error raised while shutting down cannot start the shutdown
// again; the handheld's routine releases only what still exists, so every
// call runs it.
void ShutdownEngine();

// Writes the program's files back (EngineUnitInit::WriteBack), shuts the
// engine down, writes the end record in debug mode, runs the program's
// leave routine and ends the process with code 0.
[[noreturn]] void EndProgram();

// EndProgram without the final exit, for an exit handler; true once an end
// is under way (a second pass then does nothing).
void RunEndSequence();
bool EndIsUnderway();

// The BASIC end statement.
[[noreturn]] void ENDPROGRAM();
