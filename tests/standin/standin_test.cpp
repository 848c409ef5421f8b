// SPDX-License-Identifier: MIT
// The logger stand-in as the end-to-end tests and the demo rely on it, driven across the process
// boundary through the same client they use: the journal lines, by-reference write-back,
// scripted failures and delays, and a clean exit.
//
// The session's tests share one stand-in and the entry object it handed out, both set up once for
// the suite; each test starts from the state the command line gave (StandinReset), so that they
// pass alone, filtered or in any order. Quitting has a stand-in of its own.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/drive/standin_client.h"
#include "tools/drive/text_convert.h"
#include "tools/drive/variant_values.h"
#include "tools/standin/identity.h"

namespace {

using drive::StandinClient;
using drive::variant_values::I2;
using drive::variant_values::R8;
using drive::variant_values::RefI2;
using drive::variant_values::RefR8;
using drive::variant_values::RefVariant;
using drive::variant_values::Text;
using Dispatch = Microsoft::WRL::ComPtr<IDispatch>;

// Ends every line with a newline, the form the journal file has too, so one result serves for both
// comparisons. An empty list gives an empty string.
std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// Calls without asking for an HRESULT, so a failed call throws here instead of returning. An
// answer that is not an object comes back as a null pointer, which callers that need the entry
// have to check.
Dispatch GetEntry(IDispatch* doc, const wchar_t* name, VARIANT selector) {
  VARIANT r = StandinClient::Call(doc, name, {selector});
  Dispatch entry;
  // The ComPtr takes a reference of its own, which leaves VariantClear free to release the one
  // held in the result.
  if (V_VT(&r) == VT_DISPATCH) entry = V_DISPATCH(&r);
  VariantClear(&r);
  return entry;
}

// Nothing here frees the result: a test that may get a BSTR or an object back has to call
// VariantClear itself. The numbers, BOOL and EMPTY that most calls answer own nothing.
struct Outcome {
  HRESULT hr = S_OK;
  std::wstring description;
  VARIANT result;
};

// Passing the addresses of hr and description makes Call report a failure instead of throwing it,
// so tests can look at failed calls. By-reference arguments point at the test's own variables,
// which must outlive the call.
Outcome Try(IDispatch* target, const wchar_t* name, std::vector<VARIANT> args = {}) {
  Outcome o;
  o.result = StandinClient::Call(target, name, std::move(args), &o.hr, &o.description);
  return o;
}

// Binary mode keeps the bytes as they are on disk, so a size taken earlier can serve as an offset
// into a later read. A file that cannot be opened reads as empty.
std::string TextOfFile(const std::wstring& path) {
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

constexpr char kNoEntry[] = "GetEntry gave no entry object";

// A failed start is kept as text and reported by SetUp, so each test fails with the reason rather
// than the suite setup ending in an exception.
class StandinSession : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // COM has to be up in this thread before the client or the entry object exists;
    // TearDownTestSuite undoes it last.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    journal_path_ = std::wstring(temp) + L"logger_standin_test_journal.txt";
    DeleteFileW(journal_path_.c_str());
    // If the constructor throws, standin_ stays null; if GetEntry throws or answers no object,
    // standin_ is set and entry_ is null. SetUp checks the two separately.
    try {
      // Later tests count on these values: band 7 is answered as an I2, and tx starts at 14074 as
      // well although only rx is given. The journal path is quoted because a temp folder's name
      // can hold spaces.
      standin_ = std::make_unique<StandinClient>(
          drive::Widen(STANDIN_EXE), L"--band 7 --rx 14074 --journal \"" + journal_path_ + L"\"");
      short selector = 1;
      entry_ = GetEntry(standin_->Document(), L"GetEntry", RefI2(&selector));
    } catch (const std::exception& e) {
      start_error_ = e.what();
    }
  }

  static void TearDownTestSuite() {
    // Both hold COM references, so they must go before CoUninitialize closes the apartment.
    entry_.Reset();
    standin_.reset();
    DeleteFileW(journal_path_.c_str());
    CoUninitialize();
  }

  // A failed ASSERT in SetUp keeps the test body from running, so the tests may use S() and entry_
  // without a check. Reset also has to empty the journal and the call count, or the GetEntry call
  // of the suite setup would show up in the expectations of whichever test runs first.
  void SetUp() override {
    ASSERT_TRUE(standin_) << "the stand-in did not start: " << start_error_;
    ASSERT_TRUE(entry_) << kNoEntry;
    S().Reset();
  }

  // Dereferences without a check, so it is valid only once SetUp's first assertion has passed.
  static StandinClient& S() { return *standin_; }

  static std::unique_ptr<StandinClient> standin_;
  static std::string start_error_;
  static std::wstring journal_path_;
  static Dispatch entry_;  // handed out once, for every test
};

std::unique_ptr<StandinClient> StandinSession::standin_;
std::string StandinSession::start_error_;
std::wstring StandinSession::journal_path_;
Dispatch StandinSession::entry_;

TEST_F(StandinSession, StartsInTheStateItsCommandLineGives) {
  EXPECT_EQ(S().State(),
            "mode=0 rx=14074 tx=14074 split=0 band=7 bearing=0 azimuth=0 pushed=0 calls=0")
      << "state from --band 7 --rx 14074";
}

TEST_F(StandinSession, EntrySelectorWriteBackAndJournalFile) {
  // The journal file keeps the lines of the tests before: this one's come after them.
  const std::size_t file_before = TextOfFile(journal_path_).size();
  short selector = 1;
  Dispatch entry = GetEntry(S().Document(), L"GetEntry", RefI2(&selector));
  ASSERT_TRUE(entry) << "GetEntry answers an object";
  EXPECT_EQ(selector, 1) << "GetEntry leaves its selector alone by default";

  // Arguments are counted from 1. The script is set under one spelling and takes effect under
  // another, as the getentry call below shows.
  S().WriteBack(L"GetEntry", 1, 5);
  // The slot starts EMPTY, which is what the journal records for it, so the I2 5 found afterwards
  // can only come from the write-back.
  VARIANT slot;
  VariantInit(&slot);
  GetEntry(S().Document(), L"getentry", RefVariant(&slot));
  EXPECT_TRUE(V_VT(&slot) == VT_I2 && V_I2(&slot) == 5)
      << "write-back replaces a by-reference VARIANT across processes";
  // Put back to 1 before each call, so that the journal shows 1 on entry and a 5 afterwards is
  // known to be newly written.
  selector = 1;
  GetEntry(S().Document(), L"GetEntry", RefI2(&selector));
  EXPECT_EQ(selector, 5) << "write-back lands in a by-reference short across processes";
  S().ClearWriteBack(L"GetEntry", 1);
  selector = 1;
  GetEntry(S().Document(), L"GetEntry", RefI2(&selector));
  EXPECT_EQ(selector, 1) << "a cleared write-back writes nothing";

  // Fetched once and compared twice, with the literal and with the file. The four calls to
  // GetEntry give four lines; setting and clearing the write-back gives none.
  const std::vector<std::string> journal = S().Journal();
  EXPECT_EQ(Lines(journal),
            "GetEntry(I2 byref 1) -> DISPATCH\n"
            "getentry(VARIANT byref EMPTY) -> DISPATCH\n"
            "GetEntry(I2 byref 1) -> DISPATCH\n"
            "GetEntry(I2 byref 1) -> DISPATCH\n")
      << "GetEntry journal keeps the client's spelling and the values on entry";
  EXPECT_EQ(TextOfFile(journal_path_).substr(file_before), Lines(journal))
      << "--journal file holds the same lines, flushed";
  S().ClearJournal();
  EXPECT_TRUE(S().Journal().empty()) << "StandinClearJournal empties the journal";
}

TEST_F(StandinSession, LogFrequencyFillsEachKindOfReference) {
  ASSERT_TRUE(entry_) << kNoEntry;
  S().Set(L"mode", 1);
  S().Set(L"rx", 144100.55);
  S().Set(L"tx", L"144101");  // converted to the state's type
  S().Set(L"split", 1);
  short mode = 0, split = 0;
  double rx = 0;
  // Starts EMPTY, so the VT_R8 checked below must have been put there by the call, not by the
  // test.
  VARIANT tx;
  VariantInit(&tx);
  Outcome o = Try(entry_.Get(), L"getlogfrequency",
                  {RefI2(&mode), RefR8(&rx), RefVariant(&tx), RefI2(&split)});
  EXPECT_TRUE(o.hr == S_OK && V_VT(&o.result) == VT_EMPTY) << "getlogfrequency answers EMPTY";
  // Exact comparison is meant: 144100.55 travels as a double in both directions, and any rounding
  // on the way would show.
  EXPECT_TRUE(mode == 1 && rx == 144100.55 && split == 1)
      << "getlogfrequency fills short and double";
  EXPECT_TRUE(V_VT(&tx) == VT_R8 && V_R8(&tx) == 144101) << "getlogfrequency fills a VARIANT as R8";
  // The zeros and EMPTY are the values on entry, although the variables have been filled by now.
  EXPECT_EQ(Lines(S().Journal()),
            "getlogfrequency(I2 byref 0, R8 byref 0, VARIANT byref EMPTY, I2 byref 0) -> EMPTY\n")
      << "getlogfrequency journal line";
  S().ClearJournal();
}

// Unlike tx, which is converted to a double, band keeps the type it was set with: 6.5 stays an R8,
// and text that is no number is handed back as a BSTR.
TEST_F(StandinSession, BandIsAnsweredAsStored) {
  ASSERT_TRUE(entry_) << kNoEntry;
  struct Case {
    std::function<void()> set;
    VARTYPE vt;
    const char* line;
  };
  // The order matters: the first case sets nothing and expects the command line's I2 7, which the
  // later ones overwrite. 40000 is beyond the 32767 a short can hold, and 3L is a long, hence I4.
  const Case cases[] = {
      {[] {}, VT_I2, "getband() -> I2 7"},
      {[] { S().Set(L"band", 6.5); }, VT_R8, "getband() -> R8 6.5"},
      {[] { S().Set(L"band", 40000.0); }, VT_R8, "getband() -> R8 40000"},
      {[] { S().Set(L"band", L"abc"); }, VT_BSTR, "getband() -> BSTR \"abc\""},
      {[] { S().Set(L"band", 3L); }, VT_I4, "getband() -> I4 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    S().ClearJournal();
    c.set();
    Outcome o = Try(entry_.Get(), L"getband");
    EXPECT_EQ(o.hr, S_OK);
    EXPECT_EQ(V_VT(&o.result), c.vt) << "type of " << c.line;
    // The "abc" case answers a BSTR, which belongs to this test.
    VariantClear(&o.result);
    EXPECT_EQ(Lines(S().Journal()), std::string(c.line) + "\n") << "band answered as stored";
  }
  S().Set(L"band", short(7));
  S().ClearJournal();
}

TEST_F(StandinSession, PushesFrequencyAndAzimuth) {
  ASSERT_TRUE(entry_) << kNoEntry;
  // Seven digits on purpose: the journal must spell out 2304100, where a default six-digit format
  // would give 2.3041e+06.
  double f1 = 2304100, f2 = 2304100;
  Outcome o = Try(entry_.Get(), L"SetLogFrequencyEx", {I2(0), RefR8(&f1), RefR8(&f2), I2(0)});
  EXPECT_TRUE(o.hr == S_OK && V_VT(&o.result) == VT_BOOL && V_BOOL(&o.result) == VARIANT_TRUE)
      << "SetLogFrequencyEx answers VARIANT_TRUE";

  // Argument 2 is the first of the two frequencies, g1. Argument 3 is sent with the same value, so
  // a write-back landing in the wrong place would show.
  S().WriteBack(L"SetLogFrequencyEx", 2, 1234.5);
  double g1 = 7074.5, g2 = 7074.5;
  Try(entry_.Get(), L"SetLogFrequencyEx", {I2(0), RefR8(&g1), RefR8(&g2), I2(0)});
  EXPECT_TRUE(g1 == 1234.5 && g2 == 7074.5) << "write-back goes to argument 2 only";
  S().ClearWriteBack(L"SetLogFrequencyEx", 2);

  Outcome a = Try(entry_.Get(), L"SetAntennaAzimuth", {R8(123.6)});
  EXPECT_TRUE(a.hr == S_OK && V_VT(&a.result) == VT_EMPTY) << "SetAntennaAzimuth answers EMPTY";
  Outcome b = Try(entry_.Get(), L"getantennaazimuth");
  EXPECT_TRUE(V_VT(&b.result) == VT_I2 && V_I2(&b.result) == 124)
      << "bearing follows azimuth, rounded";

  // The frequencies are those of the second push as sent, 7074.5; the 1234.5 written back to the
  // caller never enters the state. Azimuth keeps 123.6 while bearing is rounded to 124. The four
  // calls are two pushes, one azimuth set and one read.
  EXPECT_EQ(S().State(),
            "mode=0 rx=7074.5 tx=7074.5 split=0 band=7 bearing=124 azimuth=123.6 pushed=7074.5 "
            "calls=4")
      << "state after pushes";
  EXPECT_EQ(
      Lines(S().Journal()),
      "SetLogFrequencyEx(I2 byval 0, R8 byref 2304100, R8 byref 2304100, I2 byval 0) -> BOOL -1\n"
      "SetLogFrequencyEx(I2 byval 0, R8 byref 7074.5, R8 byref 7074.5, I2 byval 0) -> BOOL -1\n"
      "SetAntennaAzimuth(R8 byval 123.6) -> EMPTY\n"
      "getantennaazimuth() -> I2 124\n")
      << "push and azimuth journal lines";
  S().ClearJournal();
}

TEST_F(StandinSession, ScriptedFailuresRaiseAndAreJournaled) {
  ASSERT_TRUE(entry_) << kNoEntry;
  // Scripted in capitals but called in lower case: the match ignores case, and the description
  // repeats the caller's spelling.
  S().Fail(L"GETBAND", 2);
  for (int i = 0; i < 2; ++i) {
    Outcome o = Try(entry_.Get(), L"getband");
    EXPECT_TRUE(o.hr == DISP_E_EXCEPTION && o.description == L"The logger refused getband")
        << "scripted failure raises an exception with the description";
  }
  EXPECT_EQ(Try(entry_.Get(), L"getband").hr, S_OK) << "failures stop after the count";

  // Source and scode as a client's error handler sees them.
  S().Fail(L"getband", 1);
  // Invoked directly because Try passes on only the HRESULT and the description, not the source or
  // the scode.
  DISPID id = 0;
  wchar_t name[] = L"getband";
  LPOLESTR names[] = {name};
  entry_->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  DISPPARAMS none{};
  EXCEPINFO ex{};
  VARIANT r;
  VariantInit(&r);
  HRESULT hr = entry_->Invoke(id, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, &r,
                              &ex, nullptr);
  EXPECT_TRUE(hr == DISP_E_EXCEPTION && ex.scode == E_FAIL && ex.bstrSource &&
              std::wstring(ex.bstrSource) == L"Logger stand-in")
      << "EXCEPINFO carries source and E_FAIL";
  // The caller of Invoke owns the strings in EXCEPINFO; SysFreeString accepts null for any left
  // unset.
  SysFreeString(ex.bstrSource);
  SysFreeString(ex.bstrDescription);
  SysFreeString(ex.bstrHelpFile);

  const std::string before = S().State();
  S().Fail(L"SetLogFrequencyEx", -1);
  // Scripted together with the failure, so that f staying 50313 instead of becoming 1 shows that a
  // failed call skips the write-back.
  S().WriteBack(L"SetLogFrequencyEx", 2, 1.0);
  for (int i = 0; i < 3; ++i) {
    double f = 50313, g = 50313;
    Outcome o = Try(entry_.Get(), L"SetLogFrequencyEx", {I2(0), RefR8(&f), RefR8(&g), I2(0)});
    EXPECT_TRUE(o.hr == DISP_E_EXCEPTION && f == 50313) << "-1 fails every call, no write-back";
  }
  const std::string after = S().State();
  // Cuts off the call counter before comparing, which works because it is the last field of the
  // state line.
  EXPECT_EQ(after.substr(0, after.find(" calls=")), before.substr(0, before.find(" calls=")))
      << "failed calls change no state";
  S().Fail(L"SetLogFrequencyEx", 0);
  S().ClearWriteBack(L"SetLogFrequencyEx", 2);
  double f = 50313, g = 50313;
  EXPECT_EQ(Try(entry_.Get(), L"SetLogFrequencyEx", {I2(0), RefR8(&f), RefR8(&g), I2(0)}).hr, S_OK)
      << "count 0 clears the failure";

  const std::vector<std::string> j = S().Journal();
  // Eight lines: two refused getband calls, the good one, the direct Invoke at index 3, three
  // refused pushes and the good push. Being an ASSERT, it also guards the indexing below.
  ASSERT_EQ(j.size(), 8u) << "every failed call is journaled\n" << Lines(j);
  EXPECT_EQ(j[0], "getband() -> FAILED The logger refused getband") << "failed getband line";
  EXPECT_EQ(j[2], "getband() -> I2 7") << "recovered getband line";
  EXPECT_EQ(j[4],
            "SetLogFrequencyEx(I2 byval 0, R8 byref 50313, R8 byref 50313, I2 byval 0) -> "
            "FAILED The logger refused SetLogFrequencyEx")
      << "failed push line";
  S().ClearJournal();
}

TEST_F(StandinSession, DelayHoldsTheAnswerBack) {
  ASSERT_TRUE(entry_) << kNoEntry;
  using clock = std::chrono::steady_clock;
  // Long enough that an undelayed answer, however loaded the machine, comes well within it.
  const auto delay = std::chrono::milliseconds(1500);
  S().Delay(L"getband", static_cast<long>(delay.count()));
  auto t0 = clock::now();
  Try(entry_.Get(), L"getband");
  const auto slow = clock::now() - t0;
  S().Delay(L"getband", 0);
  t0 = clock::now();
  Try(entry_.Get(), L"getband");
  const auto fast = clock::now() - t0;
  // The same limit of 1490 ms divides slow from fast; the 10 ms allow for timers that differ
  // slightly between the two processes.
  EXPECT_GE(slow, delay - std::chrono::milliseconds(10)) << "Delay holds the answer back";
  EXPECT_LT(fast, delay - std::chrono::milliseconds(10)) << "Delay 0 clears it";
  S().ClearJournal();
}

TEST_F(StandinSession, NamesAndMalformedCalls) {
  ASSERT_TRUE(entry_) << kNoEntry;
  EXPECT_EQ(Try(entry_.Get(), L"GETBAND").hr, S_OK) << "names match without regard to case";
  EXPECT_EQ(Try(entry_.Get(), L"NoSuchMethod").hr, DISP_E_UNKNOWNNAME) << "unknown name";
  EXPECT_EQ(Try(entry_.Get(), L"getband", {I2(1)}).hr, DISP_E_BADPARAMCOUNT) << "extra argument";
  EXPECT_EQ(Try(S().Document(), L"GetEntry").hr, DISP_E_BADPARAMCOUNT) << "missing argument";
  // Four calls but three lines: the unknown name leaves none, while calls with a wrong argument
  // count are recorded with their error.
  EXPECT_EQ(Lines(S().Journal()),
            "GETBAND() -> I2 7\n"
            "getband(I2 byval 1) -> ERROR DISP_E_BADPARAMCOUNT\n"
            "GetEntry() -> ERROR DISP_E_BADPARAMCOUNT\n")
      << "journal spells names as sent and records malformed calls";

  // Called by name through Try, not through the client's own Set and Fail, so that the HRESULT can
  // be checked.
  Outcome bad_state = Try(S().Document(), L"StandinSet", {Text(L"volume"), I2(3)});
  EXPECT_EQ(bad_state.hr, DISP_E_EXCEPTION) << "StandinSet refuses an unknown state name";
  Outcome bad_method = Try(S().Document(), L"StandinFail", {Text(L"getvolume"), I2(1)});
  EXPECT_EQ(bad_method.hr, DISP_E_EXCEPTION) << "StandinFail refuses an unknown method";
  EXPECT_EQ(S().Journal().size(), 3u) << "control methods are not journaled";
  S().ClearJournal();
}

TEST(StandinExit, QuitsCleanly) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    // The inner scope destroys the client before the table is searched and before CoUninitialize.
    StandinClient standin(drive::Widen(STANDIN_EXE));
    EXPECT_EQ(standin.Quit(), 0u) << "exit code after StandinQuit";
  }
  CLSID clsid{};
  Microsoft::WRL::ComPtr<IUnknown> unk;
  EXPECT_TRUE(SUCCEEDED(CLSIDFromProgID(standin::kProgId, &clsid)) &&
              FAILED(GetActiveObject(clsid, nullptr, &unk)))
      << "the running object table entry is gone after quitting";
  CoUninitialize();
}

}  // namespace
