#pragma once
// EngineSettings: the one global record of the project settings, the
// run-time error state and the engine singletons.

#include <cstdint>

#include "core/basic_string.h"

class ZezaROZaderozi;
class InputDevices;
class SoundDevice;
class SoundSlot;
class Zuvazede3Z;
class PaketteArchive;
struct NetSession;
class PlatformWindow;  // the screen window of the platform layer
class MediaWindow;     // the player that music and movies play in

struct EngineSettings {
  double musicEndTime = 0.0;
  MediaWindow* musicWindow = nullptr;
  PlatformWindow* mainWindow = nullptr;
  BasicString windowTitle;
  uint8_t pauseWhenInactive = 0;
  uint8_t paused = 0;
  int32_t pointerCapture = 0;
  int32_t framesPerSecond = 0;
  int32_t fullScreen = 0;
  int32_t debugMode = 0;
  int32_t multisampleCount = 0;
  int32_t screenHeight = 0;
  int32_t screenWidth = 0;
  double errorLine = 0.0;
  double errorCode = 0.0;
  double sourcePosition = 0.0;
  double currentLine = 0.0;
  SoundSlot* soundSlots = nullptr;  // table of kSoundSlotCount
  SoundDevice* soundDevice = nullptr;
  InputDevices* inputDevices = nullptr;
  Zuvazede3Z* scene3d = nullptr;
  ZezaROZaderozi* renderer = nullptr;
  NetSession* netSession = nullptr;
  int32_t currentFont = 0;
  double frameTimeNow = 0.0;
  double frameTimePrevious = 0.0;
  double startTime = 0.0;
  PaketteArchive* musicArchive = nullptr;
  PaketteArchive* mediaArchive = nullptr;
  BasicString commandLine;
  uint8_t escapeQuits = 1;
  // The program's own shutdown, installed by its StartEngine: the engine
  // objects are the program's, so core only knows how to ask for it.
  void (*shutdownRoutine)() = nullptr;
  // After the shutdown and the end record, the program's own way out (the
  // handheld hands the machine back to its launcher); when it returns, the
  // process exits with code 0.
  void (*leaveRoutine)() = nullptr;
};

extern EngineSettings engineSettings;

// The program's main window (desktop); null before the screen opens.
PlatformWindow* GetMainWindow();
