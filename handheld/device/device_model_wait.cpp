// The model's waits: the device reads its clock until the time comes; the
// model runs among this machine's other programs, so it gives the time
// back until about a millisecond before, as the desktop's frame wait does,
// and reads the clock only for the rest. On a virtual clock the sleep moves
// the clock as the reading would, so the waits end at the same times.

#include "core/frame_wait.h"
#include "handheld/device/device_model.h"

void DeviceModel::WaitPass(double remainingMs) {
  const int32_t sleepMs = FrameWaitSleepMs(remainingMs);
  if (sleepMs > 0) {
    clock_->Sleep(static_cast<uint64_t>(sleepMs) * 1000);
  } else {
    clock_->Spin(remainingMs);
  }
}
