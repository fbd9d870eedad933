#include "net/download_files.h"

#include <atomic>
#include <new>
#include <string>

#include "core/replacing_file.h"
#include "core/system_files.h"

namespace {

// A download's file in core's file layer: written beside the old one, which
// it replaces only once complete.
struct CoreDownloadFile {
  ReplacingFile file;
  std::string name;
};

CoreDownloadFile* Core(DownloadFile* file) { return reinterpret_cast<CoreDownloadFile*>(file); }

// Core's file layer: the name as the engine's files see it, held without
// sharing while it is written.
class CoreDownloadFiles : public DownloadFiles {
 public:
  DownloadFile* Create(const char* name) override {
    auto* download = new (std::nothrow) CoreDownloadFile;
    if (!download || !download->file.Begin(name)) {
      delete download;
      return nullptr;
    }
    download->name = name;
    return reinterpret_cast<DownloadFile*>(download);
  }
  bool Write(DownloadFile* file, const void* bytes, uint32_t count) override {
    return Core(file)->file.Write(bytes, count);
  }
  bool Close(DownloadFile* file, bool written) override {
    CoreDownloadFile* download = Core(file);
    bool kept = false;
    if (written) {
      kept = download->file.Commit();
    } else {
      download->file.Abandon();
      ReportWriteOpen(download->name.c_str(), true, false);
    }
    delete download;
    return kept;
  }
  void Drop(DownloadFile* file) override {
    CoreDownloadFile* download = Core(file);
    download->file.Abandon();
    delete download;
  }
};

std::atomic<DownloadFiles*> installed{nullptr};

}  // namespace

DownloadFiles& ActiveDownloadFiles() {
  static CoreDownloadFiles* const core = new CoreDownloadFiles;
  DownloadFiles* files = installed.load();
  return files ? *files : *core;
}

void UseDownloadFiles(DownloadFiles* files) { installed.store(files); }
