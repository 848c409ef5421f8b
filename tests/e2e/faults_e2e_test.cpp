// SPDX-License-Identifier: MIT
// The frequency file misbehaving under the running programs: rewritten as fast as a writer can,
// deleted, locked, turned into a directory, or filled with things that are no reading at all.
// Whatever happens, the programs keep answering their window and resume with the next reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e_station.h"
#include "ostrel/ostrel_layout.h"
#include "vantic/vantic_layout.h"

namespace e2e {
namespace {

// How long the window took to answer WM_GETTEXT; nothing when it did not within 15 s.
std::optional<std::chrono::milliseconds> ResponseTime(HWND window) {
  const auto took = drive::AnswerTime(window, 15s);
  if (!took) return std::nullopt;
  return std::chrono::duration_cast<std::chrono::milliseconds>(*took);
}

class FaultTest : public StationTest {
 protected:
  void StartVanticStation() {
    StartStandin();
    standin->Set(L"band", short{6});
    vantic = StartVantic();
    ASSERT_TRUE(vantic->WaitForText(vantic::kBandBox, "6"));
  }

  // The latest push in the journal, or "".
  std::string LastPush() {
    std::vector<std::string> journal = standin->Journal();
    auto last = std::find_if(journal.rbegin(), journal.rend(), drive::IsPush);
    return last == journal.rend() ? "" : *last;
  }

  // The program is alive, shows no failure report and answers its window within the limit.
  void ExpectAlive(Program& program, const std::string& name, const std::string& when) {
    EXPECT_TRUE(program.Running()) << name << " ended " << when;
    EXPECT_FALSE(program.WaitForMessageBox(0ms).has_value())
        << name << " reported a failure " << when;
    EXPECT_TRUE(ResponseTime(program.window()).has_value())
        << name << " did not answer WM_GETTEXT within 15 s " << when;
  }

  std::unique_ptr<Program> vantic;
};

// One rewrite of ft1000file; answers how often a rename was refused first. Throws when the text
// could not be got in.
using Writer = std::function<int(const ScratchDir&, const std::string&)>;

struct StormCase {
  const char* how;
  Writer write;
  const char* last_reading;
  const char* last_push;
  const char* last_shown;
};

int InPlace(const ScratchDir& dir, const std::string& text) {
  dir.RewriteFrequencyInPlace(text);
  return 0;
}

int ByReplacing(const ScratchDir& dir, const std::string& text) { return dir.WriteFrequency(text); }

TEST_F(FaultTest, WriterAsFastAsItCanEndsWithItsLastReadingPushedAndShown) {
  StartVanticStation();
  const StormCase cases[] = {
      {"in place", InPlace, "2812300\r\n", "2304123", " 2812300"},
      {"by replacing", ByReplacing, "2845600\r\n", "2304456", " 2845600"},
  };
  for (const StormCase& c : cases) {
    SCOPED_TRACE(std::string("rewritten ") + c.how);
    std::size_t mark = JournalSize();
    // The storm lasts at least 5 s, and until it has been one: a hundred rewrites and two
    // pushes of Vantic's, however slowly a loaded machine gets there.
    std::atomic<bool> stop{false};
    std::atomic<int> writes{0}, failed{0};
    int refusals = 0;
    const auto start = std::chrono::steady_clock::now();
    std::thread writer([&] {
      for (int i = 0; !stop; ++i) {
        // Distinct readings, none of them the last one.
        try {
          refusals += c.write(dir, std::to_string(2700000 + i % 90000) + "\r\n");
          ++writes;
        } catch (const std::exception&) {
          ++failed;
        }
      }
    });
    std::chrono::milliseconds slowest{0};
    bool answered = true;
    while (answered && !stop) {
      auto took = ResponseTime(vantic->window());
      answered = took.has_value();
      if (answered) slowest = std::max(slowest, *took);
      const auto elapsed = std::chrono::steady_clock::now() - start;
      stop = elapsed >= kPatience ||
             (elapsed >= 5s && writes >= 100 && CountCalls(kPushPrefix, mark) >= 2);
      std::this_thread::sleep_for(20ms);  // the probing interval
    }
    stop = true;
    writer.join();
    const auto lasted =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    EXPECT_TRUE(answered) << "Vantic stopped answering its window during the storm";
    EXPECT_EQ(failed, 0) << "the writer could not get its text in";
    EXPECT_GE(writes, 100) << "the storm was no storm";
    EXPECT_GE(CountCalls(kPushPrefix, mark), 2) << "Vantic did not follow the storm";

    c.write(dir, c.last_reading);
    EXPECT_TRUE(vantic->WaitForText(vantic::kReadingBox, c.last_shown))
        << vantic->Text(vantic::kReadingBox);
    EXPECT_TRUE(WaitUntil([&] { return LastPush() == PushLine(c.last_push); })) << LastPush();
    ExpectAlive(*vantic, "Vantic", "after the storm");
    std::cout << "[          ] " << c.how << ": " << writes << " rewrites in " << lasted.count()
              << " s, " << refusals << " renames refused, " << CountCalls(kPushPrefix, mark)
              << " pushes, slowest answer " << slowest.count() << " ms\n";
  }
}

struct Disruption {
  const char* what;
  // Puts the fault in place for about a second, then ends it with `reading` in the file.
  std::function<void(const ScratchDir&, const std::string& reading)> run;
};

// How long a fault lasts: several poll cycles.
constexpr auto kFaultTime = 1s;

TEST_F(FaultTest, FileGoneLockedOrADirectoryIsWaitedOutAndTheNextReadingPushed) {
  StartVanticStation();
  dir.WriteFrequency("2800000");
  ASSERT_TRUE(WaitUntil([&] { return LastPush() == PushLine("2304000"); }));

  const Disruption disruptions[] = {
      {"deleted and written again",
       [](const ScratchDir& d, const std::string& reading) {
         d.RemoveFrequency();
         std::this_thread::sleep_for(kFaultTime);
         d.WriteFrequency(reading);
       }},
      {"locked by the writer, then released with a new reading",
       [](const ScratchDir& d, const std::string& reading) {
         HANDLE file = INVALID_HANDLE_VALUE;
         ASSERT_TRUE(WaitUntil([&] {
           file = CreateFileW(d.File(L"ft1000file").c_str(), GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
           return file != INVALID_HANDLE_VALUE;
         }));
         SetEndOfFile(file);
         DWORD written = 0;
         WriteFile(file, reading.data(), static_cast<DWORD>(reading.size()), &written, nullptr);
         std::this_thread::sleep_for(kFaultTime);
         CloseHandle(file);
       }},
      {"replaced by a directory, which is then removed and the file written",
       [](const ScratchDir& d, const std::string& reading) {
         // A file deleted while Vantic reads it goes when Vantic closes it.
         ASSERT_TRUE(WaitUntil([&] {
           d.RemoveFrequency();
           return CreateDirectoryW(d.File(L"ft1000file").c_str(), nullptr) != 0;
         }));
         std::this_thread::sleep_for(kFaultTime);
         ASSERT_TRUE(WaitUntil([&] {
           return RemoveDirectoryW(d.File(L"ft1000file").c_str()) != 0;
         })) << "the directory could not be removed: "
             << GetLastError();
         d.WriteFrequency(reading);
       }},
  };
  const char* readings[] = {"2811100", "2822200", "2833300"};
  const char* pushes[] = {"2304111", "2304222", "2304333"};
  for (std::size_t i = 0; i < std::size(disruptions); ++i) {
    SCOPED_TRACE(std::string("ft1000file ") + disruptions[i].what);
    std::size_t mark = JournalSize();
    disruptions[i].run(dir, readings[i]);
    EXPECT_EQ(WaitForCall(kPushPrefix, mark), PushLine(pushes[i])) << Dump(JournalSince(mark));
    EXPECT_TRUE(vantic->WaitForText(vantic::kReadingBox, std::string(" ") + readings[i]))
        << vantic->Text(vantic::kReadingBox);
    ExpectAlive(*vantic, "Vantic", "after the fault");
    EXPECT_EQ(CountCalls(kPushPrefix, mark), 1) << Dump(JournalSince(mark));
  }
}

struct HostileCase {
  const char* name;
  std::string file;
  const char* vantic_in;   // Vantic's Text1
  const char* pushed;      // on band 6
  const char* ostrel_in;   // Ostrel's Text1
  const char* ostrel_out;  // Ostrel's Text2
};

std::string Lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::to_string(i) + "\n";
  return text;
}

// A writer that appends instead of rewriting, left running: 16 MiB of readings.
std::string Appended16MiB() {
  const std::string line = "2850000\r\n";
  std::string text;
  text.reserve(16u << 20);
  while (text.size() + line.size() <= (16u << 20)) text += line;
  text.resize(16u << 20, 'x');
  return text;
}

TEST_F(FaultTest, HostileContentsShowAsTheirLeadingNumberInBothPrograms) {
  StartVanticStation();
  auto ostrel = StartOstrel();
  using namespace std::string_literals;
  const HostileCase cases[] = {
      {"control bytes",
       "\x01\x02\x03\x7f\x1b\x08"
       "12"s,
       " 0", "2304100", "0", "00"},
      {"NULs only", std::string(8, '\0'), " 0", "2304100", "0", "00"},
      {"a NUL inside the number",
       "281\0"
       "0000\r\n"s,
       " 281", "2304100", "281", "0281"},
      {"a byte-order mark first",
       "\xef\xbb\xbf"
       "2810000"s,
       " 0", "2304100", "0", "00"},
      {"bytes above 127 after the number", "2810000\xff\xfe\xa0"s, " 2810000", "2304100", "2810000",
       "2810000"},
      {"&HFFFFFFFF, cut to &HFFFFFF", "&HFFFFFFFF"s, " 16777215", "2443772.15", "16777215",
       "1677721"},
      {"minus zero", "-0"s, " 0", "2304100", "0", "00"},
      {"20 lines, line feeds skipped", Lines(20), " 1234", "2304100", "1234", "01234"},
      {"a plain reading after them", "2820000\r\n"s, " 2820000", "2304200", "2820000", "2820000"},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(std::string("file: ") + c.name);
    vantic->SetText(vantic::kReadingBox, kMarker);
    ostrel->SetText(ostrel::kReadingBox, kMarker);
    ostrel->SetText(ostrel::kSevenDigitBox, kMarker);
    std::size_t mark = JournalSize();
    dir.RewriteFrequencyInPlace(c.file);
    EXPECT_TRUE(vantic->WaitForText(vantic::kReadingBox, c.vantic_in))
        << vantic->Text(vantic::kReadingBox);
    EXPECT_FALSE(WaitForCall(kPushPrefix, mark).empty());
    EXPECT_TRUE(WaitUntil([&] { return LastPush() == PushLine(c.pushed); })) << LastPush();
    EXPECT_TRUE(WaitUntil([&] {
      return ostrel->Text(ostrel::kReadingBox) == c.ostrel_in &&
             ostrel->Text(ostrel::kSevenDigitBox) == c.ostrel_out;
    })) << "Ostrel shows "
        << ostrel->Text(ostrel::kReadingBox) << "|" << ostrel->Text(ostrel::kSevenDigitBox);
    ExpectAlive(*vantic, "Vantic", "after the file");
    ExpectAlive(*ostrel, "Ostrel", "after the file");
  }
}

// A writer that appends instead of rewriting leaves a file of 16 MiB: it is read every cycle,
// and both windows still answer meanwhile. The next small file is read as usual.
TEST_F(FaultTest, HugeFileIsShownAndBothWindowsKeepAnswering) {
  StartVanticStation();
  auto ostrel = StartOstrel();
  std::size_t mark = JournalSize();
  dir.RewriteFrequencyInPlace(Appended16MiB());
  EXPECT_TRUE(vantic->WaitForText(vantic::kReadingBox, " 2850000"))
      << vantic->Text(vantic::kReadingBox);
  EXPECT_TRUE(ostrel->WaitForText(ostrel::kReadingBox, "2850000"))
      << ostrel->Text(ostrel::kReadingBox);
  EXPECT_TRUE(ostrel->WaitForText(ostrel::kSevenDigitBox, "2850000"))
      << ostrel->Text(ostrel::kSevenDigitBox);
  EXPECT_TRUE(WaitUntil([&] { return LastPush() == PushLine("2304500"); })) << LastPush();

  std::chrono::milliseconds slowest[2] = {0ms, 0ms};
  Program* programs[2] = {vantic.get(), ostrel.get()};
  const char* names[2] = {"Vantic", "Ostrel"};
  auto end = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < end) {
    for (int p = 0; p < 2; ++p) {
      auto took = ResponseTime(programs[p]->window());
      ASSERT_TRUE(took.has_value()) << names[p] << " did not answer WM_GETTEXT within 15 s";
      slowest[p] = std::max(slowest[p], *took);
    }
    std::this_thread::sleep_for(20ms);  // the probing interval
  }
  std::cout << "[          ] slowest answer while 16 MiB is polled: Vantic " << slowest[0].count()
            << " ms, Ostrel " << slowest[1].count() << " ms\n";

  dir.RewriteFrequencyInPlace("2811100\r\n");
  EXPECT_TRUE(vantic->WaitForText(vantic::kReadingBox, " 2811100"))
      << vantic->Text(vantic::kReadingBox);
  EXPECT_TRUE(ostrel->WaitForText(ostrel::kReadingBox, "2811100"))
      << ostrel->Text(ostrel::kReadingBox);
  EXPECT_TRUE(WaitUntil([&] { return LastPush() == PushLine("2304111"); })) << LastPush();
  ExpectAlive(*vantic, "Vantic", "after the huge file");
  ExpectAlive(*ostrel, "Ostrel", "after the huge file");
  EXPECT_GE(CountCalls(kPushPrefix, mark), 2);
}

}  // namespace
}  // namespace e2e
