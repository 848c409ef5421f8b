// SPDX-License-Identifier: MIT
#pragma once
// Owners of the Windows resources that the platform takes and must give back, so that each is
// given back on every way out, a thrown failure among them.
#include "platform/win/windows_api.h"
#include <objbase.h>
#include <oleauto.h>

#include <utility>

namespace platform::win {

// Owns a handle-like value; Traits says how to release it and which values hold nothing.
template <class Traits>
class Scoped {
 public:
  using Value = typename Traits::Value;

  Scoped() = default;
  explicit Scoped(Value value) : value_(value) {}
  ~Scoped() { Reset(); }
  Scoped(Scoped&& other) noexcept : value_(std::exchange(other.value_, Value{})) {}
  Scoped& operator=(Scoped&& other) noexcept {
    if (this != &other) {
      Reset();
      value_ = std::exchange(other.value_, Value{});
    }
    return *this;
  }

  Value Get() const { return value_; }
  explicit operator bool() const { return !Traits::Empty(value_); }
  void Reset() noexcept {
    if (!Traits::Empty(value_)) Traits::Release(value_);
    value_ = Value{};
  }
  // Gives the value up unreleased: whoever has it from now on, or the process's end, releases it.
  Value Abandon() noexcept { return std::exchange(value_, Value{}); }

 private:
  Value value_{};
};

struct HandleTraits {
  using Value = HANDLE;
  // CreateFile answers INVALID_HANDLE_VALUE where most others answer null.
  static bool Empty(HANDLE h) { return h == nullptr || h == INVALID_HANDLE_VALUE; }
  static void Release(HANDLE h) { CloseHandle(h); }
};
struct ScreenDCTraits {
  using Value = HDC;
  static bool Empty(HDC dc) { return dc == nullptr; }
  static void Release(HDC dc) { ReleaseDC(nullptr, dc); }
};
struct FontTraits {
  using Value = HFONT;
  static bool Empty(HFONT font) { return font == nullptr; }
  static void Release(HFONT font) { DeleteObject(font); }
};
struct ModuleTraits {
  using Value = HMODULE;
  static bool Empty(HMODULE module) { return module == nullptr; }
  static void Release(HMODULE module) { FreeLibrary(module); }
};

using ScopedHandle = Scoped<HandleTraits>;
using ScopedScreenDC = Scoped<ScreenDCTraits>;  // from GetDC(nullptr)
using ScopedHFont = Scoped<FontTraits>;
using ScopedModule = Scoped<ModuleTraits>;  // a reference to a loaded DLL

// A VARIANT that is cleared, with whatever it holds, when it goes.
class ScopedVariant {
 public:
  ScopedVariant() { VariantInit(&value_); }
  ~ScopedVariant() { VariantClear(&value_); }
  ScopedVariant(ScopedVariant&& other) noexcept : value_(other.value_) {
    VariantInit(&other.value_);
  }
  ScopedVariant& operator=(ScopedVariant&& other) noexcept {
    if (this != &other) {
      VariantClear(&value_);
      value_ = other.value_;
      VariantInit(&other.value_);
    }
    return *this;
  }

  VARIANT* Get() { return &value_; }
  const VARIANT& Value() const { return value_; }

 private:
  VARIANT value_;
};

// The thread's single-threaded COM apartment for the guard's life. Neither copied nor moved: the
// apartment belongs to the thread that joined it.
class ScopedComApartment {
 public:
  ScopedComApartment() : result_(CoInitialize(nullptr)) {}
  ~ScopedComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ScopedComApartment(const ScopedComApartment&) = delete;
  ScopedComApartment& operator=(const ScopedComApartment&) = delete;

  HRESULT Result() const { return result_; }

 private:
  HRESULT result_;
};

}  // namespace platform::win
