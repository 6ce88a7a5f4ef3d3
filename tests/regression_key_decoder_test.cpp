// Inputs the key decoder's fuzzer found, kept as a table. Each is decoded
// whole and byte by byte, as a slow link delivers it; the keys must be the
// same (a run of broken bytes may cost a different number of refusals).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_decoder.h"

namespace {

using KeyDecoder::Key;

std::vector<Key> Drain(KeyDecoder::Decoder& d, bool timedOut, std::vector<Key> keys) {
  for (Key k = d.Next(timedOut); k.kind != Key::Kind::None && k.kind != Key::Kind::Pending; k = d.Next(timedOut)) {
    if (k.kind == Key::Kind::Refused && !keys.empty() && keys.back().kind == Key::Kind::Refused) continue;
    keys.push_back(k);
  }
  return keys;
}

std::vector<Key> Whole(const std::string& bytes) {
  KeyDecoder::Decoder d;
  d.Feed(bytes);
  return Drain(d, true, Drain(d, false, {}));
}

std::vector<Key> ByteByByte(const std::string& bytes) {
  KeyDecoder::Decoder d;
  std::vector<Key> keys;
  for (char b : bytes) {
    d.Feed(std::string(1, b));
    keys = Drain(d, false, keys);
  }
  return Drain(d, true, keys);
}

std::string Describe(const std::vector<Key>& keys) {
  std::string out;
  for (const Key& k : keys) out += " " + std::to_string(static_cast<int>(k.kind)) + ":" + std::to_string(k.code);
  return out;
}

struct Found {
  const char* name;
  std::string bytes;
};
void PrintTo(const Found& f, std::ostream* out) { *out << f.name; }

class FoundByFuzzing : public ::testing::TestWithParam<Found> {};

TEST_P(FoundByFuzzing, ReadsTheSameWholeAndSplit) {
  const std::string& bytes = GetParam().bytes;
  const std::vector<Key> whole = Whole(bytes), split = ByteByByte(bytes);
  EXPECT_EQ(whole, split) << "whole:" << Describe(whole) << "\nsplit:" << Describe(split);
}

// A CSI or SS3 sequence past the decoder's longest (64 bytes) is dropped
// when its bytes come one by one, but decoded (as Up, as Left) when they
// come together;
// and after an intermediate a parameter byte breaks a whole sequence off,
// while the skipping of a split one goes on through it.
INSTANTIATE_TEST_SUITE_P(
    KeyDecoder, FoundByFuzzing,
    ::testing::Values(Found{"LongCsiWithALetterFinal", "\x1b[" + std::string(70, '1') + "A"},
                      Found{"LongCsiBrokenAfterAnIntermediate", "\x1b[" + std::string(63, ';') + ".>x"},
                      Found{"LongSs3WithALetterFinal", "\x1bO" + std::string(70, '3') + "D"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
