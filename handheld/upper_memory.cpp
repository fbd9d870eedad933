#include "handheld/upper_memory.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "handheld/device/handheld_device.h"

namespace {

struct ReservedBlock {
  int32_t firstPage;
  int32_t pages;
};

// The system's area, the two frame buffers (0x3101000, 0x3381000), and
// another of the system's.
constexpr ReservedBlock kReserved[] = {{16384, 512}, {17412, 150}, {19972, 150}, {22528, 32}};

uint8_t* upperMemoryBase = nullptr;
int memFile = -1;
int32_t pageTable[kUpperPageCount] = {};

void LoadMemoryModule(HandheldDevice& device) {
  if (FILE* open2x = device.OpenStream("/etc/open2x", "r")) {
    std::fclose(open2x);
    std::printf("On Open2X modprobing mmuhack.o\n");
    device.RunShell("/sbin/modprobe mmuhack");
    return;
  }
  int module = device.OpenNode("/dev/mmuhack", O_RDWR);
  if (module >= 0) {
    device.CloseNode(module);
    return;
  }
  // The module file is looked for in the current folder.
  device.RunShell("/sbin/insmod mmuhack.o");
  module = device.OpenNode("/dev/mmuhack", O_RDWR);
  if (module >= 0) {
    device.CloseNode(module);
  } else {
    std::printf("MMU hack failed\n");
  }
}

void ReservePages() {
  std::memset(pageTable, 0, sizeof pageTable);
  for (const ReservedBlock& block : kReserved) pageTable[block.firstPage] = block.pages;
}

// The window offset of an address, as an unsigned number of the address's
// width: addresses below the window wrap to large offsets.
uintptr_t WindowOffset(const void* address) {
  return reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(upperMemoryBase);
}

bool InWindow(const void* address) {
  return upperMemoryBase && WindowOffset(address) < kUpperMemoryBytes;
}

// The pages a block of size bytes takes: ceil(size / 1024), in unsigned
// arithmetic, so that size 0 asks for 2^32 bytes.
int64_t PagesFor(uint32_t size) { return int64_t{(size - 1) / kUpperPageBytes} + 1; }

// The lengths of the runs of free pages between blocks, in page order, the
// released blocks' pages counted free.
std::vector<int64_t> FreeRuns(std::span<const void* const> released) {
  auto isReleased = [&](int32_t page) {
    return std::any_of(released.begin(), released.end(), [&](const void* address) {
      return InWindow(address) &&
             WindowOffset(address) == uintptr_t{kUpperPageBytes} * static_cast<uint32_t>(page);
    });
  };
  auto entry = [&](int32_t page) {
    return pageTable[page] != 0 && isReleased(page) ? 0 : pageTable[page];
  };
  std::vector<int64_t> runs;
  int32_t i = 0;
  while (i < kUpperPageCount) {
    if (const int32_t block = entry(i); block != 0) {
      i += block;
      continue;
    }
    int32_t end = i + 1;
    while (end < kUpperPageCount && entry(end) == 0) ++end;
    runs.push_back(end - i);
    i = end;
  }
  return runs;
}

}  // namespace

bool InitUpperMemory() {
  if (upperMemoryBase) return true;
  HandheldDevice& device = ActiveDevice();
  LoadMemoryModule(device);
  memFile = device.OpenNode("/dev/mem", O_RDWR);
  uint8_t* window =
      memFile >= 0 ? device.MapMemory(memFile, kUpperMemoryPhysical, kUpperMemoryBytes) : nullptr;
  if (!window) {
    std::printf("Cannot map the upper memory through /dev/mem\n");
    if (memFile >= 0) device.CloseNode(memFile);
    memFile = -1;
    return false;
  }
  upperMemoryBase = window;
  std::printf("Got /dev/mem at %p\n", static_cast<void*>(upperMemoryBase));
  ReservePages();
  return true;
}

void ReleaseUpperMemory() {
  if (!upperMemoryBase) return;
  ActiveDevice().CloseNode(memFile);
  memFile = -1;
  upperMemoryBase = nullptr;
}

void* UpperMalloc(uint32_t size) {
  if (!upperMemoryBase) return nullptr;
  const int64_t pages = PagesFor(size);
  int32_t i = 0;
  for (;;) {
    while (i < kUpperPageCount && pageTable[i] != 0) i += pageTable[i];
    if (i >= kUpperPageCount || i + pages > kUpperPageCount) {
      std::printf("UpperMalloc out of mem!");
      return nullptr;
    }
    int32_t next = 0;
    for (int32_t j = i + 1; j < i + pages; ++j) {
      if (pageTable[j] != 0) {
        next = j;
        break;
      }
    }
    if (next == 0) break;
    i = next;
  }
  pageTable[i] = static_cast<int32_t>(pages);
  return upperMemoryBase + int64_t{i} * kUpperPageBytes;
}

// First fit, as UpperMalloc places blocks: each at the start of the first
// run long enough, the rest of the run left free.
bool UpperWouldFit(std::span<const uint32_t> sizes, std::span<const void* const> released) {
  if (!upperMemoryBase) return false;
  std::vector<int64_t> runs = FreeRuns(released);
  for (const uint32_t size : sizes) {
    const int64_t pages = PagesFor(size);
    auto run =
        std::find_if(runs.begin(), runs.end(), [&](int64_t free) { return free >= pages; });
    if (run == runs.end()) return false;
    *run -= pages;
  }
  return true;
}

void* UpperMallocZeroed(uint32_t size) {
  void* block = UpperMalloc(size);
  if (block) std::memset(block, 0, size);
  return block;
}

void UpperFree(void* address) {
  if (!InWindow(address)) {
    std::fprintf(stderr, "UpperFree of not UpperMalloced mem: %p\n", address);
    return;
  }
  const uintptr_t offset = WindowOffset(address);
  if (offset % kUpperPageBytes != 0) std::fprintf(stderr, "delete error: %p\n", address);
  pageTable[offset / kUpperPageBytes] = 0;
}

int32_t GetUpperSize(const void* address) {
  if (!InWindow(address)) {
    std::fprintf(stderr, "GetUpperSize of not UpperMalloced mem: %p\n", address);
    return -1;
  }
  return pageTable[WindowOffset(address) / kUpperPageBytes] * static_cast<int32_t>(kUpperPageBytes);
}

uint32_t GetUpperPhysAddr(const void* address) {
  return static_cast<uint32_t>(WindowOffset(address)) + kUpperMemoryPhysical;
}

uint8_t* UpperMemoryBase() { return upperMemoryBase; }

int UpperMemoryFile() { return memFile; }

const int32_t* UpperPageTable() { return pageTable; }
