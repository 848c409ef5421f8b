// SPDX-License-Identifier: MIT
#include "platform/written_last.h"

#include <gtest/gtest.h>

namespace {

using platform::LiveFile;
using platform::WriteTime;
using platform::WrittenLast;

constexpr std::uint64_t kTwoDaysAgo = 133'000'000'000'000'000;
constexpr std::uint64_t kNow = kTwoDaysAgo + 2ull * 24 * 3600 * 10'000'000;

TEST(WrittenLastTest, TheFileWrittenLastIsTheLiveOne) {
  struct Case {
    const char* what;
    WriteTime folders_own, store_copy;
    LiveFile live;
  };
  const Case cases[] = {
      {"only the folder's own", kNow, std::nullopt, LiveFile::FoldersOwn},
      {"only the copy", std::nullopt, kNow, LiveFile::StoreCopy},
      {"neither", std::nullopt, std::nullopt, LiveFile::FoldersOwn},
      {"a copy left two days ago", kNow, kTwoDaysAgo, LiveFile::FoldersOwn},
      {"a copy written now over an old folder's file", kTwoDaysAgo, kNow, LiveFile::StoreCopy},
      {"the copy newer by the clock's least step", kNow, kNow + 1, LiveFile::StoreCopy},
      {"the copy older by the clock's least step", kNow + 1, kNow, LiveFile::FoldersOwn},
      {"equal times", kNow, kNow, LiveFile::FoldersOwn},
      {"equal times of zero (a file system that keeps none)", 0, 0, LiveFile::FoldersOwn},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrittenLast(c.folders_own, c.store_copy), c.live) << c.what;
  }
}

}  // namespace
