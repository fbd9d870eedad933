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

  // Starts the server and waits, as long as it runs, until it gives its
  // display; false when there is no Xvfb or it ended without one (Why()
  // says which).
  bool Start();
  // ":<number>" of the running server.
  const std::string& Display() const { return display_; }
  // Why the last Start failed.
  const std::string& Why() const { return why_; }
  void Stop();

 private:
  pid_t server_ = -1;
  std::string display_;
  std::string why_;
};
