#pragma once
// Device path names as the model takes them, by their text alone: where
// "." and ".." lead, and how far below the device's "/" a folder lies.

#include <cstddef>
#include <string>

// An absolute path with "." and ".." taken as written ("/.." is "/").
std::string NormalisedPath(const std::string& path);

// path with each ".." that would climb above the device's "/" made ".", as
// the device's own "/.." is "/"; depth: how many folders below "/" a
// relative path starts (0 for an absolute one). The rest is left for the
// file system to resolve, so a ".." after a folder that is not there fails
// as it does on the device.
std::string ClampedAtDeviceRoot(const std::string& path, size_t depth);

// How many folders below "/" an absolute path lies.
size_t DepthBelowDeviceRoot(const std::string& path);
