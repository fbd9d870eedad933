#include "tests/support/program_end_guard.h"

namespace {

class ProgramEndListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { ProgramEndIsUnexpected() = true; }
  void OnTestEnd(const ::testing::TestInfo&) override { ProgramEndIsUnexpected() = false; }
  // A failed run ends here with code 1: an engine handler at exit may end
  // the process with a code of its own.
  void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
    if (!unit.Failed()) return;
    std::fflush(nullptr);
    std::_Exit(1);
  }
};

// Registered before main, so the tests of every program are covered.
[[maybe_unused]] const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ProgramEndListener);
  return std::atexit(FailOnUnexpectedProgramEnd) == 0;
}();

}  // namespace
