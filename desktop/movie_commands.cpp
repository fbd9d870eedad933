/*
 * Resolves a movie through the music archive and opens it in a media window fitted to the main
 * window. RunMovie then polls it until its end time, a key or a button; in loop mode it seeks back
 * to the start at each end. Music that has ended is restarted on every pass, and a false
 * PumpMessages ends the program.
 */
#include "desktop/movie_commands.h"

#include <algorithm>
#include <string>

#include "core/basic_number.h"
#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "desktop/input_devices.h"
#include "desktop/music_commands.h"
#include "desktop/platform/platform_window.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"

namespace {

// Each pass of the movie loop gives the rest of the machine this long.
constexpr uint32_t kMoviePassMs = 1;

// Without input devices nothing can end a movie early.
bool KeyOrButton(InputDevices* input) {
  if (!input) return false;
  return input->AnyCharTyped() || input->AnyMouseButton();
}

void FitToMainWindow(MediaWindow& movie) {
  MediaRect source;
  movie.GetSource(&source);
  const PlatformWindow* main = engineSettings.mainWindow;
  // With no main window the client area is 0 by 0, so the movie gets an empty rectangle at 0,0.
  const MediaRect fitted =
      FitMovieRectangle(source, main ? main->ClientWidth() : 0, main ? main->ClientHeight() : 0);
  movie.PutDestination(fitted);
}

// Plays until the end (or on and on when looping) or a key or button.
void RunMovie(MediaWindow& movie, int32_t end, int32_t loop) {
  InputDevices* input = engineSettings.inputDevices;
  ZezaROZaderozi* renderer = engineSettings.renderer;
  for (;;) {
    const int32_t position = movie.GetPosition();
    if (KeyOrButton(input)) return;
    RestartEndedMusic();
    if (renderer && !renderer->PumpMessages()) EndProgram();
    // Only loop 1 repeats; any other value plays once.
    if (loop == 1 && position >= end) {
      movie.SeekToStart();
      movie.Play();
    } else if (position >= end) {
      return;
    }
    // Without a renderer the loop does not sleep between passes.
    if (renderer) renderer->Clock().Sleep(kMoviePassMs);
  }
}

}  // namespace

MediaRect FitMovieRectangle(const MediaRect& source, int32_t clientWidth, int32_t clientHeight) {
  const int32_t sourceWidth = source.right - source.left;
  const int32_t sourceHeight = source.bottom - source.top;
  if (sourceWidth <= 0 || sourceHeight <= 0) return MediaRect{};
  // Example: a 640x480 source in a 1024x600 client area gives scale min(1.6, 1.25) = 1.25, so the
  // movie is 800x600 at left 112, top 0.
  const double scale = std::min(static_cast<double>(clientWidth) / sourceWidth,
                                static_cast<double>(clientHeight) / sourceHeight);
  const int32_t width = ToInt32(sourceWidth * scale);
  const int32_t height = ToInt32(sourceHeight * scale);
  MediaRect fitted;
  fitted.left = (clientWidth - width) / 2;
  fitted.top = (clientHeight - height) / 2;
  fitted.right = fitted.left + width;
  fitted.bottom = fitted.top + height;
  return fitted;
}

void PlayMovieFile(BasicString fileName, int32_t loop) {
  // Copied first, since resolving rewrites fileName in place and the report should give the name
  // as asked.
  const std::string named(fileName.View());
  if (!ResolveMusicArchiveName(fileName)) {
    ReportRefusedMovie(named.c_str(), "not found");
    return;
  }
  MediaWindow* movie =
      CreateMediaWindow(engineSettings.mainWindow, kMovieWindowStyle, fileName.GetText());
  if (!movie) return;
  const int32_t end = movie->GetStart() + movie->GetLength();
  FitToMainWindow(*movie);
  InputDevices* input = engineSettings.inputDevices;
  // Waits while a key or button is reported, so input already under way does not stop the movie on
  // its first pass.
  while (KeyOrButton(input)) {
  }
  // Stop and close still run when Play fails or the end time is not positive.
  if (movie->Play() == 0 && end > 0) RunMovie(*movie, end, loop);
  movie->Stop();
  CloseMediaWindow(movie);
}

void PLAYMOVIE(const BasicString& fileName) { PlayMovieFile(fileName, 0); }

void LOOPMOVIE(const BasicString& fileName) { PlayMovieFile(fileName, 1); }
