#include "net/http_chunked_body.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/http_header_scanner.h"
#include "tests/support/http_responses.h"

namespace {

enum class End { kMore, kWhole, kBroken };

struct Decoded {
  std::string data;
  End end;
};

// The coded bytes in reads that end at each cut, then one of the rest.
Decoded Decode(std::string bytes, std::vector<size_t> cuts) {
  HttpChunkedBody body;
  Decoded decoded;
  cuts.push_back(bytes.size());
  size_t at = 0;
  for (const size_t cut : cuts) {
    auto* read = reinterpret_cast<uint8_t*>(bytes.data() + at);
    const uint32_t data = body.Decode(read, static_cast<uint32_t>(cut - at));
    decoded.data.append(reinterpret_cast<const char*>(read), data);
    at = cut;
  }
  decoded.end = body.Whole() ? End::kWhole : body.Broken() ? End::kBroken : End::kMore;
  return decoded;
}

std::vector<size_t> Every(size_t step, size_t size) {
  std::vector<size_t> cuts;
  for (size_t cut = step; cut < size; cut += step) cuts.push_back(cut);
  return cuts;
}

// The data of the chunks, and how the body stands after the bytes: whole at
// the last chunk and its trailer's end, whatever follows; broken at any
// byte out of shape; else waiting for more. The same in one read, a byte a
// read and split in two reads anywhere.
TEST(HttpChunkedBody, TakesTheChunksDataInReadsOfAnySize) {
  const std::string sizeLine = "5;" + std::string(HttpChunkedBody::kSizeLineLimit - 4, 'x');
  const std::string trailer = "0\r\n" + http_test::FillerLines(kHttpHeaderLimit - 2);
  const struct {
    std::string coded;
    std::string data;
    End end;
  } cases[] = {
      {"5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", "hello world", End::kWhole},
      {"5\nhello\n0\n\n", "hello", End::kWhole},
      {"A;name=\"v\";x\r\n0123456789\r\n0;last\r\nExpires: never\r\n\r\nafter the end",
       "0123456789", End::kWhole},
      {"00000000000000000000005\r\nhello\r\n0\r\n\r\n", "hello", End::kWhole},
      {"5 \t;e\r\nhello\r\n0 \r\n\r\n", "hello", End::kWhole},
      {"0\r\n\r\n", "", End::kWhole},
      {"0\r\n\r\r\n", "", End::kWhole},
      {"", "", End::kMore},
      {"5\r\nhello\r\n", "hello", End::kMore},
      // An empty size line is no last chunk, after a first chunk too: the
      // page was cut.
      {"5\r\nhello\r\n\r\n\r\n", "hello", End::kBroken},
      {"5\nhello\n\n\n", "hello", End::kBroken},
      // Nothing after the end is read: neither a chunk nor a line end.
      {"5\r\nhello\r\n0\r\n\r\n5\r\nworld\r\n", "hello", End::kWhole},
      {"0\r\n\r\nnext\r\nline", "", End::kWhole},
      {"0\n\nx\n", "", End::kWhole},
      {"5\r\nhel", "hel", End::kMore},
      {"0\r\nExpires: never\r\n", "", End::kMore},
      {"FFFFFFFFFFFFFFF\r\nabc", "abc", End::kMore},
      {"1000000000000000\r\n", "", End::kBroken},
      {"10000000000000005\r\nhello\r\n0\r\n\r\n", "", End::kBroken},
      {"x\r\n", "", End::kBroken},
      {"\r\n", "", End::kBroken},
      {" 5\r\nhello\r\n", "", End::kBroken},
      {"-5\r\nhello\r\n", "", End::kBroken},
      {"0x5\r\nhello\r\n", "", End::kBroken},
      {"5 5\r\nhello\r\n", "", End::kBroken},
      {"5\r\r\nhello\r\n", "", End::kBroken},
      {"5;a\rb\r\nhello\r\n", "", End::kBroken},
      {"5\r\nhelloX\r\n0\r\n\r\n", "hello", End::kBroken},
      {"5\r\nhello\rX", "hello", End::kBroken},
      {"3\r\nhello\r\n0\r\n\r\n", "hel", End::kBroken},
      {sizeLine + "\r\nhello\r\n0\r\n\r\n", "hello", End::kWhole},
      {sizeLine + "x\r\nhello\r\n0\r\n\r\n", "", End::kBroken},
      {trailer + "\r\n", "", End::kWhole},
      {trailer + "x\r\n\r\n", "", End::kBroken},
  };
  for (const auto& c : cases) {
    const std::string name = c.coded.substr(0, 40);
    std::vector<std::vector<size_t>> readings = {{}, Every(1, c.coded.size()),
                                                 Every(4095, c.coded.size())};
    if (c.coded.size() < 200) {
      for (size_t split = 0; split <= c.coded.size(); ++split) readings.push_back({split});
    }
    for (const auto& cuts : readings) {
      const Decoded d = Decode(c.coded, cuts);
      const std::string reads = std::to_string(cuts.size() + 1) + " reads, first " +
                                std::to_string(cuts.empty() ? c.coded.size() : cuts[0]);
      EXPECT_EQ(d.data, c.data) << name << ", " << reads;
      EXPECT_EQ(d.end, c.end) << name << ", " << reads;
    }
  }
}

}  // namespace
