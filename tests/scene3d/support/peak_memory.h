#pragma once
// The most memory a stretch of a test took: the kernel's high-water mark
// of the process's resident memory (VmHWM), set back to what is resident
// when the stretch starts by writing 5 to /proc/self/clear_refs. Pages a
// load touches and frees stay counted, so the rise bounds what the load
// held at its peak from above. Freshly forked children measure best: what
// the parent freed is not theirs to reuse.

#include <cstdint>
#include <cstdio>
#include <cstring>

class PeakMemory {
 public:
  // False when the mark cannot be set back (no /proc, or no right to).
  bool Start() {
    FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    if (!refs) return false;
    const bool written = std::fputs("5", refs) >= 0;
    if (std::fclose(refs) != 0 || !written) return false;
    start_ = Field("VmRSS:");
    return start_ >= 0 && Field("VmHWM:") >= 0;
  }

  // Bytes the high-water mark rose above what was resident at Start.
  int64_t Rise() const { return Field("VmHWM:") - start_; }

 private:
  // A field of /proc/self/status in bytes, -1 when it is not there.
  static int64_t Field(const char* name) {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    int64_t bytes = -1;
    const size_t length = std::strlen(name);
    while (std::fgets(line, sizeof line, status)) {
      long long kilobytes = 0;
      if (std::strncmp(line, name, length) == 0 && std::sscanf(line + length, "%lld", &kilobytes) == 1) {
        bytes = static_cast<int64_t>(kilobytes) * 1024;
        break;
      }
    }
    std::fclose(status);
    return bytes;
  }

  int64_t start_ = 0;
};
