#pragma once
// A named pipe's other end, for the tests of opens that must not wait on a
// file that is no regular file: an open of a pipe waits until someone opens
// its other end, without end when nobody comes. A call that opens nothing
// that way returns by itself; one that waits is let go by a partner that
// opens the pipe's other end once the hang guard has passed (only against
// a hang: a call that does not wait returns long before it), and the test
// is told it waited.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

inline constexpr int kPipeHangGuardMs = 30000;

inline bool MakePipe(const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }

inline bool IsPipe(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// Runs call; answers whether it had to be let go from a wait on the pipe
// at path.
inline bool CallWaitedOnPipe(const std::string& path, const std::function<void()>& call) {
  // A write into the pipe whose partner went would end the test otherwise.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  std::mutex mutex;
  std::condition_variable returned;
  bool done = false;
  bool waited = false;
  std::thread partner([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (returned.wait_for(lock, std::chrono::milliseconds(kPipeHangGuardMs), [&] { return done; })) {
      return;
    }
    waited = true;
    // Both ends at once: openers for reading and for writing go on.
    while (!done) {
      lock.unlock();
      const int end = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
      if (end >= 0) close(end);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      lock.lock();
    }
  });
  call();
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  returned.notify_one();
  partner.join();
  std::signal(SIGPIPE, previous);
  return waited;
}
