#include "handheld/device/device_paths.h"

#include <vector>

namespace {

// The parts of a path between its '/'s, empty ones included.
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('/', start);
    parts.push_back(path.substr(start, slash == std::string::npos ? slash : slash - start));
    if (slash == std::string::npos) return parts;
    start = slash + 1;
  }
}

bool IsFolderName(const std::string& part) { return !part.empty() && part != "." && part != ".."; }

}  // namespace

std::string NormalisedPath(const std::string& path) {
  std::vector<std::string> kept;
  for (const std::string& part : Components(path)) {
    if (part == ".." && !kept.empty()) kept.pop_back();
    if (IsFolderName(part)) kept.push_back(part);
  }
  std::string out;
  for (const std::string& part : kept) out += "/" + part;
  return out.empty() ? "/" : out;
}

std::string ClampedAtDeviceRoot(const std::string& path, size_t depth) {
  const std::vector<std::string> parts = Components(path);
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (i > 0) out += '/';
    if (part == ".." && depth == 0) {
      out += '.';
      continue;
    }
    if (part == "..") --depth;
    if (IsFolderName(part)) ++depth;
    out += part;
  }
  return out;
}

size_t DepthBelowDeviceRoot(const std::string& path) {
  size_t depth = 0;
  for (const std::string& part : Components(NormalisedPath(path))) depth += part.empty() ? 0 : 1;
  return depth;
}
