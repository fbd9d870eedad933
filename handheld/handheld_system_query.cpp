// SYSTEMQUERY as the handheld answers it, from its own devices.

#include <fcntl.h>

#include <cstring>
#include <ctime>

#include "core/engine_settings.h"
#include "core/platform_query.h"
#include "core/system_services.h"
#include "handheld/device/device_model.h"
#include "handheld/device/handheld_device.h"
#include "handheld/device_identity.h"
#include "handheld/handheld_renderer.h"
#include "handheld/input_devices.h"

namespace {

// The identity text starts at this byte offset within the drive's record.
constexpr size_t kIdentityTextAt = 40;
constexpr const char* kNoIdentity = "FA17ED";

// The drive's identity text, from byte 40 of its record up to a zero byte
// or the record's end; false when the drive does not answer.
bool DriveIdentity(BasicString* answer) {
  HandheldDevice& device = ActiveDevice();
  const int fd = device.OpenNode("/dev/hda", O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  char record[kDriveIdentityBytes] = {};
  // The node is closed before the answer is checked, so it is closed on both paths.
  const bool answered = device.ControlNode(fd, kDriveIdentityRequest, record) == 0;
  device.CloseNode(fd);
  if (!answered) return false;
  const char* text = record + kIdentityTextAt;
  const size_t room = sizeof record - kIdentityTextAt;
  // One more zero byte than the copied text, so a text that fills the rest of the record still
  // ends; the assignment stops at the first zero.
  char kept[sizeof record - kIdentityTextAt + 1] = {};
  std::memcpy(kept, text, room);
  *answer = kept;
  return true;
}

BasicString IdentityAnswer() {
  char id[32] = {};
  HandheldRenderer* renderer = ActiveHandheldRenderer();
  RegisterBlock* registers = renderer ? renderer->DisplayRegisters() : nullptr;
  // The display's registers are tried first, then the drive, and the fixed text comes last.
  if (registers && ReadDeviceId(*registers, id)) return BasicString(id);
  BasicString drive;
  if (DriveIdentity(&drive)) return drive;
  return BasicString(kNoIdentity);
}

bool HasTouchscreen() {
  const InputDevices* input = engineSettings.inputDevices;
  return input && input->touchFile >= 0;
}

}  // namespace

BasicString SYSTEMQUERY(BasicString& key) {
  // The caller's key is upper-cased in place, which makes every match case-blind and leaves the
  // caller holding the upper-case form.
  UpperCaseInPlace(key);
  const char* k = key.GetText();
  // An empty key asks for the platform's name.
  if (*k == '\0') return BasicString("GP2X");
  // Every "GLEXT:" query, whatever extension it names, gets "0".
  if (std::strncmp(k, "GLEXT:", 6) == 0) return BasicString("0");
  if (std::strcmp(k, "ID") == 0) return IdentityAnswer();
  // The model name depends on whether the touch device was opened.
  if (std::strcmp(k, "DEVICE") == 0) return BasicString(HasTouchscreen() ? "F200" : "F100");
  if (std::strcmp(k, "TIME") == 0) return FormatQueryTime(ActiveSystemServices().LocalTimeNow());
  if (std::strcmp(k, "BATTERY") == 0) {
    return BasicString(static_cast<double>(ActiveSystemServices().BatteryPercent()));
  }
  // Any key not matched above gets this answer.
  return BasicString("NO_DATA");
}
