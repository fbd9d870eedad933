/*
 * Splits a command line into words. The first word follows a simple rule where quotes enclose and
 * backslashes stay as they are; the rest follow the argument rule of backslashes and quotes.
 * Spaces, tabs, newlines and returns separate words outside quotes, and null or blank input gives
 * no words.
 */
#include "desktop/system/command_line_words.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

const char* SkipBlanks(const char* p) {
  while (*p && IsBlank(*p)) ++p;
  return p;
}

const char* ReadProgramName(const char* p, std::string& word) {
  if (*p == '"') {
    for (++p; *p && *p != '"'; ++p) word += *p;
    // An unclosed quote takes the name to the end of the line.
    return *p ? p + 1 : p;
  }
  for (; *p && !IsBlank(*p); ++p) word += *p;
  return p;
}

const char* ReadArgument(const char* p, std::string& word) {
  bool quoted = false;
  while (*p && (quoted || !IsBlank(*p))) {
    if (*p == '\\') {
      size_t slashes = 0;
      while (*p == '\\') {
        ++slashes;
        ++p;
      }
      // Backslashes before a quote halve. Four backslashes and a quote give two backslashes and
      // toggle quoting; three give one backslash and a literal quote.
      if (*p == '"') {
        word.append(slashes / 2, '\\');
        if (slashes % 2 == 1) {
          word += '"';
          ++p;
        }
      } else {
        word.append(slashes, '\\');
      }
      continue;
    }
    if (*p == '"') {
      // Inside quotes, a doubled quote gives one literal quote and quoting stays on.
      if (quoted && p[1] == '"') {
        word += '"';
        p += 2;
        continue;
      }
      quoted = !quoted;
      ++p;
      continue;
    }
    word += *p++;
  }
  return p;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const char* commandLine) {
  std::vector<std::string> words;
  const char* p = SkipBlanks(commandLine ? commandLine : "");
  if (!*p) return words;
  words.emplace_back();
  p = ReadProgramName(p, words.back());
  for (p = SkipBlanks(p); *p; p = SkipBlanks(p)) {
    words.emplace_back();
    p = ReadArgument(p, words.back());
  }
  return words;
}
