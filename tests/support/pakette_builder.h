#pragma once
// Builds media archives for tests and the fuzz seeds with the project's own
// encoder.

#include <cstdint>
#include <string>
#include <vector>

#include "core/pakette_codec.h"

class PaketteBuilder {
 public:
  // negativeOffsets: every offset counts back from the end of the file.
  explicit PaketteBuilder(bool negativeOffsets = false) : negative_(negativeOffsets) {}

  // A member encoded from its raw bytes.
  PaketteBuilder& AddFile(const std::string& name, const std::string& content) {
    PaketteCodec codec;
    codec.Encode(reinterpret_cast<const uint8_t*>(content.data()),
                 static_cast<int32_t>(content.size()));
    return AddStored(name, std::string(reinterpret_cast<const char*>(codec.output),
                                       static_cast<size_t>(codec.outputLength)));
  }

  // A member of given stored bytes (size field and stream).
  PaketteBuilder& AddStored(const std::string& name, const std::string& stored) {
    members_.push_back({name, stored, 0, 0, false});
    return *this;
  }

  // A directory entry with made-up offset and size, and no data.
  PaketteBuilder& AddEntry(const std::string& name, int32_t dataOffset, int32_t storedSize) {
    members_.push_back({name, "", dataOffset, storedSize, true});
    return *this;
  }

  // The archive after prefix (bytes that come before it in the file).
  std::string Build(const std::string& prefix = "") const {
    std::string data = prefix;
    std::vector<int64_t> offsets;
    for (const Member& m : members_) {
      offsets.push_back(static_cast<int64_t>(data.size()));
      data += m.stored;
    }
    size_t directorySize = 1;
    for (const Member& m : members_) directorySize += 9 + m.name.size();
    const int64_t total = static_cast<int64_t>(data.size() + directorySize + 7);
    const int64_t base = negative_ ? total : 0;
    const int64_t dirOffset = static_cast<int64_t>(data.size()) - base;
    for (size_t i = 0; i < members_.size(); ++i) {
      const Member& m = members_[i];
      data += static_cast<char>(m.name.size());
      data += m.name;
      AppendInt32(data, m.raw ? m.dataOffset : static_cast<int32_t>(offsets[i] - base));
      AppendInt32(data, m.raw ? m.storedSize : static_cast<int32_t>(m.stored.size()));
    }
    data += '\0';
    data += "pkX";
    AppendInt32(data, static_cast<int32_t>(dirOffset));
    return data;
  }

  static void AppendInt32(std::string& bytes, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
  }

 private:
  struct Member {
    std::string name;
    std::string stored;
    int32_t dataOffset;
    int32_t storedSize;
    bool raw;
  };
  bool negative_;
  std::vector<Member> members_;
};
