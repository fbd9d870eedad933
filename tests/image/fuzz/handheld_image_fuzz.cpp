// libFuzzer target: the handheld's own way from an image file to a
// picture it keeps. Every input is a file on a model of the machine, loaded
// as the loaders load it (LoadSoftImageFile: BMP, then PNG, through the
// handheld's file layer, upper memory asked from the file's header whether
// the picture fits) into a software image that may hold a picture already,
// with upper memory as full as a sum of the input's bytes says, and a key
// colour and a rectangle taken from its last bytes. The load must answer
// what upper memory can hold: a picture refused was refused from its
// header (nothing said of memory running out) and would not have fit
// (converted afterwards into the same room, it does not); a picture taken
// is the decoded file's. Afterwards upper memory must be as it was: every
// page taken given back.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/image/read_image_file.h"
#include "handheld/device/device_model.h"
#include "handheld/graphics/soft_image.h"
#include "handheld/upper_memory.h"

namespace {

std::string& RootPath() {
  static std::string root;
  return root;
}

void RemoveRoot() {
  std::error_code ignored;
  if (!RootPath().empty()) std::filesystem::remove_all(RootPath(), ignored);
}

// The machine, its upper memory mapped, with a scratch folder as its root;
// the page table as it stands with nothing held.
struct Machine {
  DeviceModel* model = nullptr;
  std::vector<int32_t> emptyPages;

  Machine() {
    char pattern[] = "/tmp/quorral-handheld-image-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    RootPath() = pattern;
    std::atexit(RemoveRoot);
    model = new DeviceModel(pattern);  // lives as long as the process
    UseDevice(model);
    if (!InitUpperMemory()) std::abort();
    emptyPages.assign(UpperPageTable(), UpperPageTable() + kUpperPageCount);
  }
};

// A rectangle around the picture: inside, reaching past it or inverted.
ImageRect RectangleFrom(const uint8_t* bytes) {
  ImageRect r;
  r.left = bytes[0] % 40 - 4;
  r.right = r.left + bytes[1] % 48 - 8;
  r.top = bytes[2] % 40 - 4;
  r.bottom = r.top + bytes[3] % 48 - 8;
  return r;
}

// Upper memory as the choice byte leaves it: 255 all free; otherwise
// filled with blocks of halving sizes, then the last (smallest) of them
// given back, 0 to 15 of them, and with bit 4 one of the first (largest)
// as well; then single pages taken again, 0 to 3 (bits 6 and 7), which cut
// the first free runs to odd lengths.
std::vector<void*> Hold(uint8_t choice) {
  std::vector<void*> held;
  if (choice == 255) return held;
  for (uint32_t size = 16u << 20; size >= kUpperPageBytes; size /= 2) {
    while (void* block = UpperMalloc(size)) held.push_back(block);
  }
  for (int32_t i = 0; i < choice % 16 && !held.empty(); ++i) {
    UpperFree(held.back());
    held.pop_back();
  }
  if ((choice & 0x10) != 0 && held.size() > 1) {
    UpperFree(held[1]);
    held.erase(held.begin() + 1);
  }
  for (int32_t i = 0; i < choice >> 6; ++i) {
    if (void* page = UpperMalloc(kUpperPageBytes)) held.push_back(page);
  }
  return held;
}

// What the code between Start and Said printed on standard output (the
// fuzzer's own output is sent nowhere).
class Capture {
 public:
  void Start() {
    std::fflush(stdout);
    std::FILE* file = std::tmpfile();
    if (!file) std::abort();
    file_ = file;
    saved_ = dup(1);
    if (saved_ < 0 || dup2(fileno(file_), 1) < 0) std::abort();
  }
  std::string Said() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
    std::string said;
    std::rewind(file_);
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) said.append(buffer, n);
    std::fclose(file_);
    return said;
  }

 private:
  std::FILE* file_ = nullptr;
  int saved_ = -1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Machine machine;
  // The file as the machine names it, and where it lies here.
  static const char* const kName = "/picture.img";
  if (FILE* f = std::fopen((RootPath() + kName).c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  const uint32_t key = size > 0 ? data[size - 1] * 0x010101u : 0xFFFFFFFFu;
  // How full upper memory is: a sum of every byte, so that each change of
  // the input tries another room.
  uint32_t sum = 2166136261u;
  for (size_t i = 0; i < size; ++i) sum = (sum ^ data[i]) * 16777619u;
  const uint8_t choice = static_cast<uint8_t>(sum ^ sum >> 8 ^ sum >> 16 ^ sum >> 24);

  // The image may hold a picture the load replaces, whose room it takes.
  SoftImage image;
  if ((choice & 0x20) != 0) {
    RgbaImage old;
    if (!SizeImage(old, 40, 30)) std::abort();
    ConvertToSoftImage(image, old, key, nullptr);
  }
  std::vector<void*> held = Hold(choice);

  Capture capture;
  capture.Start();
  const bool taken = LoadSoftImageFile(image, kName, key, nullptr);
  const std::string said = capture.Said();
  // Refused for lack of room only from the header, before anything is
  // allocated.
  if (!taken && (said.find("Out of memory") != std::string::npos ||
                 said.find("UpperMalloc out of mem!") != std::string::npos)) {
    __builtin_trap();
  }
  // What was taken, kept aside; then the room the load was judged in is
  // the room again (the replaced picture was given back either way).
  const int32_t width = image.width;
  const int32_t height = image.height;
  const uint8_t keyed = image.hasKeyPixels;
  std::vector<uint16_t> pixels;
  if (taken) pixels.assign(image.pixels, image.pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
  FreeSoftImage(image);
  RgbaImage picture;
  if (ReadImageFile(picture, kName, static_cast<int32_t>(key))) {
    SoftImage expected;
    if (ConvertToSoftImage(expected, picture, key, nullptr) != taken) __builtin_trap();
    if (taken && (expected.width != width || expected.height != height || expected.hasKeyPixels != keyed ||
                  std::memcmp(expected.pixels, pixels.data(), pixels.size() * 2) != 0)) {
      __builtin_trap();
    }
  } else if (taken) {
    __builtin_trap();
  }

  // A part of the picture needs only room for that part.
  if (size >= 5) {
    ImageRect rect = RectangleFrom(data + size - 5);
    SoftImage part;
    LoadSoftImageFile(part, kName, key, &rect);
  }
  for (void* block : held) UpperFree(block);
  if (std::memcmp(UpperPageTable(), machine.emptyPages.data(),
                  sizeof(int32_t) * machine.emptyPages.size()) != 0) {
    __builtin_trap();
  }
  return 0;
}
