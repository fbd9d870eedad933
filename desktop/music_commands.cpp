#include "desktop/music_commands.h"

#include "core/engine_settings.h"
#include "desktop/media/media_window.h"

double musicLevelCache = -1.0;

void HALTMUSIC() {
  musicLevelCache = -1.0;
  engineSettings.musicEndTime = 0.0;
  if (engineSettings.musicWindow) engineSettings.musicWindow->Stop();
  CloseMediaWindow(engineSettings.musicWindow);
  engineSettings.musicWindow = nullptr;
}
