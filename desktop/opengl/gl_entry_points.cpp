/*
 * Fills the process-wide glEntryPoints from two slot tables, each slot naming a function, its
 * field offset and two extensions. Every slot is written on each load. It gets the proc address,
 * or null when an extension is missing from GL_EXTENSIONS, there is no extension string, or the
 * name was denied. LoadGlEntryPoints loads both tables; LoadFramebufferEntryPoints loads only the
 * framebuffer one.
 */
#include "desktop/opengl/gl_entry_points.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "desktop/platform/desktop_platform.h"

GlEntryPoints glEntryPoints{};

namespace {

constexpr const char* kMultitexture = "GL_ARB_multitexture";
constexpr const char* kBuffers = "GL_ARB_vertex_buffer_object";
constexpr const char* kFragmentProgram = "GL_ARB_fragment_program";
constexpr const char* kShaderObjects = "GL_ARB_shader_objects";
constexpr const char* kFramebuffers = "GL_EXT_framebuffer_object";
constexpr const char* kSamplers = "GL_ARB_sampler_objects";

// Pointer-to-member of differing types cannot share one table, so each
// entry names its slot by offset.
struct Slot {
  const char* name;
  size_t offset;
  // group and own must both be listed. The buffer entries, for instance, need GL_ARB_multitexture
  // as well as GL_ARB_vertex_buffer_object.
  const char* group;
  const char* own;
};

// #fn and offsetof come from the same token, so a slot's name always matches its field.
#define QUORRAL_SLOT(fn, group, own) {#fn, offsetof(GlEntryPoints, fn), group, own}

const Slot kTexturesAndBuffers[] = {
    QUORRAL_SLOT(glActiveTextureARB, kMultitexture, kMultitexture),
    QUORRAL_SLOT(glMultiTexCoord2fARB, kMultitexture, kMultitexture),
    QUORRAL_SLOT(glClientActiveTextureARB, kMultitexture, kMultitexture),
    QUORRAL_SLOT(glGenBuffersARB, kMultitexture, kBuffers),
    QUORRAL_SLOT(glBindBufferARB, kMultitexture, kBuffers),
    QUORRAL_SLOT(glBufferDataARB, kMultitexture, kBuffers),
    QUORRAL_SLOT(glDeleteBuffersARB, kMultitexture, kBuffers),
    QUORRAL_SLOT(glMapBufferARB, kMultitexture, kBuffers),
    QUORRAL_SLOT(glUnmapBufferARB, kMultitexture, kBuffers),
    QUORRAL_SLOT(glGetBufferParameterivARB, kMultitexture, kBuffers),
    QUORRAL_SLOT(glCreateProgramObjectARB, kFragmentProgram, kShaderObjects),
    QUORRAL_SLOT(glDeleteObjectARB, kFragmentProgram, kShaderObjects),
    QUORRAL_SLOT(glCreateShaderObjectARB, kFragmentProgram, kShaderObjects),
    QUORRAL_SLOT(glShaderSourceARB, kFragmentProgram, kShaderObjects),
    QUORRAL_SLOT(glCompileShaderARB, kFragmentProgram, kShaderObjects),
    QUORRAL_SLOT(glGetObjectParameterivARB, kFragmentProgram, kShaderObjects),
    QUORRAL_SLOT(glAttachObjectARB, kFragmentProgram, kShaderObjects),
    QUORRAL_SLOT(glGetInfoLogARB, kFragmentProgram, kShaderObjects),
    QUORRAL_SLOT(glLinkProgramARB, kFragmentProgram, kShaderObjects),
    QUORRAL_SLOT(glUseProgramObjectARB, kFragmentProgram, kShaderObjects),
    QUORRAL_SLOT(glGetUniformLocationARB, kFragmentProgram, kShaderObjects),
    QUORRAL_SLOT(glUniform1fARB, kFragmentProgram, kShaderObjects),
    QUORRAL_SLOT(glUniform1iARB, kFragmentProgram, kShaderObjects),
    QUORRAL_SLOT(glGenSamplers, kSamplers, kSamplers),
    QUORRAL_SLOT(glDeleteSamplers, kSamplers, kSamplers),
    QUORRAL_SLOT(glBindSampler, kSamplers, kSamplers),
    QUORRAL_SLOT(glSamplerParameteri, kSamplers, kSamplers),
};

const Slot kFramebufferSlots[] = {
    QUORRAL_SLOT(glBindRenderbufferEXT, kFramebuffers, kFramebuffers),
    QUORRAL_SLOT(glDeleteRenderbuffersEXT, kFramebuffers, kFramebuffers),
    QUORRAL_SLOT(glGenRenderbuffersEXT, kFramebuffers, kFramebuffers),
    QUORRAL_SLOT(glRenderbufferStorageEXT, kFramebuffers, kFramebuffers),
    QUORRAL_SLOT(glBindFramebufferEXT, kFramebuffers, kFramebuffers),
    QUORRAL_SLOT(glDeleteFramebuffersEXT, kFramebuffers, kFramebuffers),
    QUORRAL_SLOT(glGenFramebuffersEXT, kFramebuffers, kFramebuffers),
    QUORRAL_SLOT(glCheckFramebufferStatusEXT, kFramebuffers, kFramebuffers),
    QUORRAL_SLOT(glFramebufferTexture2DEXT, kFramebuffers, kFramebuffers),
    QUORRAL_SLOT(glFramebufferRenderbufferEXT, kFramebuffers, kFramebuffers),
};

#undef QUORRAL_SLOT

// Built on first use, so the list exists whenever a load or a denial runs.
std::vector<std::string>& DeniedNames() {
  static std::vector<std::string> denied;
  return denied;
}

bool Denied(const char* name) {
  for (const std::string& d : DeniedNames()) {
    if (d == name) return true;
  }
  return false;
}

template <size_t N>
void LoadSlots(const Slot (&slots)[N], DesktopPlatform& platform) {
  // When glGetString gives null, every slot of the table is set to null.
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  for (const Slot& slot : slots) {
    void* pointer = nullptr;
    if (extensions && HasExtensionWord(extensions, slot.group) &&
        HasExtensionWord(extensions, slot.own) && !Denied(slot.name)) {
      pointer = platform.GetGlProcAddress(slot.name);
    }
    // The pointer is copied bytewise into the field at the slot's offset, overwriting whatever an
    // earlier load left there.
    std::memcpy(reinterpret_cast<char*>(&glEntryPoints) + slot.offset, &pointer, sizeof pointer);
  }
}

}  // namespace

bool HasExtensionWord(const char* list, const char* name) {
  // An empty name never matches.
  if (!list || !name || !*name) return false;
  const size_t n = std::strlen(name);
  // Each hit must have a blank or an end of the list on both sides; otherwise the search resumes
  // one character on. Example: "GL_EXT_texture" in "GL_EXT_texture3D GL_EXT_texture" fails at the
  // first hit, where '3' follows, and matches the second.
  for (const char* p = std::strstr(list, name); p; p = std::strstr(p + 1, name)) {
    const bool startsWord = p == list || p[-1] == ' ';
    const bool endsWord = p[n] == '\0' || p[n] == ' ';
    if (startsWord && endsWord) return true;
  }
  return false;
}

bool HasGlExtension(const char* name) {
  return HasExtensionWord(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

void LoadGlEntryPoints(DesktopPlatform& platform) {
  LoadSlots(kTexturesAndBuffers, platform);
  LoadFramebufferEntryPoints(platform);
}

void LoadFramebufferEntryPoints(DesktopPlatform& platform) { LoadSlots(kFramebufferSlots, platform); }

// A denial takes effect at the next load; pointers already loaded stay until then. A name denied
// twice is simply listed twice.
void DenyGlEntryPoint(const char* name) {
  if (!name) {
    DeniedNames().clear();
  } else {
    DeniedNames().emplace_back(name);
  }
}
