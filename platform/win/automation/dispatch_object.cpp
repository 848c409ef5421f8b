// SPDX-License-Identifier: MIT
#include "platform/win/automation/dispatch_object.h"

#include <oleauto.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/failure.h"
#include "platform/win/scoped_win.h"
#include "platform/win/system_text.h"
#include "platform/win/text_convert.h"
#include "platform/win/automation/variant_description.h"

namespace platform::win {

namespace {

using Microsoft::WRL::ComPtr;

// Where a VARIANT keeps each kind of number a call passes.
template <typename Number>
struct NumberSlot;
template <>
struct NumberSlot<std::int16_t> {
  static constexpr VARTYPE kType = VT_I2;
  static constexpr const char* kName = "Int16";
  static void Put(VARIANT& v, std::int16_t n) { V_I2(&v) = n; }
};
template <>
struct NumberSlot<double> {
  static constexpr VARTYPE kType = VT_R8;
  static constexpr const char* kName = "Double";
  static void Put(VARIANT& v, double n) { V_R8(&v) = n; }
};

// The DISPPARAMS argument array: last argument first, as IDispatch wants it.
class ArgumentBlock {
 public:
  explicit ArgumentBlock(std::vector<Arg>& args) : variants_(args.size()), empties_(args.size()) {
    const std::size_t count = args.size();
    for (std::size_t i = 0; i < count; ++i) {
      Fill(args[i], *empties_[i].Get(), variants_[count - 1 - i]);
    }
  }
  ArgumentBlock(const ArgumentBlock&) = delete;
  ArgumentBlock& operator=(const ArgumentBlock&) = delete;

  DISPPARAMS Params() {
    return {variants_.empty() ? nullptr : variants_.data(), nullptr,
            static_cast<UINT>(variants_.size()), 0};
  }

 private:
  // By value the number itself; by reference a pointer straight at the caller's variable.
  template <typename Number>
  static void FillNumber(bool by_ref, Number value, Number* ref, VARIANT& out) {
    using Slot = NumberSlot<Number>;
    if (!by_ref) {
      V_VT(&out) = Slot::kType;
      Slot::Put(out, value);
      return;
    }
    if (ref == nullptr) {
      throw std::invalid_argument(std::string("by-reference ") + Slot::kName +
                                  " without a variable");
    }
    V_VT(&out) = VT_BYREF | Slot::kType;
    V_BYREF(&out) = ref;
  }

  static void Fill(const Arg& arg, VARIANT& empty, VARIANT& out) {
    VariantInit(&out);
    const bool by_ref = arg.passing == Passing::ByReference;
    switch (arg.kind) {
      case ArgKind::Int16: FillNumber(by_ref, arg.int16_value, arg.int16_ref, out); return;
      case ArgKind::Double: FillNumber(by_ref, arg.double_value, arg.double_ref, out); return;
      case ArgKind::Empty:
        // By value it is simply an empty variant; by reference, one the callee may fill.
        if (by_ref) {
          V_VT(&out) = VT_BYREF | VT_VARIANT;
          V_VARIANTREF(&out) = &empty;
        }
        return;
    }
  }

  // Only values and references to the caller's variables: nothing in them to clear.
  std::vector<VARIANT> variants_;
  // What the callee leaves in an empty by-reference argument is dropped with the block.
  std::vector<ScopedVariant> empties_;
};

// The logger's own words for the error of a call, kept as it gave them, after what to do.
std::string ExceptionText(const std::string& program, const std::string& name,
                          EXCEPINFO& exception) {
  if (exception.pfnDeferredFillIn != nullptr) exception.pfnDeferredFillIn(&exception);
  std::string description;
  if (exception.bstrDescription != nullptr) {
    description = Narrow(exception.bstrDescription, SysStringLen(exception.bstrDescription));
  }
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  const std::string refused = "Put right in the logger what it reports here, then start " +
                              program + " again. The logger refused the call " + name + ": ";
  // A server gives either an HRESULT or its own error number, never both; DISP_E_EXCEPTION only
  // says that it gave one of them.
  if (exception.scode == 0 && exception.wCode != 0) {
    const std::string own_code = "its error number " + std::to_string(exception.wCode);
    return refused + (description.empty() ? own_code : description + " (" + own_code + ")");
  }
  const auto number =
      static_cast<unsigned long>(exception.scode != 0 ? exception.scode : DISP_E_EXCEPTION);
  return refused + (description.empty() ? SystemTextAndCode(number)
                                        : description + " (" + ErrorCodeText(number) + ")");
}

CallResult ToCallResult(ScopedVariant answer,
                        const std::shared_ptr<const DispatchObject::Patience>& patience) {
  CallResult result;
  result.description = DescribeVariant(answer.Value());
  ScopedVariant value;
  VariantCopyInd(value.Get(), answer.Get());

  const VARIANT& held = value.Value();
  ComPtr<IDispatch> object;
  if (V_VT(&held) == VT_DISPATCH && V_DISPATCH(&held) != nullptr) {
    object = V_DISPATCH(&held);
  } else if (V_VT(&held) == VT_UNKNOWN && V_UNKNOWN(&held) != nullptr) {
    V_UNKNOWN(&held)->QueryInterface(IID_PPV_ARGS(&object));
  }
  if (object) {
    result.object = std::make_shared<DispatchObject>(std::move(object), patience);
  } else if (V_VT(&held) != VT_DISPATCH && V_VT(&held) != VT_UNKNOWN) {
    // Never for an object: reading its default value would be another call to the server.
    ScopedVariant number;
    if (SUCCEEDED(VariantChangeType(number.Get(), value.Get(), 0, VT_R8))) {
      result.number = V_R8(number.Get());
    }
  }
  return result;
}

}  // namespace

DispatchObject::DispatchObject(ComPtr<IDispatch> object, std::shared_ptr<const Patience> patience)
    : object_(std::move(object)),
      patience_(patience ? std::move(patience) : std::make_shared<const Patience>()) {}

HRESULT DispatchObject::Attempt(const std::function<HRESULT()>& call) {
  if (patience_->retry != nullptr) return patience_->retry->RunOrReport(call, patience_->program);
  const HRESULT hr = call();
  if (IsBusyAnswer(hr)) {
    throw Failure("The logger is busy: it turned the call away. " + BusyReason(hr));
  }
  return hr;
}

DISPID DispatchObject::LookUp(const std::string& name) {
  for (const auto& [known, id] : known_) {
    if (known == name) return id;
  }
  std::wstring wide_name = Widen(name);
  LPOLESTR names[] = {wide_name.data()};
  DISPID id = DISPID_UNKNOWN;
  const std::string refused_call = "the call " + name;
  const HRESULT hr =
      Attempt([&] { return object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id); });
  if (IsGoneAnswer(hr)) throw Failure(GoneText(patience_->program, refused_call, hr));
  if (hr == DISP_E_UNKNOWNNAME || hr == DISP_E_MEMBERNOTFOUND) {
    throw Failure(CheckTheLogger(patience_->program) + "The logger does not know the call \"" +
                  name + "\": " + SystemTextAndCode(static_cast<unsigned long>(hr)));
  }
  if (FAILED(hr)) {
    throw Failure(CheckTheLogger(patience_->program) + "The logger refused the call " + name +
                  ": " + SystemTextAndCode(static_cast<unsigned long>(hr)));
  }
  known_.emplace_back(name, id);
  return id;
}

CallResult DispatchObject::Call(const std::string& name, std::vector<Arg>& args) {
  if (!object_) throw Failure("The call " + name + " has no object to go to.");
  const DISPID id = LookUp(name);
  const std::string refused_call = "the call " + name;

  ArgumentBlock block(args);
  DISPPARAMS params = block.Params();
  ScopedVariant answer;
  EXCEPINFO exception{};
  UINT argument_error = 0;
  // A refused call never ran: the arguments are as they were, and nothing came back.
  const HRESULT hr = Attempt([&] {
    answer = ScopedVariant();
    exception = EXCEPINFO{};
    return object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT,
                           DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params, answer.Get(),
                           &exception, &argument_error);
  });
  if (IsGoneAnswer(hr)) throw Failure(GoneText(patience_->program, refused_call, hr));
  if (hr == DISP_E_EXCEPTION) throw Failure(ExceptionText(patience_->program, name, exception));
  if (FAILED(hr)) {
    throw Failure(CheckTheLogger(patience_->program) + "The logger refused the call " + name +
                  ": " + SystemTextAndCode(static_cast<unsigned long>(hr)));
  }
  return ToCallResult(std::move(answer), patience_);
}

}  // namespace platform::win
