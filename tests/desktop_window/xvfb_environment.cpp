// Every window test runs against an X server of its own: a fresh Xvfb that
// picks a free display number itself, so tests can run side by side. A
// program whose server cannot start runs none of its tests and fails,
// saying why.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/xvfb_server.h"

namespace {

class XvfbEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // A death test's child runs in the display its parent started.
    const char* inherited = std::getenv("QUORRAL_XVFB_DISPLAY");
    if (inherited && *inherited) {
      setenv("DISPLAY", inherited, 1);
      return;
    }
    if (!server_.Start()) {
      // A failure here would only skip the tests, and a skip counts as
      // passed: the program fails instead.
      std::fprintf(stderr, "[  FAILED  ] the tests' own X server: %s\n", server_.Why().c_str());
      std::fflush(nullptr);
      std::_Exit(1);
    }
    setenv("DISPLAY", server_.Display().c_str(), 1);
    setenv("QUORRAL_XVFB_DISPLAY", server_.Display().c_str(), 1);
  }

  void TearDown() override { server_.Stop(); }

 private:
  XvfbServer server_;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

}  // namespace
