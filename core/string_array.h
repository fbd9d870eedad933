#pragma once
// StringArray: the BASIC array of strings.

#include "core/basic_string.h"
#include "core/heap_array.h"

struct StringArray : HeapArray<BasicString> {};
