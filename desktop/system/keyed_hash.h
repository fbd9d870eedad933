#pragma once
// HMAC-SHA-256: a keyed hash, one way, for identities the program may show
// without showing what they come from.

#include <array>
#include <cstdint>
#include <string>

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest Sha256(const std::string& message);
Sha256Digest HmacSha256(const std::string& key, const std::string& message);
