// SPDX-License-Identifier: MIT
#include "platform/win/accessibility/oleacc_library.h"

#include "platform/win/system_library.h"

namespace platform::win {

namespace {

const OleaccLibrary* Load() {
  static OleaccLibrary library{};
  SystemLibrary oleacc(L"oleacc.dll");
  library.create_std_accessible_object =
      oleacc.Find<decltype(library.create_std_accessible_object)>("CreateStdAccessibleObject");
  library.lresult_from_object =
      oleacc.Find<decltype(library.lresult_from_object)>("LresultFromObject");
  if (!library.create_std_accessible_object || !library.lresult_from_object) return nullptr;
  oleacc.KeepLoaded();  // for the life of the process, as the boxes' objects need it
  return &library;
}

}  // namespace

const OleaccLibrary* Oleacc() {
  static const OleaccLibrary* const library = Load();
  return library;
}

}  // namespace platform::win
