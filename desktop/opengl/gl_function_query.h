#pragma once
// Whether the current OpenGL context offers a function, named as the
// program names it (letter case counts). Asked of the context's version and
// extension string: the driver's entry-point query hands out a pointer for
// any name at all.

// The header block that declares the function: "GL_VERSION_x_y" for a core
// version, else the extension's name; null for a name no header declares.
const char* GlFunctionBlock(const char* functionName);
// The version text (as GL_VERSION gives it, "4.5 (Compatibility Profile)
// Mesa ...") reaches the version a "GL_VERSION_x_y" block names.
bool GlVersionReaches(const char* versionText, const char* versionBlock);
// The current context's version or extension string covers the function.
bool GlFunctionAvailable(const char* functionName);
