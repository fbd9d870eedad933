#pragma once
// The OpenGL extension entry points, loaded by name when the screen opens.
// A pointer is kept only when the context's extension string names its
// extension (Mesa hands out a pointer for any name at all); missing ones
// stay null and every user degrades without them.

#include <GL/gl.h>
#include <GL/glext.h>

class DesktopPlatform;

struct GlEntryPoints {
  // Multitexture and buffer objects.
  PFNGLACTIVETEXTUREARBPROC glActiveTextureARB;
  PFNGLMULTITEXCOORD2FARBPROC glMultiTexCoord2fARB;
  PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTextureARB;
  PFNGLGENBUFFERSARBPROC glGenBuffersARB;
  PFNGLBINDBUFFERARBPROC glBindBufferARB;
  PFNGLBUFFERDATAARBPROC glBufferDataARB;
  PFNGLDELETEBUFFERSARBPROC glDeleteBuffersARB;
  PFNGLMAPBUFFERARBPROC glMapBufferARB;
  PFNGLUNMAPBUFFERARBPROC glUnmapBufferARB;
  PFNGLGETBUFFERPARAMETERIVARBPROC glGetBufferParameterivARB;
  // Shader objects.
  PFNGLCREATEPROGRAMOBJECTARBPROC glCreateProgramObjectARB;
  PFNGLDELETEOBJECTARBPROC glDeleteObjectARB;
  PFNGLCREATESHADEROBJECTARBPROC glCreateShaderObjectARB;
  PFNGLSHADERSOURCEARBPROC glShaderSourceARB;
  PFNGLCOMPILESHADERARBPROC glCompileShaderARB;
  PFNGLGETOBJECTPARAMETERIVARBPROC glGetObjectParameterivARB;
  PFNGLATTACHOBJECTARBPROC glAttachObjectARB;
  PFNGLGETINFOLOGARBPROC glGetInfoLogARB;
  PFNGLLINKPROGRAMARBPROC glLinkProgramARB;
  PFNGLUSEPROGRAMOBJECTARBPROC glUseProgramObjectARB;
  PFNGLGETUNIFORMLOCATIONARBPROC glGetUniformLocationARB;
  PFNGLUNIFORM1FARBPROC glUniform1fARB;
  PFNGLUNIFORM1IARBPROC glUniform1iARB;
  // Sampler objects.
  PFNGLGENSAMPLERSPROC glGenSamplers;
  PFNGLDELETESAMPLERSPROC glDeleteSamplers;
  PFNGLBINDSAMPLERPROC glBindSampler;
  PFNGLSAMPLERPARAMETERIPROC glSamplerParameteri;
  // Framebuffer objects.
  PFNGLBINDRENDERBUFFEREXTPROC glBindRenderbufferEXT;
  PFNGLDELETERENDERBUFFERSEXTPROC glDeleteRenderbuffersEXT;
  PFNGLGENRENDERBUFFERSEXTPROC glGenRenderbuffersEXT;
  PFNGLRENDERBUFFERSTORAGEEXTPROC glRenderbufferStorageEXT;
  PFNGLBINDFRAMEBUFFEREXTPROC glBindFramebufferEXT;
  PFNGLDELETEFRAMEBUFFERSEXTPROC glDeleteFramebuffersEXT;
  PFNGLGENFRAMEBUFFERSEXTPROC glGenFramebuffersEXT;
  PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC glCheckFramebufferStatusEXT;
  PFNGLFRAMEBUFFERTEXTURE2DEXTPROC glFramebufferTexture2DEXT;
  PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC glFramebufferRenderbufferEXT;
};

// Process-wide, null until loaded.
extern GlEntryPoints glEntryPoints;

// Whole-word search of name in a blank-separated extension list.
bool HasExtensionWord(const char* list, const char* name);
// The current context's GL_EXTENSIONS names the extension.
bool HasGlExtension(const char* name);

// Loads every entry point the current context's extensions vouch for;
// the others become null.
void LoadGlEntryPoints(DesktopPlatform& platform);
// Loads the framebuffer-object entry points alone.
void LoadFramebufferEntryPoints(DesktopPlatform& platform);

// Test switch: a denied entry point stays null at every later load, so the
// paths without it can be exercised on any driver. Null clears the list.
void DenyGlEntryPoint(const char* name);
