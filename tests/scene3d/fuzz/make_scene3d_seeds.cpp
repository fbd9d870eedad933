// Writes the seed corpora of the three 3D fuzz targets into
// <folder>/packed, <folder>/text and <folder>/world, and empties the
// matching folders under the second folder, where the fuzzers keep what
// they find, so every run starts from the seeds alone.

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/scene3d/support/model_bytes.h"

namespace {

void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::filesystem::path seeds = argv[1];
  const std::filesystem::path corpus = argv[2];
  for (const char* kind : {"packed", "text", "world"}) {
    std::filesystem::create_directories(seeds / kind);
    std::filesystem::remove_all(corpus / kind);
    std::filesystem::create_directories(corpus / kind);
  }

  Write(seeds / "packed/one_frame.ddd", ListModel(10, 1).Bytes());
  Write(seeds / "packed/two_frames.ddd", ListModel(7, 2).Bytes());
  PackedModelBytes strip = ListModel(9, 1);
  strip.colours = {-2, 0x00FF00, -3};
  strip.frames[0].records[5][4] = 2;
  Write(seeds / "packed/strip_fan.ddd", strip.Bytes());
  PackedModelBytes empty;
  Write(seeds / "packed/empty.ddd", empty.Bytes());
  Write(seeds / "packed/short.ddd", ListModel(4, 1).Bytes().substr(0, 30));

  const char* text[] = {
      "1.1 0 1 255 0 0 3 0 0 1 0 2 0 1 3 0 0 0 0 0 1 1 0 0 0 0 1 0 1 0 0 0 1",
      "1.0 2 0 0 1 1 2 9 9 9 4 0 0 1 1 2 0 3 1 4 4 1 8 8 1 1 3 2 4 4 4 2 0 0 0 1 0 0 1 1 0 0 1 0",
      "1.0 # comment\n 0 1 300 0 -1 3 0 0 1 0 2 0 2 3 0 0 0 1 0 0 0 1 0 3 0 0 1\t1 0 1 0 1 1\r\n",
      "",
  };
  int n = 0;
  for (const char* t : text) Write(seeds / ("text/seed" + std::to_string(n++) + ".txt"), t);

  Write(seeds / "world/full.ddw",
        ";DDW\r\n[textures]\r\ncount=2\r\n1=t1.bmp\r\n2=t2.bmp\r\n[objects]\r\ncount=3\r\n1=m1.ddd\r\n"
        "2=m2.ddd\r\n3=missing.ddd\r\n1ta=2\r\n1tb=1\r\n2ta=0\r\n3tb=-1\r\n");
  Write(seeds / "world/counts.ddw", ";DDW\r\n[TEXTURES]\r\nCOUNT=2000000000\r\n1=t1.bmp\r\n[objects]\r\ncount=3.5\r\n");
  Write(seeds / "world/empty.ddw", ";DDW\r\n");
  // Pictures and a model that reach the targets' small world bound: some
  // of each are refused, and the small ones after them fit again.
  std::string bound = ";DDW\r\n[textures]\r\ncount=5\r\n1=big.png\r\n2=big.png\r\n3=big.png\r\n4=big.png\r\n5=t1.bmp\r\n"
                      "[objects]\r\ncount=14\r\n";
  for (int i = 1; i <= 12; ++i) bound += std::to_string(i) + "=m3.ddd\r\n";
  bound += "13=m1.ddd\r\n14=m2.ddd\r\n13ta=5\r\n";
  Write(seeds / "world/bound.ddw", bound);
  // A large picture taken and the same refused for what is left, models,
  // and a text model refused for what is left before it is built; a small
  // one after it fits.
  Write(seeds / "world/left.ddw", ";DDW\n[textures]\ncount=2\n1=large.png\n2=large.png\n[objects]\ncount=6\n"
                                  "1=m3.ddd\n2=m3.ddd\n3=m3.ddd\n4=m3.ddd\n5=t3.ddd\n6=m2.ddd\n");
  return 0;
}
