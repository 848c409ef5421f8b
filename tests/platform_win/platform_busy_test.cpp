// SPDX-License-Identifier: MIT
// A busy logger: its refused calls are made again on a backing-off schedule within a bound, the
// window keeps painting and a click waits its turn meanwhile, and past the bound the operator is
// told that the logger is busy and what to do.
#include <gtest/gtest.h>

#include "platform/win/windows_api.h"
#include <oleauto.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/win/automation/busy_retry.h"
#include "platform/win/loop/busy_wait.h"
#include "platform/win/automation/dispatch_object.h"
#include "platform/win/window/win_form.h"
#include "platform/win/loop/win_loop_host.h"
#include "platform_test_support.h"

namespace {

using platform::ActionCancelled;
using platform::ActionKind;
using platform::ActionRestart;
using platform::Arg;
using platform::win::BusyRetry;
using platform::win::BusySchedule;
using platform::win::DispatchObject;
using std::chrono::milliseconds;
using namespace platform_test;

// A clock that moves only when the retry waits, and the waits it was asked for.
struct FakeTime {
  milliseconds now{5000};
  std::vector<long long> waits;
  std::vector<long long> asked_at;  // when the operator was asked
  std::vector<bool> answers;        // Retry (true) or Cancel, in turn; Cancel when they run out
  std::string asked;                // the last question
  // The retry on this clock, which the time keeps for the test's life.
  BusyRetry& Retry(BusySchedule schedule = {}) {
    retry = std::make_unique<BusyRetry>(
        schedule, [this] { return now; },
        [this](milliseconds wait) {
          waits.push_back(wait.count());
          now += wait;
        },
        [this](const std::string& question) {
          asked = question;
          const std::size_t turn = asked_at.size();
          asked_at.push_back(now.count());
          return turn < answers.size() && answers[turn];
        },
        actions);
    return *retry;
  }
  platform::ActionRunner actions;
  std::unique_ptr<BusyRetry> retry;
};

TEST(BusyRetry, MakesARefusedCallAgainBackingOffUntilTheBound) {
  struct Case {
    const char* name;
    std::vector<HRESULT> answers;  // the last one repeats
    HRESULT result;
    std::vector<long long> waits;
  };
  const HRESULT rejected = RPC_E_CALL_REJECTED;
  const HRESULT later = RPC_E_SERVERCALL_RETRYLATER;
  const Case cases[] = {
      {"taken at once", {S_OK}, S_OK, {}},
      {"another failure is no busy logger", {E_FAIL}, E_FAIL, {}},
      {"busy, then taken", {rejected, later, rejected, S_OK}, S_OK, {100, 200, 400}},
      {"busy, then another failure", {later, DISP_E_EXCEPTION}, DISP_E_EXCEPTION, {100}},
      // Doubling to the cap, then the last wait cut so that the last try comes at 10 s.
      {"busy past the bound",
       {rejected},
       rejected,
       {100, 200, 400, 800, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 500}},
      {"taken on the last try at the bound",
       {rejected, rejected, rejected, rejected, rejected, rejected, rejected, rejected, rejected,
        rejected, rejected, rejected, rejected, S_OK},
       S_OK,
       {100, 200, 400, 800, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTime time;
    std::size_t tries = 0;
    const HRESULT hr = time.Retry().Run([&] {
      const HRESULT answer = c.answers[std::min(tries, c.answers.size() - 1)];
      ++tries;
      return answer;
    });
    EXPECT_EQ(hr, c.result);
    EXPECT_EQ(time.waits, c.waits);
    EXPECT_EQ(tries, c.waits.size() + 1) << "a try after every wait, and one before them";
  }
}

// A clock that also moves during the call itself: the bound counts from the first refusal, not
// from the sum of the waits.
TEST(BusyRetry, TheBoundCountsTheCallsTimeToo) {
  FakeTime time;
  int tries = 0;
  const HRESULT hr = time.Retry().Run([&] {
    ++tries;
    time.now += milliseconds(2000);  // each refusal takes the logger 2 s
    return RPC_E_CALL_REJECTED;
  });
  EXPECT_EQ(hr, RPC_E_CALL_REJECTED);
  // First refused as 2 s have passed; later refusals 2.1, 4.3, 6.7 and 9.5 s after it, when
  // the last wait is cut to end at 10 s; refused once more after it, the call gives up.
  EXPECT_EQ(time.waits, (std::vector<long long>{100, 200, 400, 800, 500}));
  EXPECT_EQ(tries, 6);
}

// One patience for the whole action: a logger that takes each call only after a spell of refusals
// shorter than the patience still makes the action ask once the refusals add up to it. Retry
// starts the action again from its first step; Cancel stops it; the loop's push never waits
// inside a call: its first refusal fails the press, for its rule to press again whole.
TEST(BusyRetry, OnePatiencePerActionThenTheOperatorIsAsked) {
  struct Case {
    const char* name;
    ActionKind action;
    std::vector<bool> answers;
    int calls_taken;    // of the five the action makes
    std::string ended;  // "", "cancelled", "restart" or "failure"
    std::vector<long long> asked_at;
    std::size_t waits;
  };
  // Each call is refused for its first 3.5 s, then taken; the clock starts at 5 s.
  const Case cases[] = {
      // Calls 1 and 2 taken at 8.5 and 12 s after six waits each; the third still refused after
      // six more, as the patience ends.
      {"a click, Cancel", ActionKind::Click, {}, 2, "cancelled", {15000}, 18},
      {"a click, Retry", ActionKind::Click, {true}, 2, "restart", {15000}, 18},
      {"the start-up, Cancel", ActionKind::StartUp, {}, 2, "cancelled", {15000}, 18},
      {"the loop's push never waits", ActionKind::Push, {}, 0, "failure", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTime time;
    time.answers = c.answers;
    BusyRetry& retry = time.Retry();
    time.actions.Begin(c.action, "Get Data");
    int taken = 0;
    std::string ended;
    try {
      for (int call = 0; call < 5; ++call) {
        const milliseconds first_try = time.now;
        const HRESULT hr = retry.RunOrReport(
            [&] { return time.now - first_try < milliseconds(3500) ? RPC_E_CALL_REJECTED : S_OK; },
            "Vantic");
        EXPECT_EQ(hr, S_OK);
        ++taken;
      }
    } catch (const ActionCancelled&) {
      ended = "cancelled";
    } catch (const ActionRestart&) {
      ended = "restart";
    } catch (const platform::Failure&) {
      ended = "failure";
    }
    EXPECT_EQ(taken, c.calls_taken);
    EXPECT_EQ(ended, c.ended);
    EXPECT_EQ(time.asked_at, c.asked_at);
    EXPECT_EQ(time.waits.size(), c.waits);
  }
}

// The question names the action as the operator knows it and how long the logger has refused it
// in all, over every Retry of the same click; each Retry waits a whole patience again.
TEST(BusyRetry, TheQuestionSaysHowLongTheActionWasRefusedInAll) {
  FakeTime time;
  time.answers = {true, true, false};
  BusyRetry& retry = time.Retry();
  time.actions.Begin(ActionKind::Click, "Set Rig");
  std::vector<std::string> asked;
  for (;;) {
    try {
      retry.RunOrReport([] { return RPC_E_CALL_REJECTED; }, "Ostrel");
    } catch (const ActionRestart&) {
      asked.push_back(time.asked);
      continue;
    } catch (const ActionCancelled&) {
      asked.push_back(time.asked);
    }
    break;
  }
  EXPECT_EQ(time.asked_at, (std::vector<long long>{15000, 25000, 35000}));
  ASSERT_EQ(asked.size(), 3u);
  for (std::size_t i = 0; i < asked.size(); ++i) {
    const std::string refused =
        "it has refused Ostrel's Set Rig for " + std::to_string(10 * (i + 1)) + " s in all.";
    EXPECT_NE(asked[i].find(refused), std::string::npos) << asked[i];
  }
}

// A click whose write the logger took before it refused the rest: the question says first what
// the logger holds, then what Retry and Cancel do from there.
TEST(BusyRetry, TheQuestionAfterATakenWriteSaysWhatTheLoggerHolds) {
  FakeTime time;
  BusyRetry& retry = time.Retry();
  time.actions.Begin(ActionKind::Click, "Set Rig");
  time.actions.NoteTaken("144100 kHz");
  EXPECT_THROW(retry.RunOrReport([] { return RPC_E_CALL_REJECTED; }, "Vantic"), ActionCancelled);
  EXPECT_EQ(time.asked,
            "The logger has taken 144100 kHz; reading it back was refused. Finish or close what is "
            "open in the logger (a dialog, say), then click Retry. Retry makes Set Rig again from "
            "the start and sends 144100 kHz again. Cancel leaves the logger with 144100 kHz "
            "without reading it back, and Vantic keeps running. The logger is busy: it has "
            "refused Vantic's Set Rig for 10 s in all. " +
                platform::win::BusyReason(RPC_E_CALL_REJECTED));
}

// A click inside the start-up's wait has its own patience, and gives the start-up's back after it.
TEST(BusyRetry, AnActionInsideAnotherGivesItsPatienceBack) {
  FakeTime time;
  BusyRetry& retry = time.Retry();
  time.actions.Begin(ActionKind::StartUp);
  int refusals = 0;
  auto refused_twice = [&] { return ++refusals % 3 != 0 ? RPC_E_CALL_REJECTED : S_OK; };
  EXPECT_EQ(retry.Run(refused_twice), S_OK);  // the start-up's patience now runs from 5 s
  EXPECT_TRUE(time.actions.Run(ActionKind::Click, "Get Data", [&] {
    time.now += milliseconds(9000);
    // Refused for 2 s, past the end of the start-up's patience.
    const milliseconds start = time.now;
    EXPECT_EQ(retry.Run([&] {
      return time.now - start < milliseconds(2000) ? RPC_E_CALL_REJECTED : S_OK;
    }),
              S_OK)
        << "the click's own patience began at its refusal";
  }));
  EXPECT_THROW(retry.RunOrReport([] { return RPC_E_CALL_REJECTED; }, "Vantic"), ActionCancelled)
      << "back in the start-up, its patience had run out";
  EXPECT_NE(time.asked.find("Cancel ends Vantic."), std::string::npos) << time.asked;
}

// Lives on the test's stack; answers busy for the first `busy_names` lookups and `busy_invokes`
// calls, each with the code given.
class BusyDispatch : public IDispatch {
 public:
  HRESULT code = RPC_E_CALL_REJECTED;
  int busy_names = 0;
  int busy_invokes = 0;
  int names_asked = 0;
  int invokes = 0;
  int runs = 0;  // calls that were taken and run

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = (iid == IID_IUnknown || iid == IID_IDispatch) ? static_cast<IDispatch*>(this) : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* ids) override {
    ids[0] = 3;
    return ++names_asked <= busy_names ? code : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override {
    if (++invokes <= busy_invokes) return code;
    ++runs;
    *V_R8REF(&params->rgvarg[0]) += 1;  // the logger's answer lands in the caller's variable
    V_VT(result) = VT_I2;
    V_I2(result) = 6;
    return S_OK;
  }
};

std::string FailureOf(DispatchObject& object, double& frequency) {
  try {
    std::vector<Arg> args{Arg::DoubleRef(frequency)};
    object.Call("getband", args);
  } catch (const platform::Failure& failure) {
    return failure.what();
  } catch (const ActionCancelled&) {
    return "(cancelled)";
  }
  return "(no failure)";
}

std::shared_ptr<const DispatchObject::Patience> ShortPatience(FakeTime& time) {
  return std::make_shared<const DispatchObject::Patience>(DispatchObject::Patience{
      &time.Retry({milliseconds(100), milliseconds(1000), milliseconds(300)}), "Vantic"});
}

TEST(BusyLogger, ARefusedLookupOrCallIsMadeAgainAndRunsOnce) {
  for (HRESULT code : {RPC_E_CALL_REJECTED, RPC_E_SERVERCALL_RETRYLATER}) {
    SCOPED_TRACE(code);
    FakeTime time;
    BusyDispatch logger;
    logger.code = code;
    logger.busy_names = 1;
    logger.busy_invokes = 2;
    DispatchObject object(Microsoft::WRL::ComPtr<IDispatch>(&logger),
                          std::make_shared<const DispatchObject::Patience>(
                              DispatchObject::Patience{&time.Retry(), "Vantic"}));
    double frequency = 14000;
    std::vector<Arg> args{Arg::DoubleRef(frequency)};
    EXPECT_EQ(object.Call("getband", args).number, 6.0);
    EXPECT_EQ(logger.names_asked, 2);
    EXPECT_EQ(logger.invokes, 3);
    EXPECT_EQ(logger.runs, 1);
    EXPECT_EQ(frequency, 14001) << "the refused tries must not have touched the variable";
  }
}

// A name is looked up once for the life of one object: the second call of it goes straight to
// the member. Another object, as the next binding hands out, looks it up again.
TEST(BusyLogger, ANameIsLookedUpOncePerObject) {
  FakeTime time;
  BusyDispatch logger;
  logger.busy_names = 1;  // a refused lookup is not remembered
  auto patience = ShortPatience(time);
  for (int binding = 0; binding < 2; ++binding) {
    DispatchObject object(Microsoft::WRL::ComPtr<IDispatch>(&logger), patience);
    double frequency = 14000;
    for (int call = 0; call < 3; ++call) {
      std::vector<Arg> args{Arg::DoubleRef(frequency)};
      EXPECT_EQ(object.Call("getband", args).number, 6.0);
    }
  }
  EXPECT_EQ(logger.names_asked, 3) << "one refused and one answered lookup, then one per object";
  EXPECT_EQ(logger.runs, 6);
}

// Past the patience a click asks the operator, in words that lead with what to do and name the
// click; the loop's push gives its retry rule, at the first refusal, the failure that says the
// logger is busy. Where the system has no words for the code (Wine has none for these), the
// question gives its own.
TEST(BusyLogger, PastThePatienceTheOperatorIsToldTheLoggerIsBusy) {
  struct Case {
    const char* name;
    HRESULT code;
    bool in_lookup;
    std::string reason;
  };
  const Case cases[] = {
      {"lookup rejected", RPC_E_CALL_REJECTED, true,
       platform::win::BusyReason(RPC_E_CALL_REJECTED)},
      {"call rejected", RPC_E_CALL_REJECTED, false, platform::win::BusyReason(RPC_E_CALL_REJECTED)},
      {"call retry later", RPC_E_SERVERCALL_RETRYLATER, false,
       platform::win::BusyReason(RPC_E_SERVERCALL_RETRYLATER)},
  };
  const std::string question =
      "Finish or close what is open in the logger (a dialog, say), then click Retry. Cancel leaves "
      "what you clicked undone, and Vantic keeps running. The logger is busy: it has refused "
      "Vantic's Get Data for 1 s in all. ";
  const std::string failure = "The logger is busy: it refused Vantic's push of the reading. ";
  for (const Case& c : cases) {
    EXPECT_NE(c.reason.find("0x800"), std::string::npos) << "the code is given: " << c.reason;
    EXPECT_GT(c.reason.find("0x800"), 1u) << "and words before it: " << c.reason;
    for (ActionKind action : {ActionKind::Click, ActionKind::Push}) {
      SCOPED_TRACE(std::string(c.name) + (action == ActionKind::Click ? ", click" : ", push"));
      FakeTime time;
      BusyDispatch logger;
      logger.code = c.code;
      (c.in_lookup ? logger.busy_names : logger.busy_invokes) = 1000;
      auto patience = ShortPatience(time);
      time.actions.Begin(action, "Get Data");
      DispatchObject object(Microsoft::WRL::ComPtr<IDispatch>(&logger), patience);
      double frequency = 14000;
      if (action == ActionKind::Click) {
        EXPECT_EQ(FailureOf(object, frequency), "(cancelled)");
        EXPECT_EQ(time.asked, question + c.reason);
        EXPECT_EQ(time.waits, (std::vector<long long>{100, 200}))
            << "300 ms from the first refusal";
      } else {
        EXPECT_EQ(FailureOf(object, frequency), failure + c.reason);
        EXPECT_EQ(time.asked, "");
        EXPECT_EQ(time.waits, (std::vector<long long>{})) << "the push never waits in a call";
      }
      EXPECT_EQ(logger.runs, 0);
    }
  }
}

// The objects a call hands back wait out a busy logger just as the one that handed them out.
TEST(BusyLogger, AnObjectFromACallIsAsPatient) {
  FakeTime time;
  BusyDispatch entry;
  entry.busy_invokes = 1000;
  struct Document : BusyDispatch {
    IDispatch* entry = nullptr;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result,
                                     EXCEPINFO*, UINT*) override {
      V_VT(result) = VT_DISPATCH;
      V_DISPATCH(result) = entry;
      return S_OK;
    }
  } document;
  document.entry = &entry;
  auto patience = ShortPatience(time);
  time.actions.Begin(ActionKind::StartUp);
  DispatchObject object(Microsoft::WRL::ComPtr<IDispatch>(&document), patience);
  std::vector<Arg> none;
  platform::ObjectRef got = object.Call("GetEntry", none).object;
  ASSERT_TRUE(got);
  std::string message = "(no failure)";
  try {
    got->Call("getband", none);
  } catch (const ActionCancelled&) {
    message = "(cancelled)";
  }
  EXPECT_EQ(message, "(cancelled)") << "the entry's call waited its patience and asked";
  EXPECT_EQ(time.waits, (std::vector<long long>{100, 200}));
}

// The program's own wait keeps the window painting, and a click that comes meanwhile is only
// remembered: it runs in the next yield, after the handler that waited.
TEST(BusyLogger, TheWaitPaintsAndAClickWaitsItsTurn) {
  RecordingEvents events;
  platform::win::WinForm form(TestLayout(), events, GetModuleHandleW(nullptr), 96);
  platform::win::WinLoopHost host(form);
  form.Show();
  HWND window = form.Handle();
  bool painted_during_wait = false;
  events.on_click[kGo] = [&] {
    InvalidateRect(window, nullptr, TRUE);
    PostClick(window, kStop);
    PumpingWait(milliseconds(300));
    RECT left{};
    painted_during_wait = !GetUpdateRect(window, &left, FALSE);
    events.log.push_back("waited");
  };
  PostClick(window, kGo);
  host.Yield();
  EXPECT_TRUE(painted_during_wait) << "the window was not repainted during the wait";
  EXPECT_EQ(events.log,
            (std::vector<std::string>{"begin click 13", "waited", "end click 13", "click 15"}));
}

// The window's own wait: the dialog keys work (Tab moves the focus), an ordinary click is held
// for the next yield, and QUIT or the close box run at once, inside the handler that waits.
TEST(BusyLogger, TheWindowsWaitTakesKeysAndEndsOnQuit) {
  RecordingEvents events;
  events.ends_program = kStop;
  platform::win::WinForm form(TestLayout(), events, GetModuleHandleW(nullptr), 96);
  platform::win::WinLoopHost host(form);
  platform::win::BusyWait busy(form.Handle(), "Vantic");
  form.Show();
  HWND window = form.Handle();
  SetFocus(GetNextDlgTabItem(window, nullptr, FALSE));
  HWND focus_before_tab = nullptr;
  HWND focus_after_tab = nullptr;
  events.on_click[kGo] = [&] {
    if (focus_before_tab != nullptr) return;  // the held click, run again in the next yield
    focus_before_tab = GetFocus();
    PostClick(window, kGo);  // held: no handler inside another
    PostMessageW(focus_before_tab, WM_KEYDOWN, VK_TAB, 0);
    PostClick(window, kStop);
    PostMessageW(window, WM_CLOSE, 0, 0);
    busy.Wait(milliseconds(200));
    focus_after_tab = GetFocus();
    events.log.push_back("waited");
  };
  PostClick(window, kGo);
  host.Yield();
  ASSERT_NE(focus_before_tab, nullptr);
  EXPECT_EQ(focus_after_tab, GetNextDlgTabItem(window, focus_before_tab, FALSE))
      << "Tab did not move";
  EXPECT_EQ(events.log,
            (std::vector<std::string>{"begin click 13", "click 15", "close", "waited",
                                      "end click 13", "begin click 13", "end click 13"}));
}

}  // namespace
