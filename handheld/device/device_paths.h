#pragma once
// Device path names as the model takes them: where "." and ".." lead by
// the text alone, and where a name leads under the host folder that stands
// for the device's "/", its links followed as the device follows them.

#include <string>

// An absolute path with "." and ".." taken as written ("/.." is "/").
std::string NormalisedPath(const std::string& path);

// Whether the path's last part, past any '/' at its end, is "." or "..":
// the device never removes a folder by such a name.
bool EndsInDotPart(const std::string& path);

// Where the absolute device path leads under root (the host folder of the
// device's "/", "" for this machine's own "/"), links followed with root as
// "/": ".." never climbs above it, and a link's absolute target starts at
// it. followLast: a link named last is followed (opening, stat) or taken
// itself (removing, renaming, reading the link); a link named last with a
// '/' or "/." after it asks for a folder and is followed, or where it would
// be taken itself fails, errno ENOTDIR. reached: the device path
// of what the name leads to, no link in it but an unfollowed last part. A
// part that is not there, or is no folder while parts follow, ends the
// walk with the rest kept as written, so the host stops at the same part
// as the device does. False, errno ELOOP, after too many links.
bool WalkUnderRoot(const std::string& root, const std::string& path, bool followLast,
                   std::string* reached);
