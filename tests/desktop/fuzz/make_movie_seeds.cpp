// Writes the seed corpus of the movie decoder's fuzz target: small movies
// in the shapes the movie tests use, made with FFmpeg's encoders:
//   make_movie_seeds movie <seed folder> <corpus folder>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/desktop/movie_builder.h"
#include "tests/fuzz/seed_writer.h"

namespace {

// Small: a fuzzer mutates a few kilobytes far faster than a few hundred.
MovieShape Tiny() {
  MovieShape shape;
  shape.width = 16;
  shape.height = 8;
  shape.colours = {0x0000FF, 0x00FF00, 0xFF0000};
  shape.soundRate = 8000;
  return shape;
}

EncodedMedia Encoded(const char* container, const char* video, const char* audio) {
  EncodedMedia media{container, video, audio};
  media.width = 32;
  media.height = 16;
  media.framesPerSecond = 10;
  media.soundRate = 22050;
  media.milliseconds = 300;
  return media;
}

void MovieSeeds(const std::filesystem::path& folder) {
  const auto raw = [&](const std::string& name, const MovieShape& shape) {
    WriteMovie((folder / name).string(), shape);
  };
  raw("raw.mkv", Tiny());
  MovieShape early = Tiny();
  early.soundPieces = {{-200, 300, 8000}, {200, 200, 4000}};
  early.stampsBeforeZero = true;
  raw("early.mkv", early);
  MovieShape silent = Tiny();
  silent.soundRate = 0;
  raw("silent.mkv", silent);

  const auto encoded = [&](const std::string& name, EncodedMedia media) {
    if (MissingEncoder(media).empty()) WriteEncodedMedia((folder / name).string(), media);
  };
  encoded("movie.mpg", Encoded("mpeg", "mpeg1video", "mp2"));
  EncodedMedia lagging = Encoded("mpeg", "mpeg1video", "mp2");
  lagging.soundLagMs = 200;
  encoded("late.mpg", lagging);
  encoded("movie.avi", Encoded("avi", "mpeg4", "libmp3lame"));
  encoded("movie.mp4", Encoded("mp4", "libx264", "aac"));
  encoded("sound.ogg", Encoded("ogg", "", "libvorbis"));
  encoded("segment.ts", Encoded("mpegts", "mpeg1video", "mp2"));
  // Segments joined whose sound changes its shape at the join: channels
  // (stereo then mono crashed the player), rate, and sample bits.
  const auto joined = [&](const std::string& name, const EncodedMedia& first, EncodedMedia second) {
    second.startMs = first.milliseconds;
    if (!MissingEncoder(first).empty() || !MissingEncoder(second).empty()) return;
    const std::filesystem::path a = folder / (name + ".first"), b = folder / (name + ".second");
    if (WriteEncodedMedia(a.string(), first) && WriteEncodedMedia(b.string(), second)) {
      JoinFiles((folder / name).string(), {a.string(), b.string()});
    }
    std::filesystem::remove(a);
    std::filesystem::remove(b);
  };
  const EncodedMedia mono = Encoded("mpegts", "mpeg1video", "mp2");
  EncodedMedia stereo = mono;
  stereo.channels = 2;
  EncodedMedia doubled = mono;
  doubled.soundRate = 44100;
  joined("stereo_mono.ts", stereo, mono);
  joined("rate.ts", mono, doubled);
  EncodedMedia narrow = Encoded("mpeg", "mpeg1video", "pcm_dvd");
  narrow.soundRate = 48000;
  narrow.milliseconds = 100;
  EncodedMedia wide = narrow;
  wide.sampleBits = 32;
  joined("bits.mpg", narrow, wide);

  // Containers that name other files: a movie opens none of them.
  const auto text = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
  };
  text("fifo.m3u8", PlaylistNaming("fifo.ts", true));
  text("list.ffconcat", FileListNaming("fifo.ts"));
  text("live.m3u8", PlaylistNaming("segment.ts", false));
  text("ended.m3u8", PlaylistNaming("segment.ts", true));
}

}  // namespace

int main(int argc, char** argv) { return RunSeedWriter(argc, argv, {{"movie", MovieSeeds}}); }
