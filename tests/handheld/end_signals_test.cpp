#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <vector>

#include "handheld/device/device_model.h"
#include "handheld/display/end_signals.h"

namespace {

// The handler only notes an end signal; the end runs at the next check, and
// once. A signal the program was started to ignore (nohup's SIGHUP) stays
// ignored, and a second signal of a kind ends the process at once.
TEST(EndSignalsTest, NotedThenTakenOnceAtTheNextCheck) {
  EXPECT_EXIT(
      {
        signal(SIGHUP, SIG_IGN);
        int ends = 0;
        EndSignals signals([&] { ++ends; });
        EndSignals::Install();
        raise(SIGHUP);
        signals.Check();
        if (ends != 0) _exit(1);
        raise(SIGTERM);
        if (ends != 0) _exit(2);
        signals.ShowFrame(nullptr);
        signals.Check();
        if (ends != 1) _exit(3);
        raise(SIGTERM);
        _exit(4);
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

// A program that reads its buttons or its touchscreen and shows no frame
// ends at its next read, after the window's events it pumps there; one
// that shows frames ends at its next frame.
TEST(EndSignalsTest, TakenAtTheNextInputReadOrFrameOfTheMachine) {
  for (const char* node : {"/dev/GPIO", "/dev/touchscreen/wm97xx", ""}) {
    EXPECT_EXIT(
        {
          DeviceModel model("");
          FrameSinkList sinks;
          model.SetFrameSink(&sinks);
          int pumped = 0;
          model.beforeInputRead = [&] { ++pumped; };
          EndSignals signals([&] { _exit(pumped == (*node ? 1 : 0) ? 0 : 3); });
          signals.Watch(model, sinks);
          EndSignals::Install();
          raise(SIGTERM);
          if (*node) {
            const int fd = model.OpenNode(node, O_RDONLY);
            char bytes[16];
            model.ReadNode(fd, bytes, sizeof bytes);
          } else {
            const std::vector<uint16_t> frame(kDisplayWidth * kDisplayHeight);
            sinks.ShowFrame(frame.data());
          }
          _exit(2);
        },
        ::testing::ExitedWithCode(0), "")
        << (*node ? node : "a frame");
  }
}

}  // namespace
