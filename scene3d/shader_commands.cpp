/*
 * Forwards the shader commands to the 3D scene from engineSettings, doing nothing or returning 0
 * when there is none. Slot numbers become unsigned, and LOADSHADER hands ReportShaderLog to the
 * scene as the target for its compiler messages.
 */
#include "scene3d/shader_commands.h"

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "core/runtime_error.h"
#include "core/system_commands.h"
#include "scene3d/zuvazede3z.h"

namespace {

// Slot numbers as the engine takes them: -1 and every other negative
// number are above 254.
uint32_t SlotOf(double slot) { return static_cast<uint32_t>(ToInt32(slot)); }

}  // namespace

double LOADSHADER(double slot, const BasicString& vertexFile, const BasicString& fragmentFile) {
  Zuvazede3Z* scene = engineSettings.scene3d;
  if (!scene) return 0.0;
  return FromFlag(scene->LoadShader(SlotOf(slot), vertexFile.GetText(), fragmentFile.GetText(), ReportShaderLog));
}

void USESHADER(double slot) {
  if (Zuvazede3Z* scene = engineSettings.scene3d) scene->UseShader(SlotOf(slot));
}

void SETSHADERFLOAT(const BasicString& name, double value) {
  if (Zuvazede3Z* scene = engineSettings.scene3d) scene->SetShaderFloat(name.GetText(), ToFloat(value));
}

void ReportShaderLog(const char* text) {
  if (engineSettings.debugMode == 0) {
    AppendErrorLog(text);
    return;
  }
  // Only debug mode replaces a null text with "NULL"; outside it the pointer goes to
  // AppendErrorLog as it stands.
  BasicString line(text ? text : "NULL");
  line.Append("\n");
  DEBUGTEXT(line);
}
