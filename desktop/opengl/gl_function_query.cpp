/*
 * Answers whether a named OpenGL function is usable: the name is looked up in a table pairing it
 * with its declaring block, and the block is judged either by comparing the context's version text
 * with the version the block names, or by asking whether the extension is present.
 */
#include "desktop/opengl/gl_function_query.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

#include "desktop/opengl/gl_entry_points.h"

namespace {

struct GlFunction {
  const char* name;
  const char* block;
};

const GlFunction kGlFunctions[] =
#include "gl_function_blocks.inc"
    ;

constexpr char kVersionPrefix[] = "GL_VERSION_";

bool ReadVersion(const char* text, const char* format, int* major, int* minor) {
  return text && std::sscanf(text, format, major, minor) == 2;
}

}  // namespace

const char* GlFunctionBlock(const char* functionName) {
  if (!functionName) return nullptr;
  for (const GlFunction& f : kGlFunctions) {
    // Linear search with an exact, case-sensitive match; the first entry with the name wins.
    if (std::strcmp(f.name, functionName) == 0) return f.block;
  }
  return nullptr;
}

bool GlVersionReaches(const char* versionText, const char* versionBlock) {
  int major = 0;
  int minor = 0;
  int needMajor = 0;
  int needMinor = 0;
  if (!ReadVersion(versionText, "%d.%d", &major, &minor) ||
      !ReadVersion(versionBlock, "GL_VERSION_%d_%d", &needMajor, &needMinor)) {
    return false;
  }
  // E.g. "4.5" against GL_VERSION_3_0: 4 > 3, so true; "3.0" against GL_VERSION_3_2: same major, 0
  // < 2, so false.
  return major > needMajor || (major == needMajor && minor >= needMinor);
}

bool GlFunctionAvailable(const char* functionName) {
  const char* block = GlFunctionBlock(functionName);
  if (!block) return false;
  if (std::strncmp(block, kVersionPrefix, sizeof kVersionPrefix - 1) == 0) {
    return GlVersionReaches(reinterpret_cast<const char*>(glGetString(GL_VERSION)), block);
  }
  return HasGlExtension(block);
}
