#pragma once
// The battery as the handheld's two battery devices tell it.

#include <cstdint>

// 0..100: from the reading of "/dev/batt" (above 745 full, 678 or less
// empty, linear between), else from the state word of "/dev/mmsp2adc"
// (0 full, 1 two thirds, 2 one third, anything else empty). A device that
// is missing or gives fewer bytes than its value counts as no reading.
int32_t ReadBatteryLevel();
