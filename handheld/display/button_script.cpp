/*
 * Loads a script file, parses it into (frame, word) steps in rising frame order, and as a frame
 * sink sets the model's buttons at each frame shown to the word held at the frame that comes next.
 * Parse holds frame 0's word at once.
 */
#include "handheld/display/button_script.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "handheld/device/device_model.h"

bool ButtonScript::Load(const std::string& path, std::string* error) {
  // A folder opens as well; it fails when read.
  std::FILE* in = std::fopen(path.c_str(), "rb");
  std::string text;
  bool read = false;
  if (in) {
    char block[4096];
    size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0) text.append(block, n);
    // Checked only once the loop ends; a folder fails here on its first read.
    read = std::ferror(in) == 0;
    std::fclose(in);
  }
  if (!read) {
    *error = "cannot read " + path;
    return false;
  }
  return Parse(text, error);
}

bool ButtonScript::Parse(const std::string& text, std::string* error) {
  steps_.clear();
  std::istringstream lines(text);
  std::string line;
  for (int32_t number = 1; std::getline(lines, line); ++number) {
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    std::string frameText;
    std::string wordText;
    if (!(fields >> frameText)) continue;  // blank or comment
    std::string rest;
    char* end = nullptr;
    // Reset so that an overflow in strtoll (ERANGE) is seen.
    errno = 0;
    const long long frame = std::strtoll(frameText.c_str(), &end, 10);
    // Rejects "12x", a negative frame, a missing word and a third field.
    bool good = *end == '\0' && errno == 0 && frame >= 0 && (fields >> wordText) && !(fields >> rest);
    unsigned long long word = 0;
    if (good) {
      word = std::strtoull(wordText.c_str(), &end, 0);
      // strtoull accepts "-1" and negates it to the largest value, so a leading '-' is refused by
      // hand.
      good = *end == '\0' && errno == 0 && word <= 0xFFFFFFFFull && wordText[0] != '-';
    }
    // Equal frames fail too, so a frame cannot hold two words.
    if (good && !steps_.empty() && frame <= steps_.back().first) good = false;
    if (!good) {
      *error = "line " + std::to_string(number) + ": not <frame> <button word> in rising frame order";
      steps_.clear();
      return false;
    }
    steps_.emplace_back(static_cast<int64_t>(frame), static_cast<uint32_t>(word));
  }
  // Zero when the script is empty or starts after frame 0.
  model_.SetButtons(WordAt(0));
  shown_ = 0;
  return true;
}

uint32_t ButtonScript::WordAt(int64_t frame) const {
  uint32_t word = 0;
  for (const auto& [from, held] : steps_) {
    // Example: with steps (0, 0) and (10, 0x2000), frame 9 gives 0 and frame 10 gives 0x2000.
    if (from > frame) break;
    word = held;
  }
  return word;
}

// Pre-increment: the first frame shown sets frame 1's word.
void ButtonScript::ShowFrame(const uint16_t*) { model_.SetButtons(WordAt(++shown_)); }
