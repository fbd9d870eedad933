#pragma once
// Runs a part of a test in a forked child, a process of its own whose
// memory nothing else touches, and hands back the line it wrote.

#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace handheld_scene3d_test {

// The line body returned in the child, or what became of the child.
template <typename Body>
std::string LineFromChild(Body body) {
  int ends[2];
  if (pipe(ends) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    const std::string line = body();
    if (write(ends[1], line.data(), line.size()) < 0) _exit(1);
    _exit(0);
  }
  close(ends[1]);
  std::string line;
  char buffer[256];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) line.append(buffer, static_cast<size_t>(n));
  close(ends[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return "no child";
  if (!WIFEXITED(status)) return "the child ended by signal " + std::to_string(WTERMSIG(status));
  return line;
}

}  // namespace handheld_scene3d_test
