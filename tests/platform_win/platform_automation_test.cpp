// SPDX-License-Identifier: MIT
// Late-bound calls across the process boundary, against the logger stand-in (tools/standin):
// what arrives, as the stand-in's journal writes it down; what it writes back; its refusals in
// plain words; a slow call whose modal loop dispatches a click; a busy logger waited out, and
// reported past the bound. Also what the binding tells the operator when there is no logger to
// bind, or when the logger is busy as the lookup reaches it.
#include <gtest/gtest.h>

#include "platform/win/windows_api.h"
#include <oleauto.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/failure.h"
#include "platform/win/automation/busy_retry.h"
#include "platform/win/automation/dispatch_object.h"
#include "platform/win/automation/win_automation.h"
#include "platform/win/window/win_form.h"
#include "platform/win/loop/win_loop_host.h"
#include "platform_test_support.h"
#include "station/logger_link.h"
#include "tools/drive/standin_client.h"
#include "tools/drive/text_convert.h"

namespace {

using platform::Arg;
using platform::ObjectRef;
using namespace platform_test;

class Standin : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    CoInitialize(nullptr);
    // The build makes the stand-in before these tests; one that is missing fails them.
    standin_ = std::make_unique<drive::StandinClient>(drive::Widen(STANDIN_EXE));
    retry_ = std::make_unique<platform::win::BusyRetry>(platform::win::BusySchedule{},
                                                        platform::win::SteadyNow, PumpingWait,
                                                        nullptr, TestActions());
    TestActions().Begin(platform::ActionKind::StartUp);
    document_ = platform::win::WinAutomation("Vantic", retry_.get())
                    .GetActiveObject(station::kLoggerProgId);
  }

  static void TearDownTestSuite() {
    document_.reset();
    retry_.reset();
    standin_.reset();  // quits it
    CoUninitialize();
  }

  void SetUp() override {
    ASSERT_TRUE(document_) << "the logger stand-in did not start or announce its document";
    std::vector<Arg> args{Arg::Int16Ref(radio_)};
    entry_ = document_->Call("GetEntry", args).object;
    ASSERT_TRUE(entry_);
    standin_->ClearJournal();
  }

  // The journal's lines without what each call answered.
  std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    for (const std::string& line : standin_->Journal()) {
      calls.push_back(line.substr(0, line.find(" -> ")));
    }
    return calls;
  }

  std::string FailureOf(ObjectRef& object, const char* name) {
    try {
      std::vector<Arg> none;
      object->Call(name, none);
    } catch (const platform::Failure& failure) {
      return failure.what();
    }
    return "(no failure)";
  }

  static inline std::unique_ptr<drive::StandinClient> standin_;
  static inline ObjectRef document_;
  static inline std::unique_ptr<platform::win::BusyRetry> retry_;  // the wait for a busy logger
  std::int16_t radio_ = 1;
  ObjectRef entry_;
};

TEST_F(Standin, ArgumentsArriveWithTheirKindsAndPassing) {
  std::int16_t mode = 0, split = 0;
  double rx = 0, tx = 0, pushed = 14250.5;
  std::vector<Arg> get_entry{Arg::Int16Ref(radio_)};
  std::vector<Arg> get_entry_empty{Arg::EmptyRef()};
  std::vector<Arg> frequency{Arg::Int16Ref(mode), Arg::DoubleRef(rx), Arg::DoubleRef(tx),
                             Arg::Int16Ref(split)};
  std::vector<Arg> azimuth{Arg::Double(123.5)};
  std::vector<Arg> push{Arg::Int16(0), Arg::DoubleRef(pushed), Arg::DoubleRef(pushed),
                        Arg::Int16(0)};
  std::vector<Arg> none;
  document_->Call("GetEntry", get_entry);
  document_->Call("getentry", get_entry_empty);
  entry_->Call("getlogfrequency", frequency);
  entry_->Call("SetAntennaAzimuth", azimuth);
  entry_->Call("SetLogFrequencyEx", push);
  const platform::CallResult band = entry_->Call("getband", none);

  const std::vector<std::string> expected{
      "GetEntry(I2 byref 1)",
      "getentry(VARIANT byref EMPTY)",
      "getlogfrequency(I2 byref 0, R8 byref 0, R8 byref 0, I2 byref 0)",
      "SetAntennaAzimuth(R8 byval 123.5)",
      "SetLogFrequencyEx(I2 byval 0, R8 byref 14250.5, R8 byref 14250.5, I2 byval 0)",
      "getband()",
  };
  EXPECT_EQ(Calls(), expected);
  EXPECT_EQ(band.number, 6.0);
}

TEST_F(Standin, WhatTheLoggerWritesBackLandsInTheCallersVariables) {
  standin_->Set(L"mode", 3L);
  standin_->Set(L"rx", 14074.0);
  standin_->Set(L"tx", 14076.5);
  standin_->Set(L"split", 1L);
  std::int16_t mode = 0, split = 0;
  double rx = 0, tx = 0;
  std::vector<Arg> frequency{Arg::Int16Ref(mode), Arg::DoubleRef(rx), Arg::DoubleRef(tx),
                             Arg::Int16Ref(split)};
  entry_->Call("getlogfrequency", frequency);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(rx, 14074);
  EXPECT_EQ(tx, 14076.5);
  EXPECT_EQ(split, 1);

  standin_->WriteBack(L"GetEntry", 1, short{2});
  std::vector<Arg> get_entry{Arg::Int16Ref(radio_)};
  document_->Call("GetEntry", get_entry);
  standin_->ClearWriteBack(L"GetEntry", 1);
  EXPECT_EQ(radio_, 2);
}

TEST_F(Standin, RefusalsAreSaidInPlainWords) {
  standin_->Fail(L"getband", 1);
  EXPECT_EQ(FailureOf(entry_, "getband"),
            "Put right in the logger what it reports here, then start Vantic again. The logger "
            "refused the call getband: The logger refused getband (error 0x80004005)");
  EXPECT_EQ(FailureOf(entry_, "getvolume"),
            "Check that the logger is the one Vantic works with and that nothing in it is waiting "
            "for you, then start Vantic again. The logger does not know the call \"getvolume\": "
            "Error 0x80020006");
}

// The handler waits in a slow call; COM's modal loop dispatches a click meanwhile. It must wait
// for the handler to end. (Wine's modal loop dispatches sent messages but leaves posted ones in
// the queue, so the click is sent, from another thread.)
TEST_F(Standin, AClickDuringASlowCallRunsAfterTheHandler) {
  RecordingEvents events;
  platform::win::WinForm form(TestLayout(), events, GetModuleHandleW(nullptr), 96);
  platform::win::WinLoopHost host(form);
  HWND window = form.Handle();
  standin_->Delay(L"getband", 1500);
  std::atomic<bool> sending{false}, delivered{false};
  bool delivered_during_call = false;
  events.on_click[kGo] = [&] {
    // The click is sent as the call begins: it arrives after this thread last looked at its
    // queue, so it wakes the modal loop whether it comes before the loop waits or during the
    // wait. The handler only waits until the clicker is on its way; the call takes 1.5 s.
    std::thread clicker([&] {
      sending = true;
      DWORD_PTR ignored = 0;
      delivered = SendMessageTimeoutW(window, WM_COMMAND, MAKEWPARAM(kStop, BN_CLICKED),
                                      reinterpret_cast<LPARAM>(GetDlgItem(window, kStop)),
                                      SMTO_NORMAL, 10000, &ignored) != 0;
    });
    while (!sending) SwitchToThread();
    std::vector<Arg> none;
    entry_->Call("getband", none);
    delivered_during_call = delivered;
    clicker.join();
    events.log.push_back("call returned");
  };
  PostClick(window, kGo);
  host.Yield();
  standin_->Delay(L"getband", 0);
  EXPECT_TRUE(delivered_during_call)
      << "the modal loop did not dispatch the click; nothing was tested";
  EXPECT_EQ(events.log, (std::vector<std::string>{"begin click 13", "call returned", "end click 13",
                                                  "click 15"}));
}

// A logger that is busy for a moment, in each of the ways a logger can be: the call is made
// again once it is over and runs once.
TEST_F(Standin, ACallRefusedByABusyLoggerIsMadeAgainAndRunsOnce) {
  for (drive::BusyWay way :
       {drive::BusyWay::Filter, drive::BusyWay::CallRejected, drive::BusyWay::RetryLater}) {
    SCOPED_TRACE(drive::Narrow(drive::BusyWayName(way)));
    const long refused_before = standin_->Refusals();
    standin_->Busy(way, std::chrono::milliseconds(600));
    std::vector<Arg> none;
    EXPECT_EQ(entry_->Call("getband", none).number, 6.0);
    EXPECT_GT(standin_->Refusals(), refused_before) << "the logger was not busy; nothing tested";
    EXPECT_EQ(Calls(), std::vector<std::string>{"getband()"});
    standin_->ClearJournal();
  }
}

// A busy retry with a short patience, for a start-up of its own: the test's action begins anew.
platform::win::BusyRetry Impatient() {
  TestActions().Begin(platform::ActionKind::StartUp);
  return platform::win::BusyRetry(
      {std::chrono::milliseconds(100), std::chrono::milliseconds(1000),
       std::chrono::milliseconds(300)},
      [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
      },
      PumpingWait, nullptr, TestActions());
}

// Past the bound a call across the process boundary says that the logger is busy (with no one to
// ask, as here, the action fails).
TEST_F(Standin, ALoggerBusyPastTheBoundIsReportedAsBusy) {
  platform::win::BusyRetry retry = Impatient();
  ObjectRef document =
      platform::win::WinAutomation("Vantic", &retry).GetActiveObject(station::kLoggerProgId);
  standin_->Busy(drive::BusyWay::CallRejected, std::chrono::milliseconds(3000));
  EXPECT_EQ(FailureOf(document, "GetEntry"),
            "The logger is busy: it refused Vantic's start-up. The logger turned the call away "
            "(error 0x80010001).");
  standin_->Busy(drive::BusyWay::CallRejected, std::chrono::milliseconds(0));
  EXPECT_EQ(Calls(), std::vector<std::string>{}) << "a refused call ran";
}

// A ProgID of the test's own, registered for a class nobody runs, for as long as it lives.
class ScopedRegistration {
 public:
  ScopedRegistration(const wchar_t* prog_id, const CLSID& clsid)
      : key_(std::wstring(L"Software\\Classes\\") + prog_id) {
    wchar_t text[64];
    StringFromGUID2(clsid, text, 64);
    written_ =
        RegSetKeyValueW(HKEY_LOCAL_MACHINE, (key_ + L"\\CLSID").c_str(), nullptr, REG_SZ, text,
                        static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }
  ~ScopedRegistration() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, key_.c_str()); }
  ScopedRegistration(const ScopedRegistration&) = delete;
  ScopedRegistration& operator=(const ScopedRegistration&) = delete;
  bool written() const { return written_; }

 private:
  std::wstring key_;
  bool written_ = false;
};

// A running object that offers nothing but IUnknown: not a logger the programs can drive.
class PlainObject : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = iid == IID_IUnknown ? static_cast<IUnknown*>(this) : nullptr;
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references_); }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--references_); }

 private:
  std::atomic<LONG> references_{1};
};

// {0B9E6F21-5C47-4D1A-8E63-2F7A91C4D508}: registered by this test only, never by a server.
constexpr CLSID kNobodysClass = {
    0x0b9e6f21, 0x5c47, 0x4d1a, {0x8e, 0x63, 0x2f, 0x7a, 0x91, 0xc4, 0xd5, 0x08}};

// Wine has no text of its own for these codes, so each message ends with the code alone.
TEST(Binding, WithoutALoggerTheOperatorIsToldWhatToDoFirst) {
  enum class Station { NothingRegistered, RegisteredNotRunning, RunningWithoutAutomation };
  struct Case {
    const char* name;
    Station station;
    const char* program;
    std::string expected;
  };
  const Case cases[] = {
      {"not installed", Station::NothingRegistered, "Vantic",
       "Install the logger on this computer, or run its registration again, then start Vantic "
       "again. No logger is installed: nothing is registered as \"station.test-logger\" on this "
       "computer. Error 0x800401F3"},
      {"installed, not running; no program name", Station::RegisteredNotRunning, "",
       "Start the logger, then start this program again. No running logger was found: nothing is "
       "registered as \"station.test-logger\" in the running object table. The logger and this "
       "program must run at the same level, both as administrator or neither. Error 0x800401E3"},
      // Without a busy retry the lookup is made once; its refused query is told as a busy logger's.
      {"running without automation", Station::RunningWithoutAutomation, "Ostrel",
       "The logger is busy: it turned the lookup away. The logger did not hand out its "
       "automation interface (error 0x80004002)."},
  };
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  PlainObject object;  // outlives whatever the running object table still holds of it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ScopedRegistration> registration;
    if (c.station != Station::NothingRegistered) {
      registration.emplace(L"station.test-logger", kNobodysClass);
      ASSERT_TRUE(registration->written());
    }
    DWORD cookie = 0;
    if (c.station == Station::RunningWithoutAutomation) {
      ASSERT_EQ(RegisterActiveObject(&object, kNobodysClass, ACTIVEOBJECT_STRONG, &cookie), S_OK);
    }
    std::string message = "(no failure)";
    try {
      platform::win::WinAutomation(c.program).GetActiveObject("station.test-logger");
    } catch (const platform::Failure& failure) {
      message = failure.what();
    }
    if (cookie != 0) RevokeActiveObject(cookie, nullptr);
    EXPECT_EQ(message, c.expected);
  }
  CoUninitialize();
}

// A running object that is busy when asked for its automation interface, as a logger with a
// dialog open is when the lookup reaches it; then it answers that it has none. Under Wine a busy
// logger's refused query comes back as E_NOINTERFACE itself, the same answer as a logger without
// the interface: both are waited out, and past the patience told as a busy logger.
class BusyAtTheLookup : public PlainObject {
 public:
  int busy_answers = 0;
  int asked = 0;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid != IID_IDispatch) return PlainObject::QueryInterface(iid, out);
    *out = nullptr;
    return ++asked <= busy_answers ? RPC_E_CALL_REJECTED : E_NOINTERFACE;
  }
};

TEST(Binding, ABusyLoggerAtTheLookupIsWaitedOut) {
  struct Case {
    const char* name;
    int busy_answers;
    int asked;
    std::string expected;
  };
  const Case cases[] = {
      {"busy for a moment, then no interface past the bound", 2, 3,
       "The logger is busy: it refused Ostrel's start-up. The logger did not hand out its "
       "automation interface (error 0x80004002)."},
      {"busy past the bound", 1000, 3,
       "The logger is busy: it refused Ostrel's start-up. The logger turned the call away (error "
       "0x80010001)."},
  };
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BusyAtTheLookup object;
    object.busy_answers = c.busy_answers;
    ScopedRegistration registration(L"station.test-logger", kNobodysClass);
    ASSERT_TRUE(registration.written());
    DWORD cookie = 0;
    ASSERT_EQ(RegisterActiveObject(&object, kNobodysClass, ACTIVEOBJECT_STRONG, &cookie), S_OK);
    std::string message = "(no failure)";
    try {
      platform::win::BusyRetry retry = Impatient();
      platform::win::WinAutomation("Ostrel", &retry).GetActiveObject("station.test-logger");
    } catch (const platform::Failure& failure) {
      message = failure.what();
    }
    RevokeActiveObject(cookie, nullptr);
    EXPECT_EQ(message, c.expected);
    EXPECT_GE(object.asked, c.asked) << "asked once and again after 100 and 200 ms";
  }
  CoUninitialize();
}

}  // namespace
