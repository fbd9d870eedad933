#include "net/download_files.h"

#include <atomic>

#include "core/system_files.h"

namespace {

// Core's file layer: the name as the engine's files see it, created
// without sharing.
class CoreDownloadFiles : public DownloadFiles {
 public:
  void Delete(const char* name) override { DeleteFileByName(name); }
  DownloadFile* Create(const char* name) override {
    return reinterpret_cast<DownloadFile*>(CreateFileAnew(name));
  }
  bool Write(DownloadFile* file, const void* bytes, uint32_t count) override {
    return WriteToFile(reinterpret_cast<SystemFile*>(file), bytes, count) == count;
  }
  void Close(DownloadFile* file) override { CloseFile(reinterpret_cast<SystemFile*>(file)); }
};

std::atomic<DownloadFiles*> installed{nullptr};

}  // namespace

DownloadFiles& ActiveDownloadFiles() {
  static CoreDownloadFiles* const core = new CoreDownloadFiles;
  DownloadFiles* files = installed.load();
  return files ? *files : *core;
}

void UseDownloadFiles(DownloadFiles* files) { installed.store(files); }
