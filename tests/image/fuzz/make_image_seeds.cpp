// Writes the image fuzzer's seed corpus: small BMP files of every layout and
// PNG files of every colour type, into the first folder given; the second
// folder, where the fuzzer keeps what it finds, is emptied so every run
// starts from the seeds alone.

#include <png.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/image/support/bmp_builder.h"
#include "tests/image/support/png_builder.h"

namespace {

void Write(const std::filesystem::path& folder, const std::string& name,
           const std::vector<uint8_t>& bytes) {
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

PngPicture Png(uint32_t w, uint32_t h, int type, int depth, int channels) {
  PngPicture p;
  p.width = w;
  p.height = h;
  p.colourType = type;
  p.bitDepth = depth;
  const size_t rowBytes = (w * static_cast<uint32_t>(depth * channels) + 7) / 8;
  for (size_t i = 0; i < rowBytes * h; ++i) p.rows.push_back(static_cast<uint8_t>(i * 37));
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  std::filesystem::remove_all(argv[2]);
  std::filesystem::create_directories(argv[2]);

  for (int bits : {1, 4, 8, 24, 32})
    for (int layout = 0; layout < 3; ++layout) {
      const BmpPicture p = PatternPicture(bits < 8 ? 10 : 3, 3, bits, layout == 2, layout == 1);
      Write(folder, "seed" + std::to_string(bits) + "_" + std::to_string(layout) + ".bmp", BuildBmp(p));
    }

  Write(folder, "grey.png", BuildPng(Png(5, 3, PNG_COLOR_TYPE_GRAY, 8, 1)));
  Write(folder, "grey2.png", BuildPng(Png(9, 3, PNG_COLOR_TYPE_GRAY, 2, 1)));
  Write(folder, "rgb.png", BuildPng(Png(4, 4, PNG_COLOR_TYPE_RGB, 8, 3)));
  // Large enough to need a run of upper memory (118 pages on the handheld).
  Write(folder, "wide.png", BuildPng(Png(300, 200, PNG_COLOR_TYPE_GRAY, 8, 1)));
  Write(folder, "rgb16.png", BuildPng(Png(3, 2, PNG_COLOR_TYPE_RGB, 16, 3)));
  Write(folder, "rgba.png", BuildPng(Png(4, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8, 4)));
  Write(folder, "greyalpha.png", BuildPng(Png(2, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2)));
  PngPicture interlaced = Png(9, 9, PNG_COLOR_TYPE_RGB, 8, 3);
  interlaced.interlaced = true;
  Write(folder, "interlaced.png", BuildPng(interlaced));
  PngPicture palette = Png(6, 2, PNG_COLOR_TYPE_PALETTE, 4, 1);
  for (int i = 0; i < 16; ++i) palette.palette.push_back({static_cast<uint8_t>(i * 16), 3, 200});
  Write(folder, "palette.png", BuildPng(palette));
  palette.tRNS = {0, 128, 255};
  Write(folder, "palette_trns.png", BuildPng(palette));
  return 0;
}
