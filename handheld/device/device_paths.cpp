#include "handheld/device/device_paths.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

// As the host kernel: a name through more links than this fails (ELOOP).
constexpr int kMostLinks = 40;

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

// Parts still to walk, the next one last.
void PushParts(const std::string& path, std::vector<std::string>* pending) {
  std::vector<std::string> parts = Components(path);
  pending->insert(pending->end(), parts.rbegin(), parts.rend());
}

// Whether only "" and "." are left: a trailing "/" or "/." asks for a folder.
bool NothingNamedAfter(const std::vector<std::string>& pending) {
  return std::all_of(pending.begin(), pending.end(),
                     [](const std::string& part) { return part.empty() || part == "."; });
}

bool ReadLinkText(const std::string& hostPath, std::string* text) {
  char target[PATH_MAX];
  const ssize_t n = readlink(hostPath.c_str(), target, sizeof target);
  if (n < 0) return false;
  if (static_cast<size_t>(n) >= sizeof target) {
    errno = ENAMETOOLONG;
    return false;
  }
  text->assign(target, static_cast<size_t>(n));
  return true;
}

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

bool EndsInDotPart(const std::string& path) {
  const size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return false;
  const size_t slash = path.rfind('/', end);
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::string last = path.substr(start, end + 1 - start);
  return last == "." || last == "..";
}

bool WalkUnderRoot(const std::string& root, const std::string& path, bool followLast,
                   std::string* reached) {
  std::vector<std::string> pending;
  PushParts(path, &pending);
  std::string at;  // the device path walked so far, "" for "/"
  int links = 0;
  while (!pending.empty()) {
    std::string part = std::move(pending.back());
    pending.pop_back();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      at.erase(std::min(at.size(), at.rfind('/')));
      continue;
    }
    const std::string next = at + "/" + part;
    struct stat info;
    if (lstat((root + next).c_str(), &info) != 0 ||
        (!pending.empty() && !S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode))) {
      at = next;
      for (auto rest = pending.rbegin(); rest != pending.rend(); ++rest) at += "/" + *rest;
      break;
    }
    if (!S_ISLNK(info.st_mode) || (!followLast && pending.empty())) {
      at = next;
      continue;
    }
    // A '/' after a link asks for the folder it leads to: the calls that
    // take a link itself refuse it, as the device's removing and renaming do.
    if (!followLast && NothingNamedAfter(pending)) {
      errno = ENOTDIR;
      return false;
    }
    std::string target;
    if (++links > kMostLinks) {
      errno = ELOOP;
      return false;
    }
    if (!ReadLinkText(root + next, &target)) return false;
    if (!target.empty() && target[0] == '/') at.clear();
    PushParts(target, &pending);
  }
  *reached = at.empty() ? "/" : at;
  return true;
}
