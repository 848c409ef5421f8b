// SPDX-License-Identifier: MIT
// The digest of a long reading's rest: the library's own published values however the text
// arrives and with each inner loop this processor offers, texts of the same length told apart,
// and each start of a text begun anew.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "feed/tail_digest.h"

namespace {

using feed::DigestValue;
using feed::TailDigest;

// The test text of xxHash's own sanity check: the top byte of a 64-bit multiplicative sequence.
std::string SanityText(std::size_t size) {
  std::string text(size, '\0');
  std::uint64_t generator = 2654435761u;
  for (char& c : text) {
    c = static_cast<char>(generator >> 56);
    generator *= 11400714785074694797ull;
  }
  return text;
}

DigestValue DigestOf(const std::string& text, std::uint64_t seed,
                     const std::vector<std::size_t>& pieces = {}) {
  TailDigest digest(seed);
  std::size_t at = 0;
  for (std::size_t piece : pieces) {
    if (at + piece > text.size()) break;
    digest.Add(text.data() + at, piece);
    at += piece;
  }
  digest.Add(text.data() + at, text.size() - at);
  return digest.Value();
}

// XXH3's 128-bit values as xxHash's sanity check publishes them, {low, high}: an independent
// reference, written down by the library's authors and not computed here. The lengths take each
// of the library's ways: short texts, one stripe, whole 1 KiB blocks, an overlapping last stripe.
struct Published {
  std::size_t size;
  std::uint64_t seed;
  DigestValue value;
};
const Published kPublished[] = {
    {0, 2654435761u, {0x5444F7869C671AB0ull, 0x92220AE55E14AB50ull}},
    {1, 0, {0xC44BDFF4074EECDBull, 0xA6CD5E9392000F6Aull}},
    {222, 2654435761u, {0xAE995BB8AF917A8Dull, 0x91820016621E97F1ull}},
    {403, 11400714785074694797ull, {0x6259F6ECFD6443FDull, 0xBED311971E0BE8F2ull}},
    {2048, 0, {0xDD59E2C3A5F038E0ull, 0xF736557FD47073A5ull}},
    {2240, 2654435761u, {0xED385111126FBA6Full, 0x50A1FE17B338995Full}},
    {2367, 0, {0xCB37AEB9E5D361EDull, 0xE89C0F6FF369B427ull}},
    {2367, 2654435761u, {0x6F5360AE69C2F406ull, 0xD23AAE4B76C31ECBull}},
};

TEST(TailDigest, IsTheLibrarysPublishedValueWhateverThePieces) {
  std::mt19937_64 random(7);
  std::vector<std::vector<std::size_t>> cuts = {{},       {1},    {63, 1},   {64, 192},
                                                {255, 2}, {1023}, {1024, 1}, {1000, 40, 1000}};
  for (int i = 0; i < 4; ++i) {  // random cuts: pieces of 0 to 70 bytes and a few long ones
    std::vector<std::size_t> cut;
    for (std::size_t total = 0; total < 2367;) {
      cut.push_back(random() % 8 == 0 ? random() % 1500 : random() % 71);
      total += cut.back();
    }
    cuts.push_back(cut);
  }
  cuts.push_back(std::vector<std::size_t>(2367, 1));  // a byte at a time
  for (const Published& p : kPublished) {
    const std::string text = SanityText(p.size);
    for (const auto& cut : cuts) {
      SCOPED_TRACE(std::to_string(p.size) + " bytes, seed " + std::to_string(p.seed) + ", " +
                   std::to_string(cut.size()) + " first pieces");
      EXPECT_EQ(DigestOf(text, p.seed, cut), p.value);
    }
  }
}

// Texts of the same length that differ in one byte, wherever it stands (the first, inside the
// first and a middle block, the last), in two bytes swapped, or only in the seed.
TEST(TailDigest, TellsApartTextsOfTheSameLengthAndTheSeedMatters) {
  std::mt19937_64 random(3);
  std::string text(300000, '\0');
  for (char& c : text) c = static_cast<char>('0' + random() % 10);
  text[1000] = 'a';
  text[1001] = 'b';
  const std::uint64_t seed = 0x5eed;
  const DigestValue original = DigestOf(text, seed, {65536, 65536});
  std::vector<DigestValue> seen = {original};
  for (std::size_t at : {std::size_t{0}, std::size_t{17}, text.size() / 2, text.size() - 1}) {
    std::string changed = text;
    changed[at] = static_cast<char>(changed[at] ^ 1);
    seen.push_back(DigestOf(changed, seed, {65536, 65536}));
  }
  std::string swapped = text;
  std::swap(swapped[1000], swapped[1001]);
  seen.push_back(DigestOf(swapped, seed));
  seen.push_back(DigestOf(text, seed + 1));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    for (std::size_t j = i + 1; j < seen.size(); ++j) EXPECT_NE(seen[i], seen[j]) << i << ", " << j;
  }
}

TEST(TailDigest, EachStartBeginsANewTextWithTheSameSeed) {
  const std::string long_text = SanityText(5000);
  TailDigest digest(2654435761u);
  digest.Add(long_text.data(), long_text.size());
  digest.Start();
  const std::string text = SanityText(2240);
  digest.Add(text.data(), text.size());
  EXPECT_EQ(digest.Value(), kPublished[5].value);
  EXPECT_EQ(digest.Value(), kPublished[5].value) << "asking for the value changed it";
  // The programs' digests share one seed, drawn once.
  EXPECT_EQ(feed::ProcessDigestSeed(), feed::ProcessDigestSeed());
  TailDigest a, b;
  a.Start();
  b.Start();
  a.Add(long_text.data(), long_text.size());
  b.Add(long_text.data(), long_text.size());
  EXPECT_EQ(a.Value(), b.Value());
}

}  // namespace
