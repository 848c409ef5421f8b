// SPDX-License-Identifier: MIT
#include "platform/win/accessibility/named_box.h"

#include <wrl/client.h>

#include <algorithm>
#include <new>
#include <optional>
#include <vector>

#include "platform/win/accessibility/named_accessible.h"
#include "platform/win/accessibility/oleacc_library.h"

namespace platform::win {

namespace {

using Microsoft::WRL::ComPtr;

struct NamedBox {
  HWND box;
  WNDPROC original;
  std::wstring name;
  // The one object every question is answered with, made at the first. Wine's marshaller keeps
  // each object it has handed out alive (with its stub) until the apartment ends, even once the
  // reader has let go, so an object made afresh for each question stayed for good.
  ComPtr<IAccessible> object;
};

// The thread's named boxes. A window's procedure runs only on the thread that made the window,
// so the table needs no lock; it is looked up on every message to a box, and a window property
// would cost Wine a call to its server each time.
thread_local std::vector<NamedBox*> t_named;

NamedBox* Find(HWND box) {
  for (NamedBox* named : t_named) {
    if (named->box == box) return named;
  }
  return nullptr;
}

void Forget(NamedBox* named) {
  t_named.erase(std::remove(t_named.begin(), t_named.end(), named), t_named.end());
  delete named;
}

// The answer to WM_GETOBJECT for the box's client object, or nothing when the box should answer
// as the edit control does by itself.
std::optional<LRESULT> NamedClientObject(NamedBox& named, WPARAM wparam) {
  const OleaccLibrary* oleacc = Oleacc();
  if (oleacc == nullptr) return std::nullopt;
  if (!named.object) {
    ComPtr<IAccessible> standard;
    if (FAILED(oleacc->create_std_accessible_object(
            named.box, OBJID_CLIENT, __uuidof(IAccessible),
            reinterpret_cast<void**>(standard.GetAddressOf())))) {
      return std::nullopt;
    }
    named.object.Attach(MakeNamedAccessible(standard.Get(), named.name));
    if (!named.object) return std::nullopt;
  }
  // A failure comes back as a negative HRESULT.
  const LRESULT answer =
      oleacc->lresult_from_object(__uuidof(IAccessible), wparam, named.object.Get());
  if (answer < 0) return std::nullopt;
  return answer;
}

LRESULT CALLBACK NamedBoxProc(HWND box, UINT message, WPARAM wparam, LPARAM lparam) {
  NamedBox* named = Find(box);
  if (named == nullptr) return DefWindowProcW(box, message, wparam, lparam);
  const WNDPROC original = named->original;
  switch (message) {
    case WM_GETOBJECT:
      // The object id travels in the low 32 bits, whatever the width of LPARAM.
      if (static_cast<DWORD>(lparam) == static_cast<DWORD>(OBJID_CLIENT)) {
        if (auto answer = NamedClientObject(*named, wparam)) return *answer;
      }
      break;
    case WM_NCDESTROY:
      // Readers still holding the object hear from now on that it is gone.
      if (named->object) CoDisconnectObject(named->object.Get(), 0);
      SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
      Forget(named);
      break;
    default: break;
  }
  return CallWindowProcW(original, box, message, wparam, lparam);
}

}  // namespace

void NameBoxForScreenReaders(HWND box, const std::wstring& name) {
  if (Find(box) != nullptr) return;
  auto* named = new NamedBox{box, nullptr, name, nullptr};
  t_named.push_back(named);
  named->original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NamedBoxProc)));
  if (named->original == nullptr) Forget(named);
}

}  // namespace platform::win
