/*
 * Gives each test process its own scratch folder under the system temp directory, named with the
 * process id so that two test processes running at once never share files. ScratchPath creates the
 * folder on its first call and registers its removal at exit. The write and read helpers move
 * whole files as raw bytes.
 */
#include "tests/image/support/test_files.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::filesystem::path ScratchFolder() {
  return std::filesystem::temp_directory_path() / ("quorral-image-" + std::to_string(getpid()));
}

void RemoveScratchFolder() {
  std::error_code ignored;
  // The error_code overload makes a failed removal at exit pass silently instead of throwing.
  std::filesystem::remove_all(ScratchFolder(), ignored);
}

}  // namespace

std::string ScratchPath(const std::string& name) {
  // The function-local static runs its lambda once per process, so the folder is created and the
  // exit hook registered only on the first call.
  static const bool made = [] {
    std::filesystem::create_directories(ScratchFolder());
    return std::atexit(RemoveScratchFolder) == 0;
  }();
  (void)made;
  return (ScratchFolder() / name).string();
}

void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string WriteScratchFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = ScratchPath(name);
  WriteWholeFile(path, bytes);
  return path;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened leaves the stream failed, so the iterator range is empty and an
  // empty vector comes back.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
