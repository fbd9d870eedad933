#pragma once
// Scratch files of the image tests, in a folder of this process's own.

#include <cstdint>
#include <string>
#include <vector>

// The path of a scratch file of that name (the folder is made on first use).
std::string ScratchPath(const std::string& name);

// Writes the bytes as the whole file at path.
void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Writes bytes to the scratch file name; returns its path.
std::string WriteScratchFile(const std::string& name, const std::vector<uint8_t>& bytes);

// The whole file; empty when it cannot be read.
std::vector<uint8_t> ReadWholeFile(const std::string& path);
