#pragma once
// The engine ends the program with exit code 0, which a test runner would
// count as a pass. Every test program carries a guard (program_end_guard.cpp,
// added by quorral_test_folder) that turns a program end while a test runs
// into exit code 1, and ends a run with failures with code 1 before any
// handler at exit runs. Death tests are left alone: their child is meant to
// end.

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

inline bool& ProgramEndIsUnexpected() {
  static bool unexpected = false;
  return unexpected;
}

// For code that ends the program on purpose outside a death test.
inline void AllowProgramEnd() { ProgramEndIsUnexpected() = false; }

inline void FailOnUnexpectedProgramEnd() {
  if (!ProgramEndIsUnexpected() || ::testing::internal::InDeathTestChild()) return;
  std::fputs("The program ended inside a test.\n", stderr);
  std::fflush(stderr);
  std::_Exit(1);
}
