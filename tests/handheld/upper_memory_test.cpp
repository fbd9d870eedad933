/*
 * Tests an allocator that hands out whole 1024-byte pages, first fit, from a mapped upper-memory
 * window, and never hands out the two frame-buffer areas. Each test first calls InitUpperMemory.
 * Offsets are measured from UpperMemoryBase, and printed complaints are captured and compared.
 * Set-up runs a module-loading command only under certain conditions: an /etc/open2x file, or no
 * /dev/mmuhack node. Commands are checked through Record(). A second set-up while the window is
 * mapped runs nothing.
 */
#include <gtest/gtest.h>

#include "handheld/upper_memory.h"

#include <vector>
#include "tests/handheld/handheld_fixture.h"

namespace {

class UpperMemoryTest : public HandheldTest {
 protected:
  // Byte distance of a block from the window's start; only meaningful for pointers inside the
  // window.
  uint32_t Offset(const void* block) const {
    return static_cast<uint32_t>(static_cast<const uint8_t*>(block) - UpperMemoryBase());
  }
};

TEST_F(UpperMemoryTest, BlocksAreWholePagesFirstFit) {
  ASSERT_TRUE(InitUpperMemory());
  void* a = UpperMalloc(1);
  void* b = UpperMalloc(1024);
  // 1025 bytes round up to two pages, so c covers offsets 2048 to 4095 and reports 2048 bytes.
  void* c = UpperMalloc(1025);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(Offset(a), 0u);
  EXPECT_EQ(Offset(b), 1024u);
  EXPECT_EQ(Offset(c), 2048u);
  EXPECT_EQ(GetUpperSize(c), 2048);
  UpperFree(a);
  void* again = UpperMalloc(1000);
  EXPECT_EQ(again, a);  // the first free run
  // 1500 bytes need two pages; offset 1024 is still b, so the first free pair starts where c ends,
  // at 4096.
  EXPECT_EQ(Offset(UpperMalloc(1500)), 4096u);
  EXPECT_EQ(GetUpperSize(static_cast<uint8_t*>(c) + 1024), 0);  // not a block's first page
  // Window offset 0x1101000 maps to physical 0x3101000, the first frame buffer checked below.
  EXPECT_EQ(GetUpperPhysAddr(UpperMemoryBase() + 0x1101000), 0x3101000u);
}

TEST_F(UpperMemoryTest, TheLargestRunLiesBeforeTheReservedPages) {
  ASSERT_TRUE(InitUpperMemory());
  StartCapture();
  // 16777216 bytes are 16384 pages, the run that starts at offset 0.
  void* whole = UpperMalloc(16777216);
  EXPECT_EQ(EndCapture(), "");
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(Offset(whole), 0u);
  UpperFree(whole);
  StartCapture();
  EXPECT_EQ(UpperMalloc(16777217), nullptr);  // the other runs: 516, 2410, 2406, 10208 pages
  EXPECT_EQ(UpperMalloc(0), nullptr);         // 2^32 bytes
  EXPECT_EQ(EndCapture(), "UpperMalloc out of mem!UpperMalloc out of mem!");
  StartCapture();
  // The frame buffers are never handed out: fill everything, then look.
  std::vector<void*> blocks;
  // Large blocks are taken before single pages, so runs shorter than 64 pages are still used up by
  // the page loop.
  for (uint32_t size : {64 * kUpperPageBytes, kUpperPageBytes}) {
    while (void* block = UpperMalloc(size)) blocks.push_back(block);
  }
  EndCapture();
  uint64_t total = 0;
  for (void* block : blocks) {
    const uint32_t start = GetUpperPhysAddr(block);
    const uint32_t end = start + static_cast<uint32_t>(GetUpperSize(block));
    total += end - start;
    for (uint32_t buffer : {0x3101000u, 0x3381000u}) {
      // Each buffer spans 153600 bytes from its start, and no block may overlap it.
      ASSERT_TRUE(end <= buffer || start >= buffer + 153600) << std::hex << start;
    }
  }
  // 16384 + 516 + 2410 + 2406 + 10208 = 31924 pages: every page of every run is handed out once.
  EXPECT_EQ(total, uint64_t{16384 + 516 + 2410 + 2406 + 10208} * kUpperPageBytes);
}

TEST_F(UpperMemoryTest, FreeingOutsideOrInsideABlockChangesNothing) {
  ASSERT_TRUE(InitUpperMemory());
  uint8_t* block = static_cast<uint8_t*>(UpperMalloc(3000));
  ::testing::internal::CaptureStderr();
  int local = 0;
  UpperFree(&local);
  UpperFree(block + 1030);  // inside the second page: nothing to free there
  if constexpr (sizeof(uintptr_t) > 4) {
    // 4 GB past the block: outside, whatever its low 32 bits say.
    UpperFree(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(block) + (uintptr_t{1} << 32)));
  }
  // Outside the window the size is -1; a non-first page inside it gives 0.
  EXPECT_EQ(GetUpperSize(&local), -1);
  const std::string messages = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(messages.find("UpperFree of not UpperMalloced mem: "), std::string::npos);
  EXPECT_NE(messages.find("delete error: "), std::string::npos);
  EXPECT_NE(messages.find("GetUpperSize of not UpperMalloced mem: "), std::string::npos);
  // The 3000-byte block, three pages, survived all three stray frees.
  EXPECT_EQ(GetUpperSize(block), 3072);
}

TEST_F(UpperMemoryTest, ModuleCommandsDependOnTheFirmware) {
  struct Case {
    const char* file;  // made before the first open, "" for none
    std::vector<std::string> record;
    const char* printed;
  } cases[] = {
      {"/etc/open2x", {"system: /sbin/modprobe mmuhack"}, "On Open2X modprobing mmuhack.o\n"},
      {"/dev/mmuhack", {}, ""},
      {"", {"system: /sbin/insmod mmuhack.o"}, "MMU hack failed\n"},
      // The module in the current folder: its load makes its device node.
      {"/mnt/sd/game/mmuhack.o", {"system: /sbin/insmod mmuhack.o"}, ""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(Card("/etc"));
    std::filesystem::remove_all(Card("/dev"));
    std::remove(Card("/device_commands.txt").c_str());
    std::remove(Card("/mnt/sd/game/mmuhack.o").c_str());
    if (*c.file) WriteCardFile(c.file, "");
    // Unmapping lets the next InitUpperMemory run the module step again.
    ReleaseUpperMemory();
    StartCapture();
    ASSERT_TRUE(InitUpperMemory()) << c.file;
    const std::string printed = EndCapture();
    // Only the text before the mapping message comes from the module step.
    const size_t mapped = printed.find("Got /dev/mem at ");
    ASSERT_NE(mapped, std::string::npos);
    EXPECT_EQ(printed.substr(0, mapped), c.printed) << c.file;
    EXPECT_EQ(Record(), c.record) << c.file;
    // Mapped already: a second set-up runs nothing.
    StartCapture();
    EXPECT_TRUE(InitUpperMemory());
    EXPECT_EQ(EndCapture(), "");
    EXPECT_EQ(Record(), c.record) << c.file;
  }
  // The node stays, as the loaded module does: the next start loads nothing.
  ReleaseUpperMemory();
  std::remove(Card("/device_commands.txt").c_str());
  StartCapture();
  ASSERT_TRUE(InitUpperMemory());
  EndCapture();
  EXPECT_EQ(Record(), std::vector<std::string>{});
}

TEST_F(UpperMemoryTest, WithoutAWindowNothingIsHandedOut) {
  Model().hasMemory = false;
  StartCapture();
  EXPECT_FALSE(InitUpperMemory());
  EXPECT_NE(EndCapture().find("Cannot map the upper memory"), std::string::npos);
  EXPECT_EQ(UpperMemoryBase(), nullptr);
  EXPECT_EQ(UpperMalloc(100), nullptr);
  ::testing::internal::CaptureStderr();
  int local = 0;
  UpperFree(&local);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(UpperMemoryFile(), -1);
}

TEST_F(UpperMemoryTest, ReleasingKeepsThePageTable) {
  ASSERT_TRUE(InitUpperMemory());
  // 5000 bytes round up to 5 pages at offset 0, and page 0's entry still reads 5 after release.
  UpperMallocZeroed(5000);
  ReleaseUpperMemory();
  EXPECT_EQ(UpperMemoryBase(), nullptr);
  EXPECT_EQ(UpperPageTable()[0], 5);
}

}  // namespace
