#pragma once
// ByteArray: the BASIC array of bytes; its capacity counts bytes.

#include <cstdint>

#include "core/heap_array.h"

struct ByteArray : HeapArray<uint8_t> {};
