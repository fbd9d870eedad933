#pragma once
// For tests of loads that run out of memory: a forked child caps its own
// address space a little above what it holds, then loads.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
inline constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// The process's address space in bytes.
inline int64_t AddressSpace() {
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  return int64_t{pages} * sysconf(_SC_PAGESIZE);
}

// Lets the process's address space grow by spare bytes past what it holds
// now, until Lift. Capped() is false when no cap could be set.
class AddressSpaceCap {
 public:
  explicit AddressSpaceCap(int64_t spare) {
    getrlimit(RLIMIT_AS, &limit_);
    previous_ = limit_.rlim_cur;
    limit_.rlim_cur = static_cast<rlim_t>(AddressSpace() + spare);
    capped_ = setrlimit(RLIMIT_AS, &limit_) == 0;
  }
  bool Capped() const { return capped_; }
  void Lift() {
    limit_.rlim_cur = previous_;
    setrlimit(RLIMIT_AS, &limit_);
  }

 private:
  rlimit limit_{};
  rlim_t previous_ = 0;
  bool capped_ = false;
};

// Runs body in a forked child, which exits with what body returns; that
// exit code, or -1 when the child could not start or did not exit.
template <typename Body>
int ExitCodeInChild(Body body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) _exit(body());
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}
