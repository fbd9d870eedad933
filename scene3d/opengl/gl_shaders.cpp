// Shader slots: programs built from a vertex and a fragment source file
// through the shader-object entry points, made current, given floats.
#include <GL/gl.h>
#include <GL/glext.h>

#include <new>

#include "desktop/opengl/gl_entry_points.h"
#include "scene3d/model_file_record.h"
#include "scene3d/opengl/gl_zuvazede3z.h"

namespace {

constexpr const char* kNoShaderSupport = "No OpenGL 2.0 Shader Support";

// Everything LoadShader calls.
bool HasShaderObjects() {
  const GlEntryPoints& gl = glEntryPoints;
  // glDeleteObjectARB and glGetInfoLogARB are left out because DeleteShader and CheckShaderStatus
  // test for those themselves and do without them.
  return gl.glCreateShaderObjectARB && gl.glCompileShaderARB && gl.glLinkProgramARB && gl.glShaderSourceARB &&
         gl.glCreateProgramObjectARB && gl.glAttachObjectARB && gl.glGetObjectParameterivARB;
}

// A whole source file as a 0-terminated text; null when it is missing or
// could not be read whole. The caller deletes it.
char* ReadSource(const char* name) {
  if (!name) return nullptr;
  ModelFileRecord file;
  // Sizes of UINT32_MAX or more are refused so that the cast keeps the value and size + 1 cannot
  // wrap. A negative size is refused too.
  if (!file.Open(name) || file.size < 0 || file.size >= UINT32_MAX) return nullptr;
  const uint32_t size = static_cast<uint32_t>(file.size);
  // One byte more than the file holds, for the terminator. With nothrow, a failed allocation
  // returns null instead of throwing.
  char* text = new (std::nothrow) char[size + size_t{1}];
  if (!text) return nullptr;
  // A short read frees the buffer, so a partly read source is never compiled.
  if (file.Read(text, size) != size) {
    delete[] text;
    return nullptr;
  }
  text[size] = '\0';
  return text;
}

}  // namespace

bool GlZuvazede3Z::CheckShaderStatus(uint32_t object, bool compile, ShaderLogSink sink) {
  if (!glEntryPoints.glGetObjectParameterivARB) return false;
  GLint status = 0;
  glEntryPoints.glGetObjectParameterivARB(object, compile ? GL_OBJECT_COMPILE_STATUS_ARB : GL_OBJECT_LINK_STATUS_ARB,
                                          &status);
  // Any non-zero status counts as success.
  if (status != 0) return true;
  if (!sink) return false;
  GLint length = 0;
  glEntryPoints.glGetObjectParameterivARB(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
  // The log buffer is allocated only when GL reports a positive length and the log can be fetched.
  // Otherwise the sink still learns of the failure, with an empty text.
  char* log = length > 0 && glEntryPoints.glGetInfoLogARB ? new (std::nothrow) char[static_cast<size_t>(length)] : nullptr;
  if (!log) {
    sink("");
    return false;
  }
  GLsizei written = 0;
  glEntryPoints.glGetInfoLogARB(object, length, &written, log);
  // The terminator goes right after the written characters when GL reports a count in range,
  // otherwise on the buffer's last byte. With length 40, a written count of 12 puts it at index
  // 12, and 40 or -1 put it at 39.
  log[written >= 0 && written < length ? written : length - 1] = '\0';
  sink(log);
  delete[] log;
  return false;
}

void GlZuvazede3Z::DeleteShader(uint32_t n) {
  // The handles are deleted and zeroed only when glDeleteObjectARB exists, so later calls see an
  // empty slot.
  if (n >= kShaderSlotCount || !glEntryPoints.glDeleteObjectARB) return;
  ShaderSlot& slot = shaders[n];
  for (uint32_t* object : {&slot.program, &slot.vertexShader, &slot.fragmentShader}) {
    if (*object != 0) glEntryPoints.glDeleteObjectARB(*object);
    *object = 0;
  }
}

bool GlZuvazede3Z::LoadShader(uint32_t n, const char* vertexFile, const char* fragmentFile, ShaderLogSink sink) {
  if (n >= kShaderSlotCount) return false;
  if (!HasShaderObjects()) {
    // The flag is cleared before the sink is called, so repeated loads without shader objects log
    // the message only once.
    if (sink && shaderMessagePending) {
      shaderMessagePending = 0;
      sink(kNoShaderSupport);
    }
    return false;
  }
  // The slot is emptied first, so a failed load leaves it without its previous program.
  DeleteShader(n);
  ShaderSlot& slot = shaders[n];
  const GlEntryPoints& gl = glEntryPoints;
  auto stage = [&](const char* file, GLenum kind, uint32_t& object) {
    char* text = ReadSource(file);
    // A missing or unreadable file leaves this stage's handle at 0 (DeleteShader zeroed it), and
    // the check after both stages relies on that.
    if (!text) return;
    object = gl.glCreateShaderObjectARB(kind);
    const GLcharARB* source = text;
    gl.glShaderSourceARB(object, 1, &source, nullptr);
    gl.glCompileShaderARB(object);
    // A compile failure is only reported. The shader stays in the slot and is still attached and
    // linked, so the link status decides the result.
    CheckShaderStatus(object, true, sink);
    delete[] text;
  };
  stage(vertexFile, GL_VERTEX_SHADER_ARB, slot.vertexShader);
  stage(fragmentFile, GL_FRAGMENT_SHADER_ARB, slot.fragmentShader);
  // If neither source could be read there is nothing to link, and the slot stays empty.
  if (slot.vertexShader == 0 && slot.fragmentShader == 0) return false;
  slot.program = gl.glCreateProgramObjectARB();
  if (slot.vertexShader != 0) gl.glAttachObjectARB(slot.program, slot.vertexShader);
  if (slot.fragmentShader != 0) gl.glAttachObjectARB(slot.program, slot.fragmentShader);
  gl.glLinkProgramARB(slot.program);
  // The program stays in the slot even when linking fails, and UseShader will still make it
  // current.
  return CheckShaderStatus(slot.program, false, sink);
}

void GlZuvazede3Z::UseShader(uint32_t n) {
  if (!glEntryPoints.glUseProgramObjectARB) return;
  // currentShader is recorded even for an out-of-range n. That n selects program 0 and makes
  // SetShaderFloat do nothing.
  currentShader = n;
  glEntryPoints.glUseProgramObjectARB(n < kShaderSlotCount ? shaders[n].program : 0);
}

void GlZuvazede3Z::SetShaderFloat(const char* name, float value) {
  if (currentShader >= kShaderSlotCount || !name || !glEntryPoints.glGetUniformLocationARB ||
      !glEntryPoints.glUniform1fARB) {
    return;
  }
  // This uses the current slot's program, so it assumes UseShader made that program current.
  const uint32_t program = shaders[currentShader].program;
  if (program == 0) return;
  const GLint location = glEntryPoints.glGetUniformLocationARB(program, name);
  // The uniform is looked up by name on every call, and a name the program lacks (location -1) is
  // ignored.
  if (location == -1) return;
  glEntryPoints.glUniform1fARB(location, value);
}
