#pragma once
// What a piece of a test prints on standard error, for messages a program
// gives there (a few lines: the pipe holds them until they are read).

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

inline std::string StandardErrorOf(const std::function<void()>& act) {
  int ends[2];
  if (pipe(ends) != 0) return "<no pipe>";
  std::fflush(stderr);
  const int kept = dup(2);
  dup2(ends[1], 2);
  close(ends[1]);
  act();
  std::fflush(stderr);
  dup2(kept, 2);
  close(kept);
  std::string text;
  char chunk[512];
  for (ssize_t n; (n = read(ends[0], chunk, sizeof chunk)) > 0;) {
    text.append(chunk, static_cast<size_t>(n));
  }
  close(ends[0]);
  return text;
}
