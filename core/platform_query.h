#pragma once
// SYSTEMQUERY: answers about the platform by key, as text.

#include <cstdint>
#include <ctime>

#include "core/basic_string.h"

// The key is upper-cased in place (the caller's variable changes).
BasicString SYSTEMQUERY(BasicString& key);

// ASCII a to z become upper case, in place.
void UpperCaseInPlace(BasicString& text);

// "year-mm-dd hh:mm:ss", every field but the year with two digits.
BasicString FormatQueryTime(const std::tm& time);
// Eight uppercase hexadecimal digits of the machine's serial (on the
// desktop already a one-way hash of its identity), lowest byte first.
BasicString FormatMachineId(uint32_t serial);
