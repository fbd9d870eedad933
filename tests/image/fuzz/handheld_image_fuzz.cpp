// libFuzzer target: the handheld's own way from an image file to a
// picture it keeps. Every input is a file on a model of the machine, read
// as the loaders read it (BMP, then PNG, through the handheld's file
// layer) and converted into a software image in upper memory with a key
// colour and a rectangle taken from the input's last bytes. Afterwards
// upper memory must be as it was: every page the image took given back.

#include <stdlib.h>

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
  RgbaImage picture;
  if (ReadImageFile(picture, kName, static_cast<int32_t>(key))) {
    SoftImage image;
    ConvertToSoftImage(image, picture, key, nullptr);
    if (size >= 5) {
      ImageRect rect = RectangleFrom(data + size - 5);
      ConvertToSoftImage(image, picture, key, &rect);
    }
  }
  if (std::memcmp(UpperPageTable(), machine.emptyPages.data(),
                  sizeof(int32_t) * machine.emptyPages.size()) != 0) {
    __builtin_trap();
  }
  return 0;
}
