/*
 * Matches greedily with one backtrack point. A '*' records where it stands in the pattern and
 * text. On a later mismatch the star takes one more text character and matching resumes from
 * there.
 */
#include "core/wildcard_match.h"

#include "core/ascii_case.h"

namespace {

bool CharacterMatches(char pattern, char text) {
  if (pattern == '?') return text != '.';
  return AsciiLower(pattern) == AsciiLower(text);
}

}  // namespace

int WildcardMatch(const char* pattern, const char* text) {
  const char* p = pattern;
  const char* t = text;
  const char* patternRestart = nullptr;
  const char* textRestart = nullptr;
  for (;;) {
    if (*t == '\0') {
      while (*p == '*') ++p;
      return *p == '\0' ? 1 : 0;
    }
    if (*p == '*') {
      while (*p == '*') ++p;
      if (*p == '\0') return 1;
      patternRestart = p;
      textRestart = t;
      continue;
    }
    if (*p != '\0' && CharacterMatches(*p, *t)) {
      ++p;
      ++t;
      continue;
    }
    if (!patternRestart) return 0;
    // Let the last '*' take one more character and try again from there.
    p = patternRestart;
    // For "*b" against "ab": 'b' fails on 'a', so the text restarts at "b", which matches.
    t = ++textRestart;
  }
}
