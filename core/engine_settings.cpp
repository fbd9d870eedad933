#include "core/engine_settings.h"

EngineSettings engineSettings;
