#pragma once
// The file side of HTTPGETFILE: the few file calls a download makes, so
// each program can give it its own. The default goes through core's file
// layer; a program with other file rules installs its own at start-up.

#include <cstdint>

// An open download file, as the implementation defines it.
struct DownloadFile;

class DownloadFiles {
 public:
  virtual ~DownloadFiles() = default;
  // The file of that name, to be written anew (held by nobody else); the
  // old file stays as it was until Close puts the new one in its place.
  // Null when it cannot be had.
  virtual DownloadFile* Create(const char* name) = 0;
  // True when all count bytes were written.
  virtual bool Write(DownloadFile* file, const void* bytes, uint32_t count) = 0;
  // Closes the file. When every write was taken (written), what was written
  // replaces the old file, and the answer is whether it was stored whole.
  // Otherwise, and when it was not, the old file stays, nothing of the new
  // one is left, the program says so as it says a write that cannot open,
  // and the answer is false.
  virtual bool Close(DownloadFile* file, bool written) = 0;
  // Closes the file of a download whose answer was not whole: the old file
  // stays as it was, nothing of the new one is left, nothing is said.
  virtual void Drop(DownloadFile* file) = 0;
};

// The file calls in use: the installed ones, else core's file layer.
DownloadFiles& ActiveDownloadFiles();
// Installs file calls (null: core's again). The caller keeps ownership.
void UseDownloadFiles(DownloadFiles* files);
