// The leak checker of the sanitizer build runs at the end of every program
// that links the platform layer, while the GL driver's threads still hold
// their blocks of a loaded library's thread-local storage. One of those
// blocks starting 16 bytes into a page made the checker crash (exit code 1)
// at the end of runs whose tests had all passed.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/leak_checker.h"

namespace {

#ifdef QUORRAL_LEAK_CHECKER
constexpr uintptr_t kPage = 4096;
constexpr uintptr_t kBlockStart = 16;  // into its page
constexpr size_t kBlockSize = 40;      // the library's block: one size class

using TouchTlsBlock = char* (*)();

// A thread that takes small blocks until the allocator's next one starts 16
// bytes into a page, then touches the library's block, which the C library
// allocates there; it holds it until it is released.
class TlsBlockHolder {
 public:
  explicit TlsBlockHolder(TouchTlsBlock touch) : thread_([this, touch] { Run(touch); }) {}
  ~TlsBlockHolder() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  uintptr_t Block() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return block_ != 0; });
    return block_;
  }

 private:
  void Run(TouchTlsBlock touch) {
    std::vector<void*> taken;
    uintptr_t last = 0;
    for (uintptr_t i = 0; i < kPage; ++i) {
      const uintptr_t at = reinterpret_cast<uintptr_t>(std::malloc(kBlockSize));
      taken.push_back(reinterpret_cast<void*>(at));
      if (last != 0 && (at + (at - last)) % kPage == kBlockStart) break;
      last = at;
    }
    const uintptr_t block = reinterpret_cast<uintptr_t>(touch());
    std::unique_lock<std::mutex> lock(mutex_);
    block_ = block;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
    for (void* p : taken) std::free(p);
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  uintptr_t block_ = 0;
  bool released_ = false;
  std::thread thread_;
};

// Exit codes of the checking child other than 0 and the checker's own 1.
constexpr int kNoLibrary = 2;
constexpr int kNeverPlaced = 3;  // no thread's block started 16 bytes into a page

// Has threads hold the library's blocks until one starts 16 bytes into a
// page, then runs the leak check with them held.
int CheckLeaksWithABlockSixteenBytesIntoAPage() {
  void* library = dlopen(QUORRAL_TLS_LIBRARY, RTLD_NOW);
  const auto touch =
      library ? reinterpret_cast<TouchTlsBlock>(dlsym(library, "QuorralTouchTlsBlock")) : nullptr;
  if (!touch) return kNoLibrary;
  std::vector<std::unique_ptr<TlsBlockHolder>> holders;
  do {
    if (holders.size() == 16) return kNeverPlaced;
    holders.push_back(std::make_unique<TlsBlockHolder>(touch));
  } while (holders.back()->Block() % kPage != kBlockStart);
  __lsan_do_recoverable_leak_check();
  return 0;
}
#endif

TEST(LeakChecker, ScansAThreadsBlockOfALoadedLibrarysTls) {
#ifndef QUORRAL_LEAK_CHECKER
  GTEST_SKIP() << "no leak checker in this build";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(CheckLeaksWithABlockSixteenBytesIntoAPage()), testing::ExitedWithCode(0),
              "");
#endif
}

}  // namespace
