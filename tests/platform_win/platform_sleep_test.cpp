// SPDX-License-Identifier: MIT
// The poll loop's sleep: it answers other programs at once -- a screen reader's question to a box
// and its calls into the box's object, a repaint -- while the operator's clicks and keys stay
// queued for the yield, and it lasts its whole length however often it is woken.
#include <gtest/gtest.h>
#include <ole2.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/window/win_form.h"
#include "platform/win/loop/win_loop_host.h"
#include "tools/drive/screen_reader.h"
#include "platform_test_support.h"

namespace {

using platform::win::WinForm;
using platform::win::WinLoopHost;
using namespace platform_test;
using Log = std::vector<std::string>;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr unsigned kPollSleepMs = 250;

// Until a message another thread sends waits in this thread's queue, without answering it.
bool WaitForSentMessage() {
  const auto give_up = Clock::now() + 30s;
  while ((HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) == 0) {
    if (Clock::now() >= give_up) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Another thread of this process stands for the other program: what it sends or calls reaches
// this thread as another process's would, through the window's queue and COM's.
class Caller {
 public:
  explicit Caller(std::function<void()> work)
      : thread_([this, work = std::move(work)] {
          CoInitializeEx(nullptr, COINIT_MULTITHREADED);
          work();
          CoUninitialize();
          done_ = true;
        }) {}
  ~Caller() {
    // A caller left waiting on this thread is answered here, so that it can end.
    while (!done_) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      PumpLikeAModalLoop();
    }
    thread_.join();
  }
  Caller(const Caller&) = delete;
  Caller& operator=(const Caller&) = delete;

  bool Done() const { return done_; }

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

class PollSleep : public testing::Test {
 protected:
  PollSleep() : form_(CaptionedLayout(), events_, GetModuleHandleW(nullptr), 96), host_(form_) {}
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }

  HWND Window() { return form_.Handle(); }

  // Sleeps as the loop does until `done` holds: nothing but the sleep answers meanwhile. Each
  // sleep must last its whole length, however much it answered.
  bool SleepUntil(const std::function<bool()>& done) {
    const auto give_up = Clock::now() + 30s;
    while (!done()) {
      if (Clock::now() >= give_up) return false;
      const auto start = Clock::now();
      host_.Sleep(kPollSleepMs);
      EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(kPollSleepMs))
          << "the sleep ended before its time";
    }
    return true;
  }

  RecordingEvents events_;
  WinForm form_;
  WinLoopHost host_;
};

// A screen reader's round trip: WM_GETOBJECT sent to the box, then four calls into the object it
// answers with, each one COM posts to this thread. The first waits before the sleep begins, the
// calls come during it.
TEST_F(PollSleep, AScreenReaderIsAnsweredInTheSleep) {
  form_.Show();
  form_.SetText(kText2, "14074");
  HWND box = GetDlgItem(Window(), kText2);
  drive::AccessibleReading reading;
  Caller reader([&] { reading = drive::ReadAccessible(box); });
  ASSERT_TRUE(WaitForSentMessage());
  ASSERT_TRUE(SleepUntil([&] { return reader.Done(); })) << "the screen reader got no answer";
  EXPECT_EQ(reading.found, S_OK);
  EXPECT_EQ(reading.name, "Label");
  EXPECT_EQ(reading.value, "14074");
  EXPECT_TRUE(events_.log.empty());
}

// What the operator does reaches the window only at the yield: after the sleep it is still
// queued, no handler has run, and the yield then runs it as before.
TEST_F(PollSleep, ClicksAndKeysWaitForTheYield) {
  form_.Show();
  struct Input {
    const char* what;
    int target;  // 0 for the form itself
    UINT message;
    WPARAM wparam;
    Log after_yield;
  };
  const Input inputs[] = {
      {"a click", 0, WM_COMMAND, MAKEWPARAM(kGo, BN_CLICKED), {"click 13"}},
      {"the close box", 0, WM_SYSCOMMAND, SC_CLOSE, {"close"}},
      {"Tab", kText1, WM_KEYDOWN, VK_TAB, {}},
  };
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.what);
    events_.log.clear();
    HWND target = input.target == 0 ? Window() : GetDlgItem(Window(), input.target);
    const LPARAM lparam =
        input.message == WM_COMMAND ? reinterpret_cast<LPARAM>(GetDlgItem(Window(), kGo)) : 0;
    PostMessageW(target, input.message, input.wparam, lparam);
    host_.Sleep(kPollSleepMs);
    MSG queued;
    EXPECT_TRUE(PeekMessageW(&queued, target, input.message, input.message, PM_NOREMOVE))
        << "taken from the queue during the sleep";
    EXPECT_TRUE(events_.log.empty());
    host_.Yield();
    EXPECT_EQ(events_.log, input.after_yield);
    EXPECT_FALSE(PeekMessageW(&queued, target, input.message, input.message, PM_NOREMOVE));
  }
}

// Another program may press a button by sending it BM_CLICK, or close the window by sending
// WM_CLOSE. The sleep answers the message; the click's handler waits for the yield, and the close
// request, which only ends the program, runs at once.
TEST_F(PollSleep, WhatAnotherProgramSendsRunsNoHandlerInTheSleep) {
  form_.Show();
  struct Sent {
    const char* what;
    int target;  // 0 for the form itself
    UINT message;
    Log at_once;
    Log after_yield;
  };
  const Sent sends[] = {
      {"BM_CLICK", kStop, BM_CLICK, {}, {"click 15"}},
      {"WM_CLOSE", 0, WM_CLOSE, {"close"}, {"close"}},
  };
  for (const Sent& sent : sends) {
    SCOPED_TRACE(sent.what);
    events_.log.clear();
    HWND target = sent.target == 0 ? Window() : GetDlgItem(Window(), sent.target);
    Caller sender([&] { SendMessageW(target, sent.message, 0, 0); });
    ASSERT_TRUE(SleepUntil([&] { return sender.Done(); })) << "the sender got no answer";
    EXPECT_EQ(events_.log, sent.at_once);
    host_.Yield();
    EXPECT_EQ(events_.log, sent.after_yield);
  }
}

TEST_F(PollSleep, RepaintsTheWindow) {
  form_.Show();
  HWND box = GetDlgItem(Window(), kText1);
  UpdateWindow(Window());
  InvalidateRect(box, nullptr, TRUE);
  ASSERT_TRUE(GetUpdateRect(box, nullptr, FALSE));
  host_.Sleep(kPollSleepMs);
  EXPECT_FALSE(GetUpdateRect(box, nullptr, FALSE)) << "still waiting for its repaint";
}

}  // namespace
