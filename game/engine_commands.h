#pragma once
// The engine commands the game calls, and nothing else of the engine.

#include "core/maths_commands.h"
#include "desktop/blit_commands.h"
#include "desktop/collision_commands.h"
#include "desktop/engine_startup.h"
#include "desktop/font_commands.h"
#include "desktop/frame_commands.h"
#include "desktop/input_commands.h"
#include "desktop/music_commands.h"
#include "desktop/screen_commands.h"
#include "desktop/sound_commands.h"
#include "desktop/sprite_commands.h"
