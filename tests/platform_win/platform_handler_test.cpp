// SPDX-License-Identifier: MIT
// When the window's handlers run: only from the yield's pump, never inside one another, and
// never with an exception escaping into the pump.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win/window/win_form.h"
#include "platform/win/loop/win_loop_host.h"
#include "platform_test_support.h"

namespace {

using platform::win::WinForm;
using platform::win::WinLoopHost;
using namespace platform_test;
using Log = std::vector<std::string>;

struct Failure {
  HWND owner;
  std::string message;
};

class Handlers : public testing::Test {
 protected:
  Handlers()
      : form_(TestLayout(), events_, GetModuleHandleW(nullptr), 96,
              [this](HWND owner, const std::string& message) {
                failures_.push_back({owner, message});
                if (on_failure_) on_failure_();
              }),
        host_(form_) {}

  HWND Window() { return form_.Handle(); }

  RecordingEvents events_;
  std::vector<Failure> failures_;
  std::function<void()> on_failure_;
  WinForm form_;
  WinLoopHost host_;
};

TEST_F(Handlers, AClickInTheYieldRunsThere) {
  PostClick(Window(), kGo);
  host_.Yield();
  EXPECT_EQ(events_.log, Log{"click 13"});
}

TEST_F(Handlers, APressedButtonReachesItsHandler) {
  form_.Show();
  PostMessageW(GetDlgItem(Window(), kStop), BM_CLICK, 0, 0);
  host_.Yield();
  EXPECT_EQ(events_.log, Log{"click 15"});
}

// Dispatched by someone else's modal loop, or sent, while the loop does its own work: clicks wait
// for the yield and run in the order they came, a click repeated back to back once; the close
// request runs at once, since it only ends the program.
TEST_F(Handlers, EventsOutsideTheYieldWaitForIt) {
  struct Route {
    const char* name;
    std::function<void(HWND)> deliver;
  };
  const Route routes[] = {
      {"sent",
       [](HWND w) {
         SendClick(w, kStop);
         SendClick(w, kGo);
         SendClick(w, kGo);
         SendClick(w, kStop);
         SendMessageW(w, WM_CLOSE, 0, 0);
       }},
      {"posted and pumped by a foreign modal loop",
       [](HWND w) {
         PostClick(w, kStop);
         PostClick(w, kGo);
         PostClick(w, kGo);
         PostClick(w, kStop);
         PostMessageW(w, WM_CLOSE, 0, 0);
         PumpLikeAModalLoop();
       }},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    events_.log.clear();
    route.deliver(Window());
    EXPECT_EQ(events_.log, Log{"close"});
    host_.Yield();
    EXPECT_EQ(events_.log, (Log{"close", "click 15", "click 13", "click 15"}))
        << "a later click overtook an earlier one, or the last was dropped";
    host_.Yield();
    EXPECT_EQ(events_.log.size(), 4u) << "a deferred event ran twice";
  }
}

// Clicks of one button held in one wait each run, in the order made, unless they are the same
// click again: Set Rig with 90 and then 180 typed is two clicks, 180 typed twice is one.
TEST_F(Handlers, HeldClicksAreMergedOnlyWithTheSameClick) {
  std::string typed;
  events_.read_at_click = [&] { return typed; };
  for (const char* azimuth : {"90", "180", "180", "90"}) {
    typed = azimuth;
    SendClick(Window(), kGo);
  }
  EXPECT_EQ(events_.log, Log{}) << "held for the yield";
  host_.Yield();
  EXPECT_EQ(events_.log, (Log{"click 13 90", "click 13 180", "click 13 90"}));
}

// A handler waiting in a cross-process call, whose modal loop dispatches the next clicks: they
// run after it, at the end of the yield, in the order they came, not inside it; the close request
// runs at once.
TEST_F(Handlers, ClicksDuringAHandlerRunAfterIt) {
  struct Wait {
    const char* name;
    std::function<void(WinLoopHost&)> pump;
  };
  const Wait waits[] = {
      {"foreign modal loop", [](WinLoopHost&) { PumpLikeAModalLoop(); }},
      {"a yield of its own", [](WinLoopHost& host) { host.Yield(); }},
  };
  for (const Wait& wait : waits) {
    SCOPED_TRACE(wait.name);
    events_.log.clear();
    bool first = true;
    events_.on_click[kGo] = [&] {
      if (!first) return;
      first = false;
      PostClick(Window(), kStop);
      PostClick(Window(), kGo);
      PostClick(Window(), kStop);
      PostMessageW(Window(), WM_CLOSE, 0, 0);
      wait.pump(host_);
    };
    events_.on_click[kStop] = [] {};
    PostClick(Window(), kGo);
    host_.Yield();
    EXPECT_EQ(events_.log,
              (Log{"begin click 13", "close", "end click 13", "begin click 15", "end click 15",
                   "begin click 13", "end click 13", "begin click 15", "end click 15"}));
  }
}

// A click that a deferred handler's wait dispatches waits behind it, and runs after it.
TEST_F(Handlers, ClicksDuringADeferredHandlerRunAfterIt) {
  events_.on_click[kGo] = [&] {
    PostClick(Window(), kStop);
    PumpLikeAModalLoop();
  };
  SendClick(Window(), kGo);
  host_.Yield();
  EXPECT_EQ(events_.log, (Log{"begin click 13", "end click 13", "click 15"}));
  host_.Yield();
  EXPECT_EQ(events_.log.size(), 3u) << "a deferred click ran twice";
}

TEST_F(Handlers, TheFrameCloseAsksTheProgramAndKeepsTheWindow) {
  const UINT kinds[] = {WM_CLOSE, WM_SYSCOMMAND};
  for (UINT kind : kinds) {
    SCOPED_TRACE(kind == WM_CLOSE ? "WM_CLOSE" : "SC_CLOSE (Alt+F4, close box)");
    events_.log.clear();
    PostMessageW(Window(), kind, kind == WM_CLOSE ? 0 : SC_CLOSE, 0);
    host_.Yield();
    EXPECT_EQ(events_.log, Log{"close"});
    EXPECT_TRUE(IsWindow(Window()));
  }
}

// Escape and Enter make the dialog manager send IDCANCEL/IDOK; a text box sends notifications.
TEST_F(Handlers, CommandsThatAreNoButtonClicksRunNothing) {
  form_.Show();
  PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
  PostMessageW(Window(), WM_COMMAND, MAKEWPARAM(kText1, EN_CHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(Window(), kText1)));
  host_.Yield();
  form_.SetText(kText1, "changed");
  host_.Yield();
  EXPECT_TRUE(events_.log.empty());
}

TEST_F(Handlers, AHandlersFailureGoesToTheReportAndNotIntoThePump) {
  struct Case {
    const char* name;
    std::function<void()> body;
    const char* message;
  };
  const Case cases[] = {
      {"std::exception", [] { throw std::runtime_error("The logger refused the call getband"); },
       "The logger refused the call getband"},
      {"a fault of the program", [] { throw std::out_of_range("no such box"); },
       "Start the program again, and if this comes back, report it with these words. An internal "
       "error stopped the program: no such box"},
      {"memory exhausted", [] { throw std::bad_alloc(); },
       "Close some other programs, then start this one again. It ran out of memory."},
      {"anything else", [] { throw 7; },
       "Start the program again, and if this comes back, report it with what you were doing. An "
       "unexpected error stopped the program."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    failures_.clear();
    events_.log.clear();
    events_.on_click[kGo] = c.body;
    events_.on_close = c.body;
    PostClick(Window(), kGo);
    host_.Yield();
    SendMessageW(Window(), WM_CLOSE, 0, 0);  // deferred, then run by the yield
    host_.Yield();
    ASSERT_EQ(failures_.size(), 2u);
    for (const Failure& failure : failures_) {
      EXPECT_EQ(failure.owner, Window());
      EXPECT_EQ(failure.message, c.message);
    }
    // The gate is free again once the report returns.
    PostClick(Window(), kStop);
    host_.Yield();
    EXPECT_EQ(events_.log.back(), "click 15");
  }
}

// The report's message box dispatches messages too; nothing may run behind it.
TEST_F(Handlers, NothingRunsWhileAFailureIsReported) {
  events_.on_click[kGo] = [] { throw std::runtime_error("broken"); };
  on_failure_ = [&] {
    PostClick(Window(), kStop);
    PumpLikeAModalLoop();
    EXPECT_EQ(events_.log, Log{"begin click 13"});
  };
  PostClick(Window(), kGo);
  host_.Yield();
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_EQ(events_.log, (Log{"begin click 13", "click 15"}));
}

}  // namespace
