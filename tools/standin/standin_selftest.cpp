// Drives a real logger_standin.exe through StandinClient, across the process
// boundary, and checks what our end-to-end tests rely on: the journal lines,
// by-reference write-back, scripted failures and delays, and a clean exit.
//
//   logger_standin_selftest.exe PATH\logger_standin.exe

#include "tools/drive/standin_client.h"
#include "tools/drive/variant_values.h"
#include "tools/standin/registration.h"

#include <shellapi.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using drive::StandinClient;
using drive::variant_values::I2;
using drive::variant_values::R8;
using drive::variant_values::RefI2;
using drive::variant_values::RefR8;
using drive::variant_values::RefVariant;
using drive::variant_values::Text;

// Running totals for the whole run; failed decides the exit code.
int passed = 0;
int failed = 0;

// Records a result and carries on, so one failure does not hide the checks after it. Code that
// depends on a check must test the condition again itself.
void Check(bool ok, const std::string& what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    std::printf("FAIL: %s\n", what.c_str());
  }
}

void CheckEq(const std::string& got, const std::string& want, const std::string& what) {
  Check(got == want, what + "\n    got:  " + got + "\n    want: " + want);
}

// Ends each line with a newline, the last one too, so the text can be compared directly with the
// contents of the journal file.
std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

using Dispatch = Microsoft::WRL::ComPtr<IDispatch>;

// Returns an empty pointer when the answer is not an object.
Dispatch GetEntry(IDispatch* doc, const wchar_t* name, VARIANT selector) {
  VARIANT r = StandinClient::Call(doc, name, {selector});
  Dispatch entry;
  // The ComPtr takes its own reference, so clearing the variant below does not release the entry.
  if (V_VT(&r) == VT_DISPATCH) entry = V_DISPATCH(&r);
  VariantClear(&r);
  return entry;
}

// What one call gave back. There is no destructor to clear result, so a test that expects a string
// or object in it must do that.
struct Outcome {
  HRESULT hr = S_OK;
  std::wstring description;
  VARIANT result;
};

// Collects the HRESULT and description beside the result, so tests can examine calls that are
// meant to fail.
Outcome Try(IDispatch* target, const wchar_t* name, std::vector<VARIANT> args = {}) {
  Outcome o;
  o.result = StandinClient::Call(target, name, std::move(args), &o.hr, &o.description);
  return o;
}

// Must run before any logger call, as it expects calls=0. The single --rx value shows up as both
// rx and tx.
void StartupState(StandinClient& s) {
  CheckEq(s.State(), "mode=0 rx=14074 tx=14074 split=0 band=7 bearing=0 azimuth=0 pushed=0 calls=0",
          "state from --band 7 --rx 14074");
}

// Returns the entry object the later tests work on. It makes four GetEntry calls, which count
// towards the calls total checked in PushFrequencyAndAzimuth.
Dispatch EntrySelectorAndJournalFile(StandinClient& s, const std::wstring& journalPath) {
  s.ClearJournal();
  short selector = 1;
  Dispatch entry = GetEntry(s.Document(), L"GetEntry", RefI2(&selector));
  Check(entry != nullptr, "GetEntry answers an object");
  Check(selector == 1, "GetEntry leaves its selector alone by default");

  // Argument positions count from 1, so this targets the selector.
  s.WriteBack(L"GetEntry", 1, 5);
  VARIANT slot;
  VariantInit(&slot);
  Dispatch again = GetEntry(s.Document(), L"getentry", RefVariant(&slot));
  Check(V_VT(&slot) == VT_I2 && V_I2(&slot) == 5,
        "write-back replaces a by-reference VARIANT across processes");
  // Back to 1 first, so that a 5 afterwards can come from this call alone.
  selector = 1;
  GetEntry(s.Document(), L"GetEntry", RefI2(&selector));
  Check(selector == 5, "write-back lands in a by-reference short across processes");
  s.ClearWriteBack(L"GetEntry", 1);
  selector = 1;
  GetEntry(s.Document(), L"GetEntry", RefI2(&selector));
  Check(selector == 1, "a cleared write-back writes nothing");

  // The second and third calls were written back to, yet their lines show EMPTY and 1, because
  // arguments are recorded before anything is stored into them.
  const std::vector<std::string> journal = s.Journal();
  CheckEq(Lines(journal),
          "GetEntry(I2 byref 1) -> DISPATCH\n"
          "getentry(VARIANT byref EMPTY) -> DISPATCH\n"
          "GetEntry(I2 byref 1) -> DISPATCH\n"
          "GetEntry(I2 byref 1) -> DISPATCH\n",
          "GetEntry journal keeps the client's spelling and the values on entry");

  std::ifstream file(std::filesystem::path(journalPath), std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  CheckEq(text.str(), Lines(journal), "--journal file holds the same lines, flushed");
  s.ClearJournal();
  Check(s.Journal().empty(), "StandinClearJournal empties the journal");
  return entry;
}

// Scripts the four values, then reads them back through three kinds of by-reference argument:
// short, double and VARIANT.
void LogFrequency(StandinClient& s, IDispatch* entry) {
  s.Set(L"mode", 1);
  s.Set(L"rx", 144100.55);
  // Sent as text, yet it comes back below as the R8 144101.
  s.Set(L"tx", L"144101");  // converted to the state's type
  s.Set(L"split", 1);
  short mode = 0, split = 0;
  double rx = 0;
  VARIANT tx;
  VariantInit(&tx);
  Outcome o =
      Try(entry, L"getlogfrequency", {RefI2(&mode), RefR8(&rx), RefVariant(&tx), RefI2(&split)});
  Check(o.hr == S_OK && V_VT(&o.result) == VT_EMPTY, "getlogfrequency answers EMPTY");
  Check(mode == 1 && rx == 144100.55 && split == 1, "getlogfrequency fills short and double");
  Check(V_VT(&tx) == VT_R8 && V_R8(&tx) == 144101, "getlogfrequency fills a VARIANT as R8");
  CheckEq(Lines(s.Journal()),
          "getlogfrequency(I2 byref 0, R8 byref 0, VARIANT byref EMPTY, I2 byref 0) -> EMPTY\n",
          "getlogfrequency journal line");
  s.ClearJournal();
}

// The band keeps whatever type it was given, and getband must answer with that type unchanged.
void BandAnswers(StandinClient& s, IDispatch* entry) {
  struct Case {
    std::function<void()> set;
    VARTYPE vt;
    const char* line;
  };
  // The first case sets nothing and relies on the band 7 from the command line, so it has to stay
  // first. 40000 is beyond a short's 32767 and, though whole, must remain an R8.
  const Case cases[] = {
      {[] {}, VT_I2, "getband() -> I2 7"},
      {[&] { s.Set(L"band", 6.5); }, VT_R8, "getband() -> R8 6.5"},
      {[&] { s.Set(L"band", 40000.0); }, VT_R8, "getband() -> R8 40000"},
      {[&] { s.Set(L"band", L"abc"); }, VT_BSTR, "getband() -> BSTR \"abc\""},
      {[&] { s.Set(L"band", 3L); }, VT_I4, "getband() -> I4 3"},
  };
  for (const auto& c : cases) {
    s.ClearJournal();
    c.set();
    Outcome o = Try(entry, L"getband");
    Check(o.hr == S_OK && V_VT(&o.result) == c.vt, std::string("type of ") + c.line);
    // The "abc" case hands over a BSTR that would otherwise leak.
    VariantClear(&o.result);
    CheckEq(Lines(s.Journal()), std::string(c.line) + "\n", "band answered as stored");
  }
  // Later tests expect "I2 7", so both the value and the short type are restored.
  s.Set(L"band", short(7));
  s.ClearJournal();
}

// Checks pushes, write-back into one chosen argument, and the link between azimuth and bearing.
void PushFrequencyAndAzimuth(StandinClient& s, IDispatch* entry) {
  double f1 = 2304100, f2 = 2304100;
  Outcome o = Try(entry, L"SetLogFrequencyEx", {I2(0), RefR8(&f1), RefR8(&f2), I2(0)});
  Check(o.hr == S_OK && V_VT(&o.result) == VT_BOOL && V_BOOL(&o.result) == VARIANT_TRUE,
        "SetLogFrequencyEx answers VARIANT_TRUE");

  s.WriteBack(L"SetLogFrequencyEx", 2, 1234.5);
  double g1 = 7074.5, g2 = 7074.5;
  Try(entry, L"SetLogFrequencyEx", {I2(0), RefR8(&g1), RefR8(&g2), I2(0)});
  // Argument 2 is g1, and g2 is argument 3. The scripted 1234.5 reaches the client's variable but
  // not the state, which shows 7074.5 below.
  Check(g1 == 1234.5 && g2 == 7074.5, "write-back goes to argument 2 only");
  s.ClearWriteBack(L"SetLogFrequencyEx", 2);

  Outcome a = Try(entry, L"SetAntennaAzimuth", {R8(123.6)});
  Check(a.hr == S_OK && V_VT(&a.result) == VT_EMPTY, "SetAntennaAzimuth answers EMPTY");
  Outcome b = Try(entry, L"getantennaazimuth");
  // Setting 123.6 stores the azimuth as it is and a rounded I2 bearing of 124.
  Check(V_VT(&b.result) == VT_I2 && V_I2(&b.result) == 124, "bearing follows azimuth, rounded");

  // The 14 calls are 4 GetEntry, 1 getlogfrequency, 5 getband, 2 SetLogFrequencyEx and 1 each for
  // setting and getting the azimuth. A logger call added to an earlier test changes this number.
  // mode and split keep the 1 from LogFrequency although the pushes pass 0.
  CheckEq(s.State(),
          "mode=1 rx=7074.5 tx=7074.5 split=1 band=7 bearing=124 azimuth=123.6 pushed=7074.5 "
          "calls=14",
          "state after pushes");
  CheckEq(
      Lines(s.Journal()),
      "SetLogFrequencyEx(I2 byval 0, R8 byref 2304100, R8 byref 2304100, I2 byval 0) -> BOOL -1\n"
      "SetLogFrequencyEx(I2 byval 0, R8 byref 7074.5, R8 byref 7074.5, I2 byval 0) -> BOOL -1\n"
      "SetAntennaAzimuth(R8 byval 123.6) -> EMPTY\n"
      "getantennaazimuth() -> I2 124\n",
      "push and azimuth journal lines");
  s.ClearJournal();
}

// Covers a counted failure, an endless one and its removal. The journal is read once at the end,
// so the order of the calls here fixes the line numbers checked there.
void ScriptedFailures(StandinClient& s, IDispatch* entry) {
  // The method is named in capitals, but the description uses the table's spelling, getband.
  s.Fail(L"GETBAND", 2);
  for (int i = 0; i < 2; ++i) {
    Outcome o = Try(entry, L"getband");
    Check(o.hr == DISP_E_EXCEPTION && o.description == L"The logger refused getband",
          "scripted failure raises an exception with the description");
  }
  Check(Try(entry, L"getband").hr == S_OK, "failures stop after the count");

  // Source and scode as a client's error handler sees them.
  s.Fail(L"getband", 1);
  // Invokes by hand because Outcome carries no source or scode.
  DISPID id = 0;
  wchar_t name[] = L"getband";
  LPOLESTR names[] = {name};
  entry->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  DISPPARAMS none{};
  EXCEPINFO ex{};
  VARIANT r;
  VariantInit(&r);
  HRESULT hr = entry->Invoke(id, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, &r,
                             &ex, nullptr);
  Check(hr == DISP_E_EXCEPTION && ex.scode == E_FAIL && ex.bstrSource &&
            std::wstring(ex.bstrSource) == L"Logger stand-in",
        "EXCEPINFO carries source and E_FAIL");
  // The strings in EXCEPINFO belong to the caller; SysFreeString accepts null for those not set.
  SysFreeString(ex.bstrSource);
  SysFreeString(ex.bstrDescription);
  SysFreeString(ex.bstrHelpFile);

  const std::string before = s.State();
  s.Fail(L"SetLogFrequencyEx", -1);
  // Scripted together with the failure to show that failing calls skip it: f would otherwise turn
  // into 1.
  s.WriteBack(L"SetLogFrequencyEx", 2, 1.0);
  for (int i = 0; i < 3; ++i) {
    double f = 50313, g = 50313;
    Outcome o = Try(entry, L"SetLogFrequencyEx", {I2(0), RefR8(&f), RefR8(&g), I2(0)});
    Check(o.hr == DISP_E_EXCEPTION && f == 50313, "-1 fails every call, no write-back");
  }
  const std::string after = s.State();
  // Failed calls still count, so the calls field, last on the line, is cut off before comparing:
  // it goes from 18 to 21 over the three pushes.
  CheckEq(after.substr(0, after.find(" calls=")), before.substr(0, before.find(" calls=")),
          "failed calls change no state");
  s.Fail(L"SetLogFrequencyEx", 0);
  s.ClearWriteBack(L"SetLogFrequencyEx", 2);
  double f = 50313, g = 50313;
  Check(Try(entry, L"SetLogFrequencyEx", {I2(0), RefR8(&f), RefR8(&g), I2(0)}).hr == S_OK,
        "count 0 clears the failure");

  // Eight lines: getband failing twice, working once and failing once more through the direct
  // Invoke, then three refused pushes and one that works. Index 4 is thus the first refused push.
  const std::vector<std::string> j = s.Journal();
  Check(j.size() == 8, "every failed call is journaled");
  // Check does not stop the test, so this guards the indexing when the count is wrong.
  if (j.size() == 8) {
    CheckEq(j[0], "getband() -> FAILED The logger refused getband", "failed getband line");
    CheckEq(j[2], "getband() -> I2 7", "recovered getband line");
    CheckEq(j[4],
            "SetLogFrequencyEx(I2 byval 0, R8 byref 50313, R8 byref 50313, I2 byval 0) -> "
            "FAILED The logger refused SetLogFrequencyEx",
            "failed push line");
  }
  s.ClearJournal();
}

// Times the same call with and without a delay, measured from the client's side.
void Delays(StandinClient& s, IDispatch* entry) {
  using clock = std::chrono::steady_clock;
  s.Delay(L"getband", 400);
  auto t0 = clock::now();
  Try(entry, L"getband");
  const auto slow = clock::now() - t0;
  s.Delay(L"getband", 0);
  t0 = clock::now();
  Try(entry, L"getband");
  const auto fast = clock::now() - t0;
  // Ten milliseconds of slack allow for coarse timers. The 300 below leaves room for a slow
  // machine while staying under the 400 that was set.
  Check(slow >= std::chrono::milliseconds(390), "Delay holds the answer back");
  Check(fast < std::chrono::milliseconds(300), "Delay 0 clears it");
  s.ClearJournal();
}

// Four malformed or oddly spelled calls leave three journal lines: the unknown name fails in
// GetIDsOfNames and never becomes a call.
void NamesAndErrors(StandinClient& s, IDispatch* entry) {
  Check(Try(entry, L"GETBAND").hr == S_OK, "names match without regard to case");
  Check(Try(entry, L"NoSuchMethod").hr == DISP_E_UNKNOWNNAME, "unknown name");
  Check(Try(entry, L"getband", {I2(1)}).hr == DISP_E_BADPARAMCOUNT, "extra argument");
  Check(Try(s.Document(), L"GetEntry").hr == DISP_E_BADPARAMCOUNT, "missing argument");
  CheckEq(Lines(s.Journal()),
          "GETBAND() -> I2 7\n"
          "getband(I2 byval 1) -> ERROR DISP_E_BADPARAMCOUNT\n"
          "GetEntry() -> ERROR DISP_E_BADPARAMCOUNT\n",
          "journal spells names as sent and records malformed calls");

  Outcome badState = Try(s.Document(), L"StandinSet", {Text(L"volume"), I2(3)});
  Check(badState.hr == DISP_E_EXCEPTION, "StandinSet refuses an unknown state name");
  Outcome badMethod = Try(s.Document(), L"StandinFail", {Text(L"getvolume"), I2(1)});
  Check(badMethod.hr == DISP_E_EXCEPTION, "StandinFail refuses an unknown method");
  // Still the three lines from above, although two control calls were made and refused since.
  Check(s.Journal().size() == 3, "control methods are not journaled");
  s.ClearJournal();
}

void QuitCleanly(StandinClient& s) {
  CheckEq(std::to_string(s.Quit()), "0", "exit code after StandinQuit");
  CLSID clsid{};
  Microsoft::WRL::ComPtr<IUnknown> unk;
  // The ProgID must still resolve, since the registry keys outlive the process. Otherwise
  // GetActiveObject could fail merely because clsid was left zeroed.
  Check(SUCCEEDED(CLSIDFromProgID(standin::kProgId, &clsid)) &&
            FAILED(GetActiveObject(clsid, nullptr, &unk)),
        "the running object table entry is gone after quitting");
}

}  // namespace

static int Run(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::printf("usage: logger_standin_selftest PATH\\logger_standin.exe\n");
    return 2;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring journalPath = std::wstring(temp) + L"logger_standin_selftest.txt";
  DeleteFileW(journalPath.c_str());
  try {
    // Declared inside the try block so that the client is destroyed before CoUninitialize. The
    // path is quoted because a temp folder may contain spaces.
    StandinClient s(argv[1], L"--band 7 --rx 14074 --journal \"" + journalPath + L"\"");
    StartupState(s);
    Dispatch entry = EntrySelectorAndJournalFile(s, journalPath);
    // Without an entry the tests below have nothing to call. The missing object is already counted
    // as a failure, and quitting is still tested.
    if (entry) {
      LogFrequency(s, entry.Get());
      BandAnswers(s, entry.Get());
      PushFrequencyAndAzimuth(s, entry.Get());
      ScriptedFailures(s, entry.Get());
      Delays(s, entry.Get());
      NamesAndErrors(s, entry.Get());
    }
    // Releases the proxy while the process that serves it is still running.
    entry.Reset();
    QuitCleanly(s);
  } catch (const std::exception& e) {
    // An exception skips the remaining tests but counts as a failure, so the exit code shows it.
    ++failed;
    std::printf("FAIL: %s\n", e.what());
  }
  DeleteFileW(journalPath.c_str());
  CoUninitialize();
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}

int main() {
  int argc = 0;
  // Splits the wide command line, so a path outside the ANSI code page survives. The array is one
  // block, freed by a single LocalFree.
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const int rc = Run(argc, argv);
  LocalFree(argv);
  return rc;
}
