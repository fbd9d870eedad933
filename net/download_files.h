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
  // Removes the file of that name, if there is one.
  virtual void Delete(const char* name) = 0;
  // The file created anew for writing (held by nobody else); null when it
  // cannot be created.
  virtual DownloadFile* Create(const char* name) = 0;
  // True when all count bytes were written.
  virtual bool Write(DownloadFile* file, const void* bytes, uint32_t count) = 0;
  virtual void Close(DownloadFile* file) = 0;
};

// The file calls in use: the installed ones, else core's file layer.
DownloadFiles& ActiveDownloadFiles();
// Installs file calls (null: core's again). The caller keeps ownership.
void UseDownloadFiles(DownloadFiles* files);
