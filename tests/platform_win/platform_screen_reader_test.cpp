// SPDX-License-Identifier: MIT
// What the window tells a screen reader: a captioned box's name, and one value-change event for
// each write that changes a box.
#include <gtest/gtest.h>
#include <ole2.h>
#include <oleacc.h>
#include <wrl/client.h>

#include <map>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/win/window/win_form.h"
#include "tools/drive/value_change_hook.h"
#include "platform_test_support.h"

namespace {

using Microsoft::WRL::ComPtr;
using platform::win::WinForm;
using namespace platform_test;

// The box's client object as a screen reader asks for it; nullptr when it answers none.
ComPtr<IAccessible> ObjectOf(HWND control) {
  ComPtr<IAccessible> object;
  if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                        __uuidof(IAccessible),
                                        reinterpret_cast<void**>(object.GetAddressOf())))) {
    return nullptr;
  }
  return object;
}

// The object's identity in this apartment: COM gives one IUnknown for each object, the object's
// own here and one proxy for it in another apartment, as long as someone holds it.
ComPtr<IUnknown> IdentityOf(const ComPtr<IAccessible>& object) {
  ComPtr<IUnknown> identity;
  if (object) object.As(&identity);
  return identity;
}

std::wstring NameOf(HWND control) {
  const ComPtr<IAccessible> object = ObjectOf(control);
  if (!object) return L"<no object>";
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  if (FAILED(object->get_accName(self, &name))) return L"<no name>";
  std::wstring result = name != nullptr ? std::wstring(name, SysStringLen(name)) : L"";
  SysFreeString(name);
  return result;
}

class ScreenReaderTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(ScreenReaderTest, ACaptionedBoxIsNamedByItsCaptionAndTheRestAsBefore) {
  RecordingEvents events;
  WinForm form(CaptionedLayout(), events, GetModuleHandleW(nullptr), 96);
  HWND window = form.Handle();
  EXPECT_EQ(NameOf(GetDlgItem(window, kText2)), L"Label");
  EXPECT_EQ(NameOf(GetDlgItem(window, kGo)), L"Go");
  // The named box still behaves as an edit box.
  form.SetText(kText2, "14074");
  EXPECT_EQ(form.GetText(kText2), "14074");
}

// A question from this apartment gets the object itself; one from another thread's apartment a
// proxy, whose release crosses back to the box's thread. However many questions come, the box
// answers all with one object: Wine's marshaller keeps every object it has handed out. Each
// question is asked while the first answer is still held, so an object made afresh for it would
// show as another identity.
TEST_F(ScreenReaderTest, EveryQuestionIsAnsweredWithTheBoxsOneObject) {
  RecordingEvents events;
  WinForm form(CaptionedLayout(), events, GetModuleHandleW(nullptr), 96);
  HWND text2 = GetDlgItem(form.Handle(), kText2);
  {
    const ComPtr<IUnknown> first = IdentityOf(ObjectOf(text2));
    ASSERT_TRUE(first);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(IdentityOf(ObjectOf(text2)).Get(), first.Get()) << "asked on the box's thread";
      EXPECT_EQ(NameOf(text2), L"Label");
    }
  }

  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::wstring heard;
  int other_objects = -1;
  std::thread reader([&] {
    CoInitialize(nullptr);
    {
      const ComPtr<IUnknown> first = IdentityOf(ObjectOf(text2));
      other_objects = first ? 0 : 1;
      for (int i = 0; i < 3; ++i) {
        if (IdentityOf(ObjectOf(text2)).Get() != first.Get()) ++other_objects;
        heard += NameOf(text2);
      }
    }
    CoUninitialize();
    SetEvent(done);
  });
  // The box's thread answers while the reader asks.
  while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
    PumpLikeAModalLoop();
  }
  reader.join();
  CloseHandle(done);
  EXPECT_EQ(heard, L"LabelLabelLabel");
  EXPECT_EQ(other_objects, 0) << "asked from another apartment";
}

TEST_F(ScreenReaderTest, RefusesACaptionOfNoTextBox) {
  const char* const targets[] = {"Text9", "Go", "Label1"};
  for (const char* target : targets) {
    platform::FormLayout layout = TestLayout();
    layout.controls[2].captions = target;
    RecordingEvents events;
    EXPECT_THROW(WinForm(layout, events, GetModuleHandleW(nullptr), 96), std::invalid_argument)
        << target;
  }
}

// Every EVENT_OBJECT_VALUECHANGE of this process, counted by window as the hook delivers them.
class ValueChangeCount {
 public:
  // Raises an event on `marker` and pumps until it comes back: the events raised before it have
  // then all been delivered.
  std::map<HWND, int> Delivered(HWND marker) {
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, marker, OBJID_CLIENT, CHILDID_SELF);
    const ULONGLONG deadline = GetTickCount64() + 60000;
    while (hook_.Count(marker) == 0 && GetTickCount64() < deadline) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      PumpLikeAModalLoop();
    }
    std::map<HWND, int> counts = hook_.Take();
    counts.erase(marker);
    return counts;
  }

 private:
  drive::ValueChangeHook hook_{GetCurrentProcessId()};
};

// Raises the event itself on every WM_SETTEXT, as Windows' own edit control does.
LRESULT CALLBACK AnnouncingEdit(HWND box, UINT message, WPARAM wparam, LPARAM lparam) {
  auto original = reinterpret_cast<WNDPROC>(GetPropW(box, L"test.original"));
  const LRESULT result = CallWindowProcW(original, box, message, wparam, lparam);
  if (message == WM_SETTEXT) {
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, box, OBJID_CLIENT, CHILDID_SELF);
  }
  return result;
}

TEST_F(ScreenReaderTest, EachWriteThatChangesABoxRaisesOneValueChange) {
  RecordingEvents events;
  WinForm form(CaptionedLayout(), events, GetModuleHandleW(nullptr), 96);
  HWND window = form.Handle();
  HWND text2 = GetDlgItem(window, kText2);
  HWND marker = GetDlgItem(window, kGo);
  ValueChangeCount count;

  struct Step {
    int box;
    const char* text;
    std::map<int, int> events;  // by control id
  };
  const Step steps[] = {
      {kText2, "14074", {{kText2, 1}}},
      {kText2, "14074", {}},  // the same text: no write, nothing to hear
      {kText2, "14075", {{kText2, 1}}},
      {kText1, "alpha", {}},  // as the table made it
      {kText1, "", {{kText1, 1}}},
  };
  for (const Step& step : steps) {
    form.SetText(step.box, step.text);
    std::map<HWND, int> want;
    for (const auto& [id, n] : step.events) want[GetDlgItem(window, id)] = n;
    EXPECT_EQ(count.Delivered(marker), want) << step.box << " <- \"" << step.text << "\"";
  }

  // A box that announces its own change is not announced twice.
  SetPropW(text2, L"test.original",
           reinterpret_cast<HANDLE>(GetWindowLongPtrW(text2, GWLP_WNDPROC)));
  SetWindowLongPtrW(text2, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AnnouncingEdit));
  // What the first write through a window procedure learns holds for the writes after it.
  for (const char* text : {"7", "8"}) {
    form.SetText(kText2, text);
    EXPECT_EQ(count.Delivered(marker), (std::map<HWND, int>{{text2, 1}})) << text;
  }
  SetWindowLongPtrW(text2, GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(GetPropW(text2, L"test.original")));
  RemovePropW(text2, L"test.original");
}

}  // namespace
