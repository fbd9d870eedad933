#include "handheld/upper_memory.h"

#include <fcntl.h>

#include <cstdio>
#include <cstring>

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
  const int64_t pages = int64_t{(size - 1) / kUpperPageBytes} + 1;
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
