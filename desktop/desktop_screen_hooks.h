#pragma once
// The desktop's renderer and input objects behind the hooks the core's
// system commands call: around the file dialog, at a breakpoint and for the
// platform query's OpenGL functions.

// Start-up fills the hooks; each one acts on the engine objects of the
// moment and does nothing while they are missing.
void InstallDesktopScreenHooks();
// Shutdown empties them before the objects go.
void RemoveDesktopScreenHooks();
