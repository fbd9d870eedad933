#include "tests/support/program_end_guard.h"

namespace {

class ProgramEndListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { ProgramEndIsUnexpected() = true; }
  void OnTestEnd(const ::testing::TestInfo&) override { ProgramEndIsUnexpected() = false; }
};

// Registered before main, so the tests of every program are covered.
[[maybe_unused]] const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ProgramEndListener);
  return std::atexit(FailOnUnexpectedProgramEnd) == 0;
}();

}  // namespace
