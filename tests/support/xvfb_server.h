#pragma once
// An X server of a test's own: a fresh Xvfb that picks a free display
// number itself, so tests can run side by side. Stopped when it goes.

#include <sys/types.h>

#include <string>

class XvfbServer {
 public:
  XvfbServer() = default;
  ~XvfbServer() { Stop(); }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // Starts the server; false when there is no Xvfb or it does not answer.
  bool Start();
  // ":<number>" of the running server.
  const std::string& Display() const { return display_; }
  void Stop();

 private:
  pid_t server_ = -1;
  std::string display_;
};
