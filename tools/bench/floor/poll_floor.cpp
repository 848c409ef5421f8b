// SPDX-License-Identifier: MIT
// The least a program polling ft1000file must do, for the bench to set the programs' figures
// against: a window and the same message pump, the same 250 ms sleep (one that answers other
// programs meanwhile, as the programs' does), and the file opened, read in 64 KiB blocks and
// closed, nothing else.
//   poll_floor [--focused-edit] [--bind] [--show-reading] [--read-band-at-start]
//              [--answer-accessible] [--virtual-store] [--vantic-windows | --ostrel-windows]
//   --focused-edit  the window holds one edit box with the focus (and so a blinking caret)
//   --answer-accessible  with --focused-edit: the edit box answers a screen reader's WM_GETOBJECT
//                   with the system's standard object, made afresh for each question
//   --show-reading  with --focused-edit: shows each new text in the edit box (before binding,
//                   with --bind), as the programs show the reading; with a program's windows,
//                   the text's first line in its reading box (Text1)
//   --bind          keeps the text, and on a change binds afresh and pushes its number
//                   Vantic's way (floor_binding.h)
//   --read-band-at-start  once its window shows, binds and reads the frequency and the band, as
//                   Vantic's start-up does; with a program's windows, shows the band in its band
//                   box (Text4)
//   --vantic-windows the window is Vantic's: its frame and its controls, made from its layout
//                   table, its captioned boxes named for screen readers (floor_form.h), the
//                   focus on its first box, before the window shows and anything binds
//   --ostrel-windows the same with Ostrel's layout table
//   --virtual-store the folder is one Windows virtualizes: at start the user's VirtualStore
//                   folder for it is found through the known folders, and each cycle opens
//                   whichever of the folder's ft1000file and the copy there was written last
#include <windows.h>
#include <objbase.h>
#include <oleacc.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ostrel/ostrel_layout.h"
#include "platform/win/accessibility/oleacc_library.h"
#include "tools/bench/floor/floor_binding.h"
#include "tools/bench/floor/floor_form.h"
#include "vantic/vantic_layout.h"

namespace {

constexpr wchar_t kClassName[] = L"PollFloor";
constexpr DWORD kBlockSize = 64 * 1024;

LRESULT CALLBACK FloorWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) ExitProcess(0);
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

WNDPROC g_edit_procedure = nullptr;

// The least a box that answers screen readers itself does: the standard object, handed over.
// The accessibility library is loaded at the first question, as the programs load it: an import
// would load it at every start.
LRESULT CALLBACK AnsweringEdit(HWND box, UINT message, WPARAM wparam, LPARAM lparam) {
  const platform::win::OleaccLibrary* oleacc = nullptr;
  if (message == WM_GETOBJECT && static_cast<DWORD>(lparam) == static_cast<DWORD>(OBJID_CLIENT) &&
      (oleacc = platform::win::Oleacc()) != nullptr) {
    IAccessible* object = nullptr;
    if (SUCCEEDED(oleacc->create_std_accessible_object(box, OBJID_CLIENT, __uuidof(IAccessible),
                                                       reinterpret_cast<void**>(&object)))) {
      const LRESULT answer = oleacc->lresult_from_object(__uuidof(IAccessible), wparam, object);
      object->Release();
      if (answer >= 0) return answer;
    }
  }
  return CallWindowProcW(g_edit_procedure, box, message, wparam, lparam);
}

// The window to poll beside: a plain one, or a program's own (`layout`) with its focus where
// the program puts it.
HWND MakeWindow(HINSTANCE instance, bool focused_edit, const platform::FormLayout* layout,
                HWND* edit_box) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = FloorWindowProc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kClassName;
  RegisterClassW(&window_class);
  floor_program::FormWindow made{};
  if (layout != nullptr) {
    made = floor_program::MakeFormWindow(instance, kClassName, L"Poll floor", *layout);
  } else {
    made.frame = CreateWindowExW(0, kClassName, L"Poll floor", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                 CW_USEDEFAULT, 300, 200, nullptr, nullptr, instance, nullptr);
  }
  HWND window = made.frame;
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  if (made.first_tab_stop != nullptr) SetFocus(made.first_tab_stop);
  if (focused_edit) {
    HWND edit = *edit_box =
        CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 10, 10,
                        200, 24, window, nullptr, instance, nullptr);
    SetFocus(edit);
  }
  return window;
}

void Pump(HWND window) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (IsDialogMessageW(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Sleeps until `milliseconds` have passed, answering what another program sends (a screen
// reader's question, WM_GETTEXT), repaints and anything posted as it comes, as the programs'
// sleep does: a program that answers at once cannot simply Sleep.
void AnsweringSleep(HWND window, DWORD milliseconds) {
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  for (ULONGLONG now; (now = GetTickCount64()) < deadline;) {
    if (MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(deadline - now),
                                    QS_SENDMESSAGE | QS_PAINT | QS_POSTMESSAGE,
                                    MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0) {
      Pump(window);
    }
  }
}

// The user's VirtualStore folder standing for the working directory, as the programs find it.
std::wstring StoreFolder() {
  std::wstring store;
  wchar_t* local = nullptr;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local))) {
    wchar_t here[MAX_PATH];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, here);
    if (length > 2 && length < MAX_PATH) {
      store = std::wstring(local) + L"\\VirtualStore" + std::wstring(here + 2, length - 2);
    }
  }
  CoTaskMemFree(local);
  return store;
}

// One call a file: its last-write time, 0 when it is not there.
ULONGLONG LastWrite(const wchar_t* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return 0;
  return (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) |
         data.ftLastWriteTime.dwLowDateTime;
}

// The file's text when `keep`, else only read through. With a store copy's path, the copy when
// it was written after the folder's own file.
std::string ReadFile(std::vector<char>& block, bool keep, const std::wstring& copy) {
  const wchar_t* path = L"ft1000file";
  if (!copy.empty() && LastWrite(copy.c_str()) > LastWrite(path)) path = copy.c_str();
  std::string text;
  HANDLE file = CreateFileW(
      path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return text;
  DWORD read = 0;
  while (::ReadFile(file, block.data(), kBlockSize, &read, nullptr) && read > 0) {
    if (keep) text.append(block.data(), read);
  }
  CloseHandle(file);
  return text;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  bool focused_edit = false, bind = false, show_reading = false, read_band = false;
  bool answer_accessible = false, virtual_store = false;
  const platform::FormLayout* layout = nullptr;
  int reading_box = 0, band_box = 0;  // of the program's windows
  for (int i = 1; i < argc; ++i) {
    focused_edit |= std::wstring(argv[i]) == L"--focused-edit";
    bind |= std::wstring(argv[i]) == L"--bind";
    show_reading |= std::wstring(argv[i]) == L"--show-reading";
    read_band |= std::wstring(argv[i]) == L"--read-band-at-start";
    answer_accessible |= std::wstring(argv[i]) == L"--answer-accessible";
    virtual_store |= std::wstring(argv[i]) == L"--virtual-store";
    if (std::wstring(argv[i]) == L"--vantic-windows") {
      layout = &vantic::VanticLayout();
      reading_box = vantic::kReadingBox;
      band_box = vantic::kBandBox;
    } else if (std::wstring(argv[i]) == L"--ostrel-windows") {
      layout = &ostrel::OstrelLayout();
      reading_box = ostrel::kReadingBox;
      band_box = ostrel::kBandBox;
    }
  }
  LocalFree(argv);
  // A program's named boxes hand their objects over through COM, as the programs' do.
  if (bind || read_band || answer_accessible || layout != nullptr) CoInitialize(nullptr);
  HWND edit = nullptr;
  HWND window = MakeWindow(instance, focused_edit, layout, &edit);
  // Where a new text is shown: the focused edit box, or the program's reading box.
  HWND reading = edit != nullptr     ? edit
                 : layout != nullptr ? GetDlgItem(window, reading_box)
                                     : nullptr;
  if (answer_accessible && edit != nullptr) {
    g_edit_procedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AnsweringEdit)));
  }
  const std::wstring copy = virtual_store ? StoreFolder() + L"\\ft1000file" : L"";
  std::vector<char> block(kBlockSize);
  std::string last;
  floor_program::LoggerBinding logger;
  long band = 0;
  if (read_band && logger.ReadBand(&band) && layout != nullptr) {
    SetDlgItemTextA(window, band_box, std::to_string(band).c_str());
  }
  const bool keep = bind || (show_reading && reading != nullptr);
  for (;;) {
    Pump(window);
    AnsweringSleep(window, 250);
    std::string text = ReadFile(block, keep, copy);
    if (keep && text != last) {
      last = text;
      if (show_reading && reading != nullptr) {
        SetWindowTextA(reading, reading == edit
                                    ? text.c_str()
                                    : text.substr(0, text.find_first_of("\r\n")).c_str());
      }
      if (bind) logger.Push(std::strtod(text.c_str(), nullptr));
    }
  }
}
