// SPDX-License-Identifier: MIT
// The loop host's file: opened so that the radio program can go on writing, read in blocks.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/failure.h"
#include "feed/poll_loop.h"
#include "platform/win/scoped_win.h"
#include "platform/win/window/win_form.h"
#include "platform/win/loop/win_loop_host.h"
#include "platform_test_support.h"

namespace {

using platform::win::ScopedHandle;
using platform::win::WinForm;
using platform::win::WinLoopHost;

// One name in two forms: the host takes the narrow one, the tests' own Windows calls the wide one.
// They have to stay the same, or the host would look for another file.
constexpr const char* kName = "ft1000file";
constexpr const wchar_t* kWideName = L"ft1000file";

// Each test works in a scratch directory of its own, as the current directory.
class FileHost : public testing::Test {
 protected:
  FileHost()
      : form_(platform_test::TestLayout(), events_, GetModuleHandleW(nullptr), 96), host_(form_) {}

  void SetUp() override {
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    previous_ = previous;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps test programs running side by side apart, the counter the tests within
    // one. GetTempPathW ends its path with a backslash, so none is added here.
    scratch_ = std::wstring(temp) + L"platform-file-" + std::to_wstring(GetCurrentProcessId()) +
               L"-" + std::to_wstring(++counter_);
    ASSERT_TRUE(CreateDirectoryW(scratch_.c_str(), nullptr));
    ASSERT_TRUE(SetCurrentDirectoryW(scratch_.c_str()));
  }

  void TearDown() override {
    // The order matters: the host's file is closed so that its deletion takes effect at once, and
    // the scratch directory is left before it is removed, since Windows does not remove a
    // process's current directory.
    host_.CloseAllFiles();
    SetCurrentDirectoryW(previous_.c_str());
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((scratch_ + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring path = scratch_ + L"\\" + found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
          DeleteFileW(path.c_str());
        } else if (found.cFileName[0] != L'.') {
          // The leading dot passes over the "." and ".." entries. Only one level is cleared, so a
          // directory made by a test has to be empty to go.
          RemoveDirectoryW(path.c_str());
        }
      } while (FindNextFileW(search, &found));
      // An open search holds the directory, so it has to end before the directory can be removed.
      FindClose(search);
    }
    RemoveDirectoryW(scratch_.c_str());
  }

  static void Write(const wchar_t* name, const std::string& bytes) {
    HANDLE file = CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A failed ASSERT leaves only this helper; the test that called it goes on.
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(file);
  }

  // Reads on in blocks as the loop does, until a read hands out nothing.
  std::string ReadAll(std::size_t block = feed::kReadBlockSize) {
    std::string text;
    std::vector<char> buffer(block);
    // A count of 0 ends the loop. A read may fill less than the block, so only the counted bytes
    // are appended.
    while (const std::size_t count = host_.ReadBlock(buffer.data(), block)) {
      EXPECT_LE(count, block);
      text.append(buffer.data(), count);
    }
    return text;
  }

  char ReadOne() { return ReadOneFrom(host_); }
  // Takes the host as a parameter so that a test can read from a second host besides the
  // fixture's.
  static char ReadOneFrom(WinLoopHost& host) {
    char c = '\0';
    EXPECT_EQ(host.ReadBlock(&c, 1), 1u);
    return c;
  }

  std::string ReadFreshly() {
    // Needs a host with no file open, as a second open throws; the file is closed again before the
    // text is returned.
    host_.OpenForReading(kName);
    std::string text = ReadAll();
    host_.CloseFile();
    return text;
  }

  std::string OpenFailure() {
    try {
      host_.OpenForReading(kName);
    } catch (const platform::Failure& failure) {
      return failure.what();
    }
    // An empty answer means that the open succeeded, and the file is then still open in host_.
    return "";
  }

  // Static because gtest builds a new fixture for each test; a plain member would start at 0 again
  // every time.
  static inline int counter_ = 0;
  std::wstring previous_;
  std::wstring scratch_;
  // Declaration order matters: form_ is built from events_ and host_ from form_, and they are
  // destroyed in reverse.
  platform_test::RecordingEvents events_;
  WinForm form_;
  WinLoopHost host_;
};

// Bytes that differ from block to block, so that a block read twice or skipped shows.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    // The product alone repeats every 256 bytes, so the shifted terms mix in the higher bits of
    // the position. Byte 1 is 31; byte 257 has the same low byte, 7967 mod 256 = 31, but 257 >> 8
    // = 1 turns it into 30.
    bytes[i] = static_cast<char>((i * 31) ^ (i >> 8) ^ (i >> 16) ^ (i >> 13));
  }
  return bytes;
}

TEST_F(FileHost, ReturnsEveryByteInOrderAcrossBlocks) {
  const std::size_t block = feed::kReadBlockSize;
  // An empty file, a single byte, a file that ends exactly with its block, and one whose last
  // block holds only 7 bytes.
  const std::size_t sizes[] = {0, 1, block, 3 * block + 7};
  for (std::size_t size : sizes) {
    SCOPED_TRACE("size " + std::to_string(size));
    const std::string bytes = Pattern(size);
    Write(kWideName, bytes);
    const std::string read = ReadFreshly();
    ASSERT_EQ(read.size(), bytes.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print both contents.
    EXPECT_TRUE(read == bytes);
  }
}

// A block smaller than the file, or than what the system would hand out at once, is filled and
// the next read goes on behind it.
TEST_F(FileHost, EachReadHandsOutAtMostItsBlockAndTheNextGoesOnBehindIt) {
  const std::string bytes = Pattern(5000);
  Write(kWideName, bytes);
  host_.OpenForReading(kName);
  char first[3] = {};
  ASSERT_EQ(host_.ReadBlock(first, 3), 3u);
  EXPECT_EQ(std::string(first, 3), bytes.substr(0, 3));
  // 4997 bytes remain, which is no multiple of 1000, so the blocks also have to end with a short
  // one.
  const std::string rest = ReadAll(1000);
  host_.CloseFile();
  EXPECT_TRUE(rest == bytes.substr(3)) << "read " << rest.size() << " bytes after the first 3";
}

TEST_F(FileHost, AtTheEndEveryReadHandsOutNothing) {
  Write(kWideName, "7");
  host_.OpenForReading(kName);
  char buffer[16] = {};
  EXPECT_EQ(host_.ReadBlock(buffer, sizeof buffer), 1u);
  EXPECT_EQ(buffer[0], '7');
  EXPECT_EQ(host_.ReadBlock(buffer, sizeof buffer), 0u);
  // Asked twice, since the end of the file has to be a lasting answer and not an error on the
  // second read.
  EXPECT_EQ(host_.ReadBlock(buffer, sizeof buffer), 0u);
}

TEST_F(FileHost, AnAbsentFileOrADirectoryOfThatNameCannotBeOpened) {
  std::string message = OpenFailure();
  EXPECT_NE(message.find("ft1000file"), std::string::npos) << message;
  EXPECT_GT(message.size(), message.find(": ") + 2) << "no system text: " << message;

  ASSERT_TRUE(CreateDirectoryW(kWideName, nullptr));
  message = OpenFailure();
  EXPECT_NE(message, "") << "a directory was opened as the file";
  char c = '\0';
  // A failed open leaves the host without a file, so reading throws instead of reporting an end
  // with 0.
  EXPECT_THROW(host_.ReadBlock(&c, 1), platform::Failure);
}

TEST_F(FileHost, AFileHeldWithoutSharingFailsUntilReleased) {
  Write(kWideName, "14250000");
  // Share mode 0 makes Windows refuse every other open for reading or writing until this handle is
  // closed.
  HANDLE exclusive = CreateFileW(kWideName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
  EXPECT_NE(OpenFailure(), "");
  CloseHandle(exclusive);
  // The same host opens the file now, so its earlier failure left nothing behind that blocks a new
  // try.
  EXPECT_EQ(ReadFreshly(), "14250000");
}

// The radio program keeps the file open with ordinary sharing and rewrites it in place.
TEST_F(FileHost, AWriterCanRewriteAndTruncateWhileWeHoldIt) {
  Write(kWideName, "14250000 and more text");
  HANDLE writer = CreateFileW(kWideName, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE) << "held by the writer first";
  // Windows checks sharing both ways: the writer has to allow reading, and the host has to allow
  // the writing that is already going on.
  host_.OpenForReading(kName);
  EXPECT_EQ(ReadOne(), '1');
  host_.CloseFile();
  CloseHandle(writer);

  host_.OpenForReading(kName);
  writer = CreateFileW(kWideName, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE) << "truncated while we hold it";
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(writer, "7074", 4, &written, nullptr));
  CloseHandle(writer);
  // Nothing was read before the truncation, so the position is still 0 and the new text is read
  // from its first byte.
  EXPECT_EQ(ReadAll(), "7074");
  host_.CloseFile();
}

// A writer that moves the old file aside, puts a new one in its place, or deletes it. (Renaming
// a new file straight over a name that has an open handle is refused by Windows, and by Wine,
// whatever the handle shares; the loop holds the file only for the length of one reading.)
TEST_F(FileHost, AWriterCanMoveOrDeleteTheFileWhileWeHoldIt) {
  Write(kWideName, "14250000");
  Write(L"ft1000file.new", "21074000");
  host_.OpenForReading(kName);
  // Renaming or deleting an open file works only if its holder shares delete access, which is what
  // this asks of the host.
  ASSERT_TRUE(MoveFileExW(kWideName, L"ft1000file.old", MOVEFILE_REPLACE_EXISTING))
      << "moved aside while we hold it, error " << GetLastError();
  // The name is free by now, so no open file is being replaced.
  ASSERT_TRUE(MoveFileExW(L"ft1000file.new", kWideName, MOVEFILE_REPLACE_EXISTING))
      << "error " << GetLastError();
  EXPECT_EQ(ReadAll(), "14250000") << "our handle follows the file it opened";
  host_.CloseFile();
  EXPECT_EQ(ReadFreshly(), "21074000");

  host_.OpenForReading(kName);
  EXPECT_TRUE(DeleteFileW(kWideName)) << "deleted while we hold it, error " << GetLastError();
  // Deletion only marks a file that is still open; the name may linger until the last handle
  // closes, so the host lets go before the next open is tried.
  host_.CloseAllFiles();
  EXPECT_NE(OpenFailure(), "");
}

// Once we let go, the writer may hold the file alone: after a close, and when the host goes.
TEST_F(FileHost, ClosingOrEndingTheHostLetsGoOfTheFile) {
  Write(kWideName, "14250000");
  // Asks for the file with share mode 0, which fails while anyone else has it open for reading,
  // and closes it at once so that the probe itself holds nothing.
  const auto held_alone = [] {
    HANDLE alone = CreateFileW(kWideName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (alone == INVALID_HANDLE_VALUE) return false;
    CloseHandle(alone);
    return true;
  };
  host_.OpenForReading(kName);
  ASSERT_FALSE(held_alone()) << "the file was not held at all";
  host_.CloseFile();
  EXPECT_TRUE(held_alone()) << "a closed file is still held";
  {
    WinForm form(platform_test::TestLayout(), events_, GetModuleHandleW(nullptr), 96);
    WinLoopHost host(form);
    host.OpenForReading(kName);
    // Neither close method is called on this host: its destructor alone has to let go of the file.
    EXPECT_EQ(ReadOneFrom(host), '1');
  }
  EXPECT_TRUE(held_alone()) << "the file outlived its host";
}

TEST(ScopedHandle, ClosesOnceWhereverItWasMovedAndNeverAnEmptyValue) {
  HANDLE first = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE second = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // GetHandleInformation fails for a closed handle. Windows may give a closed value out again, so
  // the test creates no handle between its checks.
  const auto open = [](HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
  };
  // Optional so that the last owner outlives the block and can be ended on its own by reset.
  std::optional<ScopedHandle> last;
  {
    ScopedHandle owner(second);
    {
      ScopedHandle taken(first);
      owner = std::move(taken);
      EXPECT_FALSE(open(second)) << "the handle it held before was kept";
      EXPECT_FALSE(taken);
    }
    EXPECT_TRUE(open(first)) << "closed by the owner it was moved from";
    last.emplace(std::move(owner));
  }
  EXPECT_TRUE(open(first)) << "closed by the owner it was moved from";
  last.reset();
  EXPECT_FALSE(open(first)) << "the handle outlived its last owner";
  // Windows calls report failure with either value, CreateFileW with INVALID_HANDLE_VALUE and
  // CreateEventW with null, so both have to count as empty.
  EXPECT_FALSE(ScopedHandle(INVALID_HANDLE_VALUE));
  EXPECT_FALSE(ScopedHandle(nullptr));
}

TEST_F(FileHost, ClosingWhatIsNotOpenIsHarmless) {
  host_.CloseAllFiles();
  host_.CloseAllFiles();
  host_.CloseFile();
  Write(kWideName, "1");
  host_.OpenForReading(kName);
  // Refused even for the same name; the first file stays open until it is closed below.
  EXPECT_THROW(host_.OpenForReading(kName), platform::Failure) << "only one file at a time";
  host_.CloseAllFiles();
  host_.CloseAllFiles();
  char c = '\0';
  EXPECT_THROW(host_.ReadBlock(&c, 1), platform::Failure);
  EXPECT_EQ(ReadFreshly(), "1");
}

}  // namespace
