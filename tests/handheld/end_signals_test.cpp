#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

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

}  // namespace
