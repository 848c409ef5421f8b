// SPDX-License-Identifier: MIT
#include "tools/drive/screen_reader.h"

#include <ole2.h>
#include <oleacc.h>
#include <wrl/client.h>

#include "tools/drive/text_convert.h"

namespace drive {

namespace {

using Microsoft::WRL::ComPtr;

// Reads a control's accessibility data through COM and lists a window's children. ReadAccessible
// and ReadStandard differ only in where the IAccessible comes from; ReadObject then queries either
// one in the same way. This helper takes over each string it is given, a null one included, and
// frees it after converting it.
std::string Text(BSTR text) {
  std::string result = text != nullptr ? Narrow(text, SysStringLen(text)) : "";
  SysFreeString(text);
  return result;
}

AccessibleReading ReadObject(IAccessible* object) {
  AccessibleReading reading;
  reading.found = S_OK;
  VARIANT self;
  VariantInit(&self);
  // CHILDID_SELF asks for the object itself and not for one of its children.
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR text = nullptr;
  if (SUCCEEDED(object->get_accName(self, &text))) reading.name = Text(text);
  // The name's string is freed by now, so the pointer must not reach the next call's result.
  text = nullptr;
  if (SUCCEEDED(object->get_accValue(self, &text))) reading.value = Text(text);
  VARIANT answer;
  VariantInit(&answer);
  // An answer may also be a string; role and state take only a number and otherwise stay 0.
  if (SUCCEEDED(object->get_accRole(self, &answer)) && answer.vt == VT_I4) {
    reading.role = answer.lVal;
  }
  VariantClear(&answer);
  if (SUCCEEDED(object->get_accState(self, &answer)) && answer.vt == VT_I4) {
    reading.state = answer.lVal;
  }
  VariantClear(&answer);
  return reading;
}

}  // namespace

AccessibleReading ReadAccessible(HWND control) {
  ComPtr<IAccessible> object;
  AccessibleReading reading;
  reading.found =
      AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                 reinterpret_cast<void**>(object.GetAddressOf()));
  // On failure the other fields keep their defaults and found holds the error.
  return SUCCEEDED(reading.found) ? ReadObject(object.Get()) : reading;
}

AccessibleReading ReadStandard(HWND control) {
  ComPtr<IAccessible> object;
  AccessibleReading reading;
  reading.found = CreateStdAccessibleObject(control, OBJID_CLIENT, __uuidof(IAccessible),
                                            reinterpret_cast<void**>(object.GetAddressOf()));
  return SUCCEEDED(reading.found) ? ReadObject(object.Get()) : reading;
}

std::vector<HWND> ControlsInZOrder(HWND window) {
  std::vector<HWND> controls;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    controls.push_back(child);
  }
  return controls;
}

}  // namespace drive
