// SPDX-License-Identifier: MIT
#include "platform/win/window/win_form.h"

#include <algorithm>
#include <stdexcept>

#include "platform/failure.h"
#include "platform/win/process/failure_report.h"
#include "platform/win/accessibility/named_box.h"
#include "platform/win/program_resources.h"
#include "platform/win/window/screen_dpi.h"
#include "platform/win/system_text.h"
#include "platform/win/text_convert.h"
#include "platform/win/accessibility/value_change.h"

namespace platform::win {

namespace {

constexpr const wchar_t* kWindowClass = L"StationTools.Form";
constexpr DWORD kFrameStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kFrameExStyle = 0;

// Enter and Escape make the dialog manager send IDOK and IDCANCEL; a control with either id would
// be "clicked" by them. An id must also fit the 16 bits of a command.
void CheckIds(const FormLayout& layout) {
  std::vector<int> seen;
  for (const ControlSpec& item : layout.controls) {
    const std::string name = item.name != nullptr ? item.name : "?";
    if (item.id == IDOK || item.id == IDCANCEL) {
      throw std::invalid_argument("control " + name + " uses id " + std::to_string(item.id) +
                                  ", which Enter or Escape would send");
    }
    if (item.id < 0 || item.id > 0xFFFF) {
      throw std::invalid_argument("control " + name + " has an id outside 0..65535");
    }
    if (std::find(seen.begin(), seen.end(), item.id) != seen.end()) {
      throw std::invalid_argument("control " + name + " repeats id " + std::to_string(item.id));
    }
    seen.push_back(item.id);
  }
}

// A caption must stand for a text box of the same table.
void CheckCaptions(const FormLayout& layout) {
  for (const ControlSpec& item : layout.controls) {
    if (item.captions == nullptr) continue;
    const ControlSpec* box = FindControl(layout, item.captions);
    if (box == nullptr || box->kind != ControlKind::TextBox) {
      throw std::invalid_argument(std::string("control ") +
                                  (item.name != nullptr ? item.name : "?") + " captions " +
                                  item.captions + ", which is no text box of the window");
    }
  }
}

void RegisterFormClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  // The program's own icon for the caption and the task bar; a test's executable has none.
  window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(STATION_PROGRAM_ICON));
  if (window_class.hIcon == nullptr) window_class.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  window_class.hIconSm = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(STATION_PROGRAM_ICON), IMAGE_ICON,
                 GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  window_class.lpszClassName = kWindowClass;
  if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw Failure("The window class could not be registered: " + SystemText(GetLastError()));
  }
}

struct ControlStyle {
  const wchar_t* window_class;
  DWORD style;
  DWORD ex_style;
};

ControlStyle StyleFor(const ControlSpec& item) {
  const bool centred = item.align == Align::Center;
  switch (item.kind) {
    case ControlKind::TextBox:
      return {L"EDIT",
              static_cast<DWORD>(WS_TABSTOP | ES_AUTOHSCROLL | (centred ? ES_CENTER : ES_LEFT)),
              item.caption_box ? 0u : static_cast<DWORD>(WS_EX_CLIENTEDGE)};
    case ControlKind::Label:
      return {L"STATIC", static_cast<DWORD>(centred ? SS_CENTER : SS_LEFT), 0};
    case ControlKind::Button: return {L"BUTTON", static_cast<DWORD>(WS_TABSTOP | BS_PUSHBUTTON), 0};
  }
  throw std::invalid_argument("unknown control kind");
}

}  // namespace

WinForm::WinForm(const FormLayout& layout, FormEvents& events, HINSTANCE instance, int dpi,
                 FailureHandler on_handler_failure)
    : caption_(Widen(layout.caption != nullptr ? layout.caption : "")),
      dpi_(dpi > 0 ? dpi : ScreenDpi()),
      on_handler_failure_(std::move(on_handler_failure)),
      fonts_(dpi_),
      gate_(events, [this](const std::string& message) { ReportHandlerFailure(message); }) {
  CheckIds(layout);
  CheckCaptions(layout);
  RegisterFormClass(instance, &WinForm::WindowProc);
  CreateFrame(layout, instance);
  try {
    for (const ControlSpec& item : layout.controls) CreateControl(item, instance);
    NameCaptionedBoxes(layout);
  } catch (...) {
    DestroyWindow(hwnd_);
    throw;
  }
}

WinForm::~WinForm() {
  // The controls go with the window, before the fonts they use.
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

void WinForm::CreateFrame(const FormLayout& layout, HINSTANCE instance) {
  RECT frame{0, 0, TwipsToPixels(layout.client_width, dpi_),
             TwipsToPixels(layout.client_height, dpi_)};
  AdjustWindowRectEx(&frame, kFrameStyle, FALSE, kFrameExStyle);
  // WM_NCCREATE stores `this` and sets hwnd_.
  HWND created = CreateWindowExW(kFrameExStyle, kWindowClass, caption_.c_str(), kFrameStyle,
                                 CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                                 frame.bottom - frame.top, nullptr, nullptr, instance, this);
  if (created == nullptr) {
    throw Failure("The program's window could not be created: " + SystemText(GetLastError()));
  }
}

void WinForm::CreateControl(const ControlSpec& item, HINSTANCE instance) {
  const ControlStyle look = StyleFor(item);
  HWND control = CreateWindowExW(
      look.ex_style, look.window_class, Widen(item.text != nullptr ? item.text : "").c_str(),
      WS_CHILD | WS_VISIBLE | look.style, TwipsToPixels(item.left, dpi_),
      TwipsToPixels(item.top, dpi_), TwipsToPixels(item.width, dpi_),
      TwipsToPixels(item.height, dpi_), hwnd_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), instance, nullptr);
  if (control == nullptr) {
    throw Failure(std::string("The control ") + (item.name != nullptr ? item.name : "?") +
                  " could not be created: " + SystemText(GetLastError()));
  }
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.For(item.font)), FALSE);
  controls_.push_back({item.id, control});
  if ((look.style & WS_TABSTOP) != 0 && first_tab_stop_ == nullptr) first_tab_stop_ = control;
  if (item.kind == ControlKind::Button) button_ids_.push_back(item.id);
  if (item.kind == ControlKind::TextBox && item.caption_box) caption_boxes_.push_back(control);
}

// The classic edit control names itself after a label just before it in z-order; the controls
// stand in tab order instead, so each captioned box is given its caption's text.
void WinForm::NameCaptionedBoxes(const FormLayout& layout) {
  for (const ControlSpec& item : layout.controls) {
    if (item.captions == nullptr) continue;
    const ControlSpec* box = FindControl(layout, item.captions);
    NameBoxForScreenReaders(Control(box->id), Widen(item.text != nullptr ? item.text : ""));
  }
}

LRESULT CALLBACK WinForm::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<WinForm*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    form->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<WinForm*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    form->hwnd_ = nullptr;
    form->first_tab_stop_ = nullptr;
    form->saved_focus_ = nullptr;
    form->caption_boxes_.clear();
    form->controls_.clear();
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  return form->HandleMessage(message, wparam, lparam);
}

LRESULT WinForm::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (HIWORD(wparam) == BN_CLICKED && lparam != 0 && IsButton(id)) {
        gate_.Click(id);
        return 0;
      }
      break;
    }
    case WM_CLOSE:
      // The program decides; the default would destroy the window.
      gate_.CloseRequest();
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
      HWND control = reinterpret_cast<HWND>(lparam);
      if (IsCaptionBox(control)) {
        HDC dc = reinterpret_cast<HDC>(wparam);
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    }
    case WM_ACTIVATE:
      // A plain window does not remember its focused control as a dialog does.
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(hwnd_, focus)) saved_focus_ = focus;
      }
      break;
    case WM_SETFOCUS: {
      HWND target =
          saved_focus_ != nullptr && IsChild(hwnd_, saved_focus_) ? saved_focus_ : first_tab_stop_;
      if (target != nullptr) SetFocus(target);
      return 0;
    }
    default: break;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

void WinForm::Show() {
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  UpdateWindow(hwnd_);
  if (first_tab_stop_ != nullptr) SetFocus(first_tab_stop_);
}

HWND WinForm::Control(int control_id) const {
  // The window's own list, not GetDlgItem: under Wine that asks the server for the children on
  // every write of a box.
  for (const auto& [id, control] : controls_) {
    if (id == control_id) return control;
  }
  throw Failure("The window has no control with id " + std::to_string(control_id) +
                (hwnd_ == nullptr ? " (it is closed)." : "."));
}

void WinForm::SetText(int control_id, const std::string& text) {
  announcer_.Write(Control(control_id), Widen(text));
}

std::string WinForm::GetText(int control_id) { return Narrow(BoxText(Control(control_id))); }

void WinForm::ShowMessage(const std::string& text) {
  MessageBoxW(hwnd_, Widen(text).c_str(), caption_.c_str(), MB_OK | MB_ICONINFORMATION);
}

void WinForm::Close() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

std::string WinForm::DecimalSeparator() {
  wchar_t separator[8] = {};
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) <= 1) return ".";
  return Narrow(separator);
}

bool WinForm::IsButton(int control_id) const {
  return std::find(button_ids_.begin(), button_ids_.end(), control_id) != button_ids_.end();
}

bool WinForm::IsCaptionBox(HWND control) const {
  return std::find(caption_boxes_.begin(), caption_boxes_.end(), control) != caption_boxes_.end();
}

void WinForm::ReportHandlerFailure(const std::string& message) {
  if (on_handler_failure_) {
    on_handler_failure_(hwnd_, message);
  } else {
    ReportFailureAndExit(hwnd_, Narrow(caption_), message);
  }
}

}  // namespace platform::win
