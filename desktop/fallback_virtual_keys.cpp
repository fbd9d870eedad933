/*
 * Builds a 256-entry table that maps engine scan codes to virtual key numbers. The table is
 * written from runs: each run gives a first scan code and the keys for the codes that follow it in
 * order. Codes that no run covers keep kNoVirtualKey.
 */
#include "desktop/fallback_virtual_keys.h"

#include <cstddef>
#include <initializer_list>

namespace {

struct Run {
  uint8_t firstScanCode;
  std::initializer_list<uint16_t> virtualKeys;  // for consecutive scan codes
};

constexpr uint16_t kReturn = 13, kEscape = 27, kBackspace = 8, kTab = 9, kShift = 16,
                   kControl = 17, kAlt = 18, kSpace = 32;

const Run kRuns[] = {
    {0, {kReturn, kEscape}},
    {2, {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0'}},
    {12, {219, 221, kBackspace, kTab}},
    {16, {'Q', 'W', 'E', 'R', 'T', 'Z', 'U', 'I', 'O', 'P', 186, 187, kReturn, kControl}},
    {30, {'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', 192, 222, 220, kShift, 191}},
    {44, {'Y', 'X', 'C', 'V', 'B', 'N', 'M', 188, 190, 189, kShift, 106, kAlt, kSpace, 0}},
    {59, {112, 113, 114, 115, 116, 117, 118, 119, 120, 121}},  // F1-F10
    {69, {144, 145, 103, 104, 105, 109, 100, 101, 102, 107, 97, 98, 99, 96, 110}},
    {86, {226, 122, 123}},
    {156, {kReturn, kControl}},
    {181, {111}},
    {184, {kAlt}},
    {199, {36, 38, 33}},
    {203, {37}},
    {205, {39}},
    {207, {35, 40, 34, 45, 46}},
    {219, {91, 92, 93}},
};

std::array<uint16_t, 256> Build() {
  std::array<uint16_t, 256> table;
  table.fill(kNoVirtualKey);
  for (const Run& run : kRuns) {
    std::size_t code = run.firstScanCode;
    // For example, the run at 2 writes its ten digit keys to codes 2 through 11; if a later run
    // wrote the same code, it would win.
    for (uint16_t key : run.virtualKeys) table[code++] = key;
  }
  return table;
}

}  // namespace

const std::array<uint16_t, 256>& FallbackVirtualKeys() {
  // Because the table is a function-local static, it is built on the first call and shared after
  // that.
  static const std::array<uint16_t, 256> table = Build();
  return table;
}
