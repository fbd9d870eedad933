// The screen device programs the display and the blitter register by
// register, in the protocol's order; the model's blitter moves the pixels.
#include <map>

#include "handheld/device/blitter_model.h"
#include "handheld/upper_memory.h"
#include "tests/handheld_graphics/graphics_fixture.h"

namespace {

using Writes = std::map<uint32_t, uint32_t>;

// The sync operation's registers, then its run and wait.
const Writes kSyncWrites = {{0x00, 0x60},       {0x04, 0x3101000}, {0x08, 4},
                            {0x0C, 0x120},      {0x20, 0x30},      {0x24, 0xFFFFFFFF},
                            {0x28, 0xFFFFFFFF}, {0x2C, 0x10020},   {0x30, 0x7AA}};

class ScreenDeviceTest : public GraphicsTest {
 protected:
  // Runs op with the blitter's registers recorded.
  std::vector<RegisterAccess> RecordBlitter(const std::function<void()>& op) {
    // The device's blitter pointer points at the recorder only while op runs and is put back
    // before returning, so the model sees the real block again afterwards.
    RecordingBlock recorder(D().blitter);
    RegisterBlock* real = D().blitter;
    D().blitter = &recorder;
    op();
    D().blitter = real;
    return recorder.accesses;
  }

  // The accesses are: the operation's writes (any order), poll, run, poll,
  // the sync's writes, run, poll.
  static void ExpectProtocol(const std::vector<RegisterAccess>& a, const Writes& writes) {
    size_t i = 0;
    Writes seen;
    // Writes before the first read or the first access to 0x34 go into a map, so their order does
    // not matter and a register written twice counts once, at its last value.
    for (; i < a.size() && a[i].write && a[i].offset != 0x34; ++i) seen[a[i].offset] = a[i].value;
    EXPECT_EQ(seen, writes);
    // Offset 0x34 is read as 0, written 1, then read as 0 again: the poll, run and poll of the
    // operation.
    const std::vector<RegisterAccess> run = {{false, 0x34, 0}, {true, 0x34, 1}, {false, 0x34, 0}};
    // Checked before any slicing so the iterators below stay inside the accesses: three for the
    // run, the sync's nine writes, then its run and final poll.
    ASSERT_GE(a.size(), i + 3 + kSyncWrites.size() + 2);
    EXPECT_EQ(std::vector<RegisterAccess>(a.begin() + i, a.begin() + i + 3), run);
    i += 3;
    Writes sync;
    // Everything up to the next 0x34 access counts as the sync's writes; reads are not told apart
    // here, so a stray read shows up as a mismatched map.
    for (; i < a.size() && a[i].offset != 0x34; ++i) sync[a[i].offset] = a[i].value;
    EXPECT_EQ(sync, kSyncWrites);
    const std::vector<RegisterAccess> end = {{true, 0x34, 1}, {false, 0x34, 0}};
    // The tail must be exactly the sync's run and final poll, with nothing after it.
    EXPECT_EQ(std::vector<RegisterAccess>(a.begin() + i, a.end()), end);
  }
};

TEST_F(ScreenDeviceTest, EachOperationWritesItsRegistersInProtocolOrder) {
  const uint32_t back = D().backPhysical;
  ExpectProtocol(RecordBlitter([&] { ClearScreenBuffer(D()); }),
                 {{0x00, 0x20}, {0x04, back}, {0x08, 640}, {0x20, 0x30}, {0x24, 0}, {0x28, 0},
                  {0x2C, 0xF00140}, {0x30, 0x3F0}});
  // An odd destination x starts on the upper half of a word.
  ExpectProtocol(RecordBlitter([&] { BlitterFillRect(D(), 3, 2, 5, 4, 0x1234F81F); }),
                 {{0x00, 0x30}, {0x04, back + 1280 + 4}, {0x08, 640}, {0x0C, 0},
                  {0x20, 0x30}, {0x24, 0xF81F}, {0x28, 0xF81F}, {0x2C, 5 | 4 << 16},
                  {0x30, 0x7F0}});
  // Worked: row 2 at 640 bytes a row is 1280 bytes on, and x 4 is byte 8, a word boundary, so 0x00
  // holds 0x20. x 3 above was byte 6, rounded down to 4, and gave 0x30. Width and height share
  // 0x2C as 5 | 4 << 16, and only the colour's low 16 bits reach 0x24 and 0x28, as 0x1234F81F
  // showed.
  ExpectProtocol(RecordBlitter([&] { BlitterFillRect(D(), 4, 2, 5, 4, 7); }),
                 {{0x00, 0x20}, {0x04, back + 1280 + 8}, {0x08, 640}, {0x0C, 0},
                  {0x20, 0x30}, {0x24, 7}, {0x28, 7}, {0x2C, 5 | 4 << 16}, {0x30, 0x7F0}});
  const uint32_t image = 0x2100000;
  // Source (3, 1) at stride 20 is byte 20 + 6, rounded down to 20 + 4, with 0x0C at 0x1B0.
  // Destination (6, 0) is byte 12 of the back buffer, a word start, so 0x00 stays 0x20.
  ExpectProtocol(RecordBlitter([&] { BlitterCopy(D(), image, 3, 1, 20, 6, 0, 2, 2); }),
                 {{0x00, 0x20}, {0x04, back + 12}, {0x08, 640}, {0x0C, 0x1B0},
                  {0x10, image + 20 + 4}, {0x14, 20}, {0x20, 0}, {0x2C, 2 | 2 << 16},
                  {0x30, 0x7CC}});
  // Source column 2 is byte 4, a word start, giving 0x1A0 where the odd source above gave 0x1B0.
  // Destination x 1 starts on the upper half of word 0, so 0x00 is 0x30, and the key 0xF810 sits
  // in the upper 16 bits of 0x30.
  ExpectProtocol(RecordBlitter([&] { BlitterCopyKeyed(D(), image, 2, 0, 20, 1, 0, 2, 2, 0xF810); }),
                 {{0x00, 0x30}, {0x04, back}, {0x08, 640}, {0x0C, 0x1A0}, {0x10, image + 4},
                  {0x14, 20}, {0x20, 0}, {0x2C, 2 | 2 << 16}, {0x30, 0xF8100FCC}});
}

TEST_F(ScreenDeviceTest, TheSourceHalfFollowsTheExactAddressNotTheColumn) {
  // An image 7 pixels wide: row 1 starts 14 bytes on, in the upper half of
  // its word, although its column 0 is even.
  const uint32_t image = 0x2100000;
  // Source (0, 1) at stride 14 is byte 14, rounded down to 12, and takes the same 0x1B0 as the odd
  // column 3 of the copy in the test above.
  const auto a = RecordBlitter([&] { BlitterCopy(D(), image, 0, 1, 14, 0, 0, 7, 1); });
  ASSERT_GE(a.size(), 5u);
  Writes seen;
  for (const RegisterAccess& access : a) {
    // Only the operation's own writes, those before the first 0x34 access, are kept.
    if (access.offset == 0x34) break;
    seen[access.offset] = access.value;
  }
  EXPECT_EQ(seen[0x0C], 0x1B0u);
  EXPECT_EQ(seen[0x10], image + 12);
}

// Destination odd or even, source start in either half of its word (by
// column and by row over an odd stride), odd and even widths, keyed or not:
// the back buffer against a pixel-by-pixel copy.
TEST_F(ScreenDeviceTest, CopiesMatchAPerPixelReference) {
  constexpr int32_t kImageWidth = 7;
  constexpr int32_t kImageHeight = 5;
  // The image is placed in upper memory so that GetUpperPhysAddr can hand the blitter a physical
  // address for it.
  uint16_t* image = static_cast<uint16_t*>(UpperMalloc(kImageWidth * kImageHeight * 2));
  ASSERT_NE(image, nullptr);
  for (int32_t i = 0; i < kImageWidth * kImageHeight; ++i) {
    // Pixels 0, 5, 10 and so on take the key 0xF810, so keyed copies leave holes at different
    // columns in each row; every other pixel gets its own value.
    image[i] = i % 5 == 0 ? 0xF810 : static_cast<uint16_t>(0x100 + i);
  }
  const uint32_t physical = GetUpperPhysAddr(image);
  for (int32_t dx : {10, 11}) {
    for (int32_t sx : {0, 1}) {
      for (int32_t sy : {0, 1}) {
        for (int32_t w : {4, 5}) {
          for (bool keyed : {false, true}) {
            FillBack(0x7777);
            if (keyed) {
              BlitterCopyKeyed(D(), physical, sx, sy, kImageWidth * 2, dx, 3, w, 3, 0xF810);
            } else {
              BlitterCopy(D(), physical, sx, sy, kImageWidth * 2, dx, 3, w, 3);
            }
            int32_t wrong = 0;
            // The 30 x 10 window reaches past the destination (x up to 15, rows 3 to 5), so pixels
            // written next to it are caught too.
            for (int32_t y = 0; y < 10; ++y) {
              for (int32_t x = 0; x < 30; ++x) {
                uint16_t want = 0x7777;
                if (x >= dx && x < dx + w && y >= 3 && y < 6) {
                  // Destination (x, y) maps back to source (sx + x - dx, sy + y - 3).
                  const uint16_t s = image[(sy + y - 3) * kImageWidth + sx + x - dx];
                  if (!keyed || s != 0xF810) want = s;
                }
                wrong += Pixel(x, y) != want ? 1 : 0;
              }
            }
            EXPECT_EQ(wrong, 0) << "dx " << dx << " sx " << sx << " sy " << sy << " w " << w
                                << " keyed " << keyed;
          }
        }
      }
    }
  }
  // Across all 32 combinations the model declined none of the programmed operations.
  EXPECT_EQ(Model().Blitter().refusals, 0u);
  UpperFree(image);
}

TEST_F(ScreenDeviceTest, OpenProgramsTheDisplayAndShowsBufferA) {
  DisplayModel& display = Model().Display();
  EXPECT_NE(display.Read16(0x904) & 0x400, 0);
  EXPECT_EQ(display.Read16(0x90A), 0xFFFF);
  // 0x5904 is what ProcessorClockSetting gives for 240, as the last test checks.
  EXPECT_EQ(display.Read16(0x910), 0x5904);
  EXPECT_EQ(display.Read16(0x290E), 0x1000);
  EXPECT_EQ(display.Read16(0x2910), 0x0310);
  EXPECT_EQ(display.Read16(0x2912), 0x1000);
  EXPECT_EQ(display.Read16(0x2914), 0x0310);
  EXPECT_EQ(D().frontPhysical, kFrameBufferA);
  EXPECT_EQ(D().backPhysical, kFrameBufferB);
  EXPECT_EQ(D().backBuffer, reinterpret_cast<uint16_t*>(Model().UpperMemory() + 0x1381000));
  EXPECT_NE(D().depthBuffer, nullptr);
  EXPECT_EQ(D().viewWidth, 320);
  EXPECT_EQ(D().viewHeight, 240);
  int32_t w = 0, h = 0;
  GetScreenDeviceSize(D(), &w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  // A device that was never opened reports 0 x 0.
  ScreenDevice unopened;
  GetScreenDeviceSize(unopened, &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

TEST_F(ScreenDeviceTest, FlipWaitsForTheSyncToFallAndRiseThenWritesLowBeforeHigh) {
  RecordingBlock recorder(D().display);
  // The sync reads set, set, clear, clear, set.
  const uint16_t script[] = {0x10, 0x10, 0, 0, 0x10, 0x10};
  size_t next = 0;
  // Each status read takes the next script entry; once five have been used it stays on the last,
  // set.
  recorder.statusScript = [&] { return script[next < 5 ? next++ : 5]; };
  RegisterBlock* real = D().display;
  D().display = &recorder;
  SetBlendLevel(D(), -100);
  FlipScreenBuffers(D());
  D().display = real;

  std::vector<RegisterAccess> expected;
  // Exactly five reads: the flip ends its wait at the first set after a clear, so the sixth entry
  // is never read.
  for (uint16_t v : {0x10, 0x10, 0, 0, 0x10}) expected.push_back({false, 0x1182, v});
  // The front address goes to 0x2912 before 0x2914; the high word differs from the open's 0x0310
  // now that buffer B is shown.
  expected.push_back({true, 0x2912, 0x1000});
  expected.push_back({true, 0x2914, 0x0338});
  EXPECT_EQ(recorder.accesses, expected);
  EXPECT_EQ(D().frontPhysical, kFrameBufferB);
  // The flip also drops the blend level set to -100 above and restores the plain pixel writer.
  EXPECT_EQ(D().blendLevel, 0);
  EXPECT_EQ(D().pixelWriter, &StorePixel);
}

TEST_F(ScreenDeviceTest, ACapturedFrameIsTheBackBufferOfTheFlip) {
  MemoryFrameSink frames;
  Model().SetFrameSink(&frames);
  FillBack(0x1234);
  FlipScreenBuffers(D());
  // Detached before frames goes out of scope.
  Model().SetFrameSink(nullptr);
  ASSERT_EQ(frames.frames.size(), 1u);
  EXPECT_EQ(frames.frames[0], std::vector<uint16_t>(320 * 240, 0x1234));
}

TEST_F(ScreenDeviceTest, CloseRestoresTheDisplayAndTheClock) {
  DisplayModel& display = Model().Display();
  StartCapture();
  CloseScreenDevice(D());
  EXPECT_EQ(EndCapture(), "Cleaning up...");
  EXPECT_EQ(display.Read16(0x904), 0);
  EXPECT_EQ(display.Read16(0x90A), 0);
  // 0x4904 is the setting for 200, as the last test checks.
  EXPECT_EQ(display.Read16(0x910), 0x4904);
  EXPECT_EQ(D().depthBuffer, nullptr);
  EXPECT_EQ(D().backBuffer, nullptr);
}

// Without the depth buffer the open fails with a line; start-up stops there.
TEST_F(ScreenDeviceTest, AnOpenWithoutDepthBufferMemoryFails) {
  std::vector<void*> blocks;
  StartCapture();
  // Draining upper memory in 1 MB, then 16 KB, then 1 KB blocks leaves too little for any depth
  // buffer.
  for (uint32_t size : {1u << 20, 1u << 14, 1024u})
    while (void* block = UpperMalloc(size)) blocks.push_back(block);
  ScreenDevice other;
  EXPECT_FALSE(OpenScreenDevice(other, 320, 240, 0));
  EXPECT_NE(EndCapture().find("No memory for the depth buffer\n"), std::string::npos);
  // Given back so that later tests have upper memory.
  for (void* block : blocks) UpperFree(block);
}

using ScreenlessTest = HandheldTest;

TEST_F(ScreenlessTest, WithoutDevMemTheScreenDoesNotOpen) {
  Model().hasMemory = false;
  SoftRenderer renderer;
  StartCapture();
  // The open fails and leaves screenOpen at 0 and the shared device without a back buffer.
  EXPECT_FALSE(renderer.OpenScreen(320, 240, 0, 60, 0));
  EndCapture();
  EXPECT_EQ(renderer.screenOpen, 0);
  EXPECT_EQ(TheScreenDevice().backBuffer, nullptr);
  // Drawing before the open draws nothing.
  renderer.FillRect(0, 0, 10, 10, 0xFFFFFF);
  renderer.DrawDot(1, 1, 0xFFFFFF);
  renderer.DrawLine(0, 0, 5, 5, 0xFFFFFF);
  // With no back buffer, ReadPixel answers 0.
  EXPECT_EQ(renderer.ReadPixel(1, 1), 0u);
}

TEST(ProcessorClockTest, SettingsForTheDevicesRates) {
  EXPECT_EQ(ProcessorClockSetting(200), 0x4904);
  EXPECT_EQ(ProcessorClockSetting(240), 0x5904);
}

}  // namespace
