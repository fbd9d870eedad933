#pragma once
// Writes short movies for the tests with FFmpeg's encoders: pictures of
// solid colours, one after another (lossless), and a sound track of one
// level, in a Matroska file.

#include <cstdint>
#include <string>
#include <vector>

// A stretch of a movie's sound on the movie's time stamps: from startMs
// (before the first picture when negative) for lengthMs, at this level (a
// constant, or a tone's peak), in packets of packetMs (raw sound only; 0:
// one picture's time).
struct SoundPiece {
  int32_t startMs;
  int32_t lengthMs;
  int16_t level;
  int32_t packetMs = 0;
};

struct MovieShape {
  int32_t width = 80;
  int32_t height = 40;
  int32_t framesPerSecond = 10;
  // One picture of each colour (0x00BBGGRR), in order.
  std::vector<uint32_t> colours = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x808080};
  // Mono 16-bit sound of this level for the movie's length; none when the
  // rate is 0.
  int32_t soundRate = 22050;
  int16_t soundLevel = 8000;
  // The sound in stretches of their own; none: one of soundLevel for the
  // movie's length.
  std::vector<SoundPiece> soundPieces{};
  // Stamps before 0 stored as they are, as some muxers write them; by
  // default FFmpeg's shifts the whole movie to start at 0.
  bool stampsBeforeZero = false;
};

// False when the file could not be written.
bool WriteMovie(const std::string& path, const MovieShape& shape);

// A movie or a piece of music in a real format, made with FFmpeg's own
// encoders: noisy pictures of a grey that brightens with each picture (1
// Mbit/s; in 4:2:0, or in grey for an encoder without it), and a 440 Hz
// tone at a quarter of full scale, for the whole length or in the
// stretches asked for.
struct EncodedMedia {
  std::string container;     // FFmpeg's name of the format: "mpeg", "avi", "ogg", "mp3"
  std::string videoEncoder;  // "" for sound alone
  std::string audioEncoder;
  int32_t width = 160;
  int32_t height = 120;
  int32_t framesPerSecond = 25;
  int32_t soundRate = 44100;
  // The tone on the left side, or on the one channel; a right channel
  // sounds at rightLevel of the tone's level (0: silent, 1: the same).
  int32_t channels = 1;
  double rightLevel = 1.0;
  // Samples of 32 bits where the encoder takes them (24-bit LPCM), else 16.
  int32_t sampleBits = 16;
  int32_t milliseconds = 1000;
  // Where the stamps of both streams start: a segment that follows another
  // of this length, its stamps going on from there.
  int32_t startMs = 0;
  // Above 0: an MPEG-1 program stream (of mpeg1video and mp2) written pack
  // by pack, the sound of each moment stored this far behind, with the
  // pictures of that much later, as some muxers (not FFmpeg's) interleave.
  int32_t soundLagMs = 0;
  // The tone in stretches of its own, each at its level; none: one over
  // the whole length.
  std::vector<SoundPiece> soundPieces{};
};

// The first of the media's encoders this FFmpeg lacks; "" when it has all.
std::string MissingEncoder(const EncodedMedia& media);
// False when the file could not be written.
bool WriteEncodedMedia(const std::string& path, const EncodedMedia& media);

// A file of AAC frames of silence, 11 bytes each (1,024 samples of 44.1 kHz
// mono, 23.2 ms), about bytes long: bare (ADTS), or in Matroska, its
// length in its header; frames that do not decode unless decodable.
bool WriteTinyAacFrames(const std::string& path, int64_t bytes, bool matroska,
                        bool decodable = true);

// The files one after another in one file, as segments are joined.
bool JoinFiles(const std::string& path, const std::vector<std::string>& parts);

// Files of the containers that name other files, as text: an HLS playlist
// of one segment of a second (live, without its end mark, unless ended),
// an ffconcat list of one file, and a DASH manifest of one segment.
std::string PlaylistNaming(const std::string& segment, bool ended);
std::string FileListNaming(const std::string& file);
std::string ManifestNaming(const std::string& segment);
