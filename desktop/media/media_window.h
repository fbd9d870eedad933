#pragma once
// MediaWindow: the player that music and movies play in. Its operations are
// the media-window messages the engine sends: play, seek to the start, stop,
// time format, length, start, position, volume, and the source and
// destination rectangles. Results are 0 on success, non-zero on failure,
// except the queries, which answer their value (0 when unknown).

#include <cstdint>

class PlatformWindow;

struct MediaRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

class MediaWindow {
 public:
  virtual ~MediaWindow() = default;

  // Plays on from the current position; at the end it plays nothing.
  virtual int32_t Play() = 0;
  // Plays on from the current position and from the start again at each
  // end, with nothing between. A player that cannot fails and plays
  // nothing; the engine then starts the piece again itself.
  virtual int32_t PlayRepeating() { return 1; }
  // Stops and moves to the start.
  virtual int32_t SeekToStart() = 0;
  // Stops where it is.
  virtual int32_t Stop() = 0;
  // "ms" for milliseconds; a player may know others (a movie's frames).
  // Unless it does, only "ms" is taken.
  virtual int32_t SetTimeFormat(const char* format);
  virtual int32_t GetLength() = 0;
  // Players count from the piece's beginning unless they say otherwise.
  virtual int32_t GetStart() { return 0; }
  virtual int32_t GetPosition() = 0;
  // 1000 is normal.
  virtual int32_t SetVolume(int32_t level) = 0;
  // The picture's own size (left and top 0); a player without a picture fails.
  virtual int32_t GetSource(MediaRect* rect) = 0;
  // Where the picture is drawn in the parent window.
  virtual int32_t PutDestination(const MediaRect& rect) = 0;
};

// Window styles: hidden for music, a visible child for movies.
inline constexpr uint32_t kMusicWindowStyle = 0x8000400A;
inline constexpr uint32_t kMovieWindowStyle = 0x5000400F;
inline constexpr uint32_t kChildWindowStyle = 0x40000000;

// Opens a player on fileName: a movie player for child styles (in parent),
// else a music player. Null when the file cannot be opened.
MediaWindow* CreateMediaWindow(PlatformWindow* parent, uint32_t style, const char* fileName);

// Says once, on standard error and in the error log, that the movie the
// game named does not play, and why: "<name>: <why>".
void ReportRefusedMovie(const char* fileName, const char* why);

// The close message: stops and frees the player; null is ignored, as
// messages to no window are.
void CloseMediaWindow(MediaWindow* window);

// Replaces how players are opened (tests, and the movie player when it
// registers); returns the one replaced. Null restores the built-in one.
using MediaWindowFactory = MediaWindow* (*)(PlatformWindow* parent, uint32_t style,
                                            const char* fileName);
MediaWindowFactory SetMediaWindowFactory(MediaWindowFactory factory);
