// SPDX-License-Identifier: MIT
// Late-bound calls through IDispatch, against an in-process object that records what arrives.
#include <gtest/gtest.h>

#include "platform/win/windows_api.h"
#include <oleauto.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/failure.h"
#include "platform/win/automation/dispatch_object.h"
#include "platform/win/scoped_win.h"
#include "platform/win/system_text.h"

namespace {

using platform::Arg;
using platform::CallResult;
using platform::win::DispatchObject;

// Lives on the test's stack; the count shows the references others still hold.
class RecordingDispatch : public IDispatch {
 public:
  // Starts at 1 for the stack object itself, so a test that reads 1 at its end knows that every
  // reference taken since was given back.
  LONG references = 1;
  HRESULT names_result = S_OK;
  std::wstring asked_name;
  WORD flags = 0;
  std::function<HRESULT(DISPPARAMS&, VARIANT*, EXCEPINFO*)> invoke =
      [](DISPPARAMS&, VARIANT*, EXCEPINFO*) { return S_OK; };

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
      // A pointer handed out carries a reference of its own, which the receiver gives back with
      // Release; a refusal adds none.
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references); }
  // Only counts: reaching 0 deletes nothing, since the object is on the stack. The count is a
  // plain integer, so the calls have to come from one thread.
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--references); }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    // A lookup of several names at once is recorded as "?", which fails the comparison with the
    // expected name.
    asked_name = count == 1 ? names[0] : L"?";
    // Any number would do, as Invoke ignores the id.
    ids[0] = 7;
    return names_result;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD invoke_flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT*) override {
    flags = invoke_flags;
    return invoke(*params, result, exception);
  }
};

Microsoft::WRL::ComPtr<IDispatch> Reference(RecordingDispatch& object) {
  // ComPtr adds a reference when built from a raw pointer and releases it when it goes, so the
  // count falls back once the wrapper is gone.
  return Microsoft::WRL::ComPtr<IDispatch>(&object);
}

std::string FailureOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const platform::Failure& failure) {
    return failure.what();
  }
  // No expected message equals this text, so a call that should have failed and did not shows as a
  // mismatch.
  return "(no failure)";
}

TEST(Dispatch, ArgumentsArriveByTheirKindsLastFirstAndWriteBackLands) {
  RecordingDispatch logger;
  RecordingDispatch stray;  // what the logger leaves in the empty argument
  std::int16_t mode = 1;
  double rx = 0;
  std::vector<Arg> args{Arg::Int16(3), Arg::Double(2.5), Arg::Int16Ref(mode), Arg::DoubleRef(rx),
                        Arg::EmptyRef()};
  logger.invoke = [&](DISPPARAMS& params, VARIANT*, EXCEPINFO*) {
    EXPECT_EQ(params.cArgs, 5u);
    EXPECT_EQ(params.cNamedArgs, 0u);
    // DISPPARAMS holds the arguments in reverse: of these five, argument i, counted from 0, is at
    // v[4 - i]. Int16(3), given first, is at v[4] and EmptyRef, given last, at v[0].
    VARIANT* v = params.rgvarg;
    EXPECT_EQ(V_VT(&v[4]), VT_I2);
    EXPECT_EQ(V_I2(&v[4]), 3);
    EXPECT_EQ(V_VT(&v[3]), VT_R8);
    EXPECT_EQ(V_R8(&v[3]), 2.5);
    EXPECT_EQ(V_VT(&v[2]), VT_BYREF | VT_I2);
    // The address is compared, not the value: the logger has to write straight into the caller's
    // variable.
    EXPECT_EQ(V_I2REF(&v[2]), &mode);
    EXPECT_EQ(V_VT(&v[1]), VT_BYREF | VT_R8);
    EXPECT_EQ(V_R8REF(&v[1]), &rx);
    EXPECT_EQ(V_VT(&v[0]), VT_BYREF | VT_VARIANT);
    EXPECT_EQ(V_VT(V_VARIANTREF(&v[0])), VT_EMPTY);
    *V_I2REF(&v[2]) = 2;
    *V_R8REF(&v[1]) = 14250.5;
    // The logger leaves a counted object in the by-reference argument, so the caller's side has to
    // clear that VARIANT; stray stands at 2 until then.
    V_VT(V_VARIANTREF(&v[0])) = VT_DISPATCH;
    V_DISPATCH(V_VARIANTREF(&v[0])) = &stray;
    stray.AddRef();
    return S_OK;
  };
  DispatchObject object(Reference(logger));
  object.Call("getLogFREQUENCY", args);
  EXPECT_EQ(logger.asked_name, L"getLogFREQUENCY") << "the name goes as it was given";
  // Both flags together let the member answer whether the logger exposes it as a method or as a
  // property.
  EXPECT_EQ(logger.flags, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(rx, 14250.5);
  // args and object are still alive here, so the reference must have been dropped by the time Call
  // returned.
  EXPECT_EQ(stray.references, 1) << "what the empty argument brought back was not dropped";
}

TEST(Dispatch, AnswersBecomeObjectsNumbersAndWords) {
  RecordingDispatch entry;
  struct Case {
    const char* name;
    std::function<void(VARIANT*)> answer;
    std::optional<double> number;
    bool object;
    const char* description;
  };
  // An untouched result counts as the number 0, while text, Null and objects give no number at
  // all.
  const Case cases[] = {
      {"nothing", [](VARIANT*) {}, 0.0, false, "nothing"},
      {"I2",
       [](VARIANT* v) {
         V_VT(v) = VT_I2;
         V_I2(v) = 6;
       },
       6.0, false, "the number 6"},
      {"I4 beyond 16 bits",
       [](VARIANT* v) {
         V_VT(v) = VT_I4;
         // Cut down to 16 bits this would read 70000 - 65536 = 4464.
         V_I4(v) = 70000;
       },
       70000.0, false, "the number 70000"},
      {"R8",
       [](VARIANT* v) {
         V_VT(v) = VT_R8;
         V_R8(v) = 6.5;
       },
       6.5, false, "the number 6.5"},
      {"text",
       [](VARIANT* v) {
         V_VT(v) = VT_BSTR;
         V_BSTR(v) = SysAllocString(L"abc");
       },
       std::nullopt, false, "the text \"abc\""},
      {"Null", [](VARIANT* v) { V_VT(v) = VT_NULL; }, std::nullopt, false, "no value (Null)"},
      {"dispatch",
       [&](VARIANT* v) {
         V_VT(v) = VT_DISPATCH;
         V_DISPATCH(v) = &entry;
         entry.AddRef();
       },
       std::nullopt, true, "an object"},
      {"unknown that is a dispatch",
       [&](VARIANT* v) {
         V_VT(v) = VT_UNKNOWN;
         // Not typed as a dispatch: the caller has to ask it for IDispatch through QueryInterface,
         // which adds a second reference to be given back as well.
         V_UNKNOWN(v) = &entry;
         entry.AddRef();
       },
       std::nullopt, true, "an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDispatch logger;
    logger.invoke = [&](DISPPARAMS&, VARIANT* result, EXCEPINFO*) {
      c.answer(result);
      return S_OK;
    };
    std::vector<Arg> none;
    // The wrapper is a temporary that ends with this statement, so the object in the result has to
    // hold a reference of its own.
    CallResult result = DispatchObject(Reference(logger)).Call("GetEntry", none);
    EXPECT_EQ(result.number, c.number);
    EXPECT_EQ(result.object != nullptr, c.object);
    EXPECT_EQ(result.description, c.description);
    if (result.object) {
      result.object->Call("getband", none);
      EXPECT_EQ(entry.asked_name, L"getband") << "the answer is not that object";
      // Dropped before the count is checked, as the result would otherwise still hold its
      // reference.
      result.object.reset();
    }
    EXPECT_EQ(entry.references, 1) << "a reference to the answer leaked";
  }
}

HRESULT STDAPICALLTYPE FillInLater(EXCEPINFO* exception) {
  exception->bstrDescription = SysAllocString(L"Radio 2 is off");
  exception->scode = E_FAIL;
  return S_OK;
}

// Wine has words for E_ACCESSDENIED, a Win32 error, and none for the other codes here: those
// messages give the code alone, once.
TEST(Dispatch, RefusalsAreSaidInPlainWords) {
  struct Case {
    const char* name;
    HRESULT names_result;
    // Empty for the failing lookup, which should never get as far as Invoke. If it did, the
    // default handler would take the call and no failure would be reported.
    std::function<HRESULT(EXCEPINFO*)> refuse;
    std::string expected;
  };
  // What to do comes first: the logger's own words after it, as the logger gave them.
  const std::string kCheck =
      "Check that the logger is the one this program works with and that nothing in it is "
      "waiting for you, then start this program again. ";
  // Leads the message where the call itself raised DISP_E_EXCEPTION; the unknown name and the type
  // mismatch lead with kCheck.
  const std::string kPutRight =
      "Put right in the logger what it reports here, then start this program again. ";
  const Case cases[] = {
      {"unknown name", DISP_E_UNKNOWNNAME, nullptr,
       kCheck + "The logger does not know the call \"getband\": Error 0x80020006"},
      {"exception with its description", S_OK,
       [](EXCEPINFO* e) {
         // The source is filled in, yet the expected message does not mention it.
         e->bstrSource = SysAllocString(L"writelog");
         e->bstrDescription = SysAllocString(L"Radio 2 is off");
         e->scode = E_FAIL;
         return DISP_E_EXCEPTION;
       },
       kPutRight + "The logger refused the call getband: Radio 2 is off (error 0x80004005)"},
      {"exception filled in on demand", S_OK,
       [](EXCEPINFO* e) {
         // Nothing but the function pointer is set, so the words and the code can come only from
         // calling it before the fields are read.
         e->pfnDeferredFillIn = &FillInLater;
         return DISP_E_EXCEPTION;
       },
       kPutRight + "The logger refused the call getband: Radio 2 is off (error 0x80004005)"},
      {"exception with a code only", S_OK,
       [](EXCEPINFO* e) {
         e->scode = E_ACCESSDENIED;
         return DISP_E_EXCEPTION;
       },
       kPutRight + "The logger refused the call getband: Access denied. (error 0x80070005)"},
      // The logger's own number is the code to give, not DISP_E_EXCEPTION's.
      {"exception with the logger's own number only", S_OK,
       [](EXCEPINFO* e) {
         e->wCode = 1001;
         return DISP_E_EXCEPTION;
       },
       kPutRight + "The logger refused the call getband: its error number 1001"},
      {"exception with its description and the logger's own number", S_OK,
       [](EXCEPINFO* e) {
         e->bstrDescription = SysAllocString(L"Radio 2 is off");
         e->wCode = 1001;
         return DISP_E_EXCEPTION;
       },
       kPutRight + "The logger refused the call getband: Radio 2 is off (its error number 1001)"},
      {"other failure", S_OK, [](EXCEPINFO*) { return DISP_E_TYPEMISMATCH; },
       kCheck + "The logger refused the call getband: Error 0x80020005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDispatch logger;
    logger.names_result = c.names_result;
    if (c.refuse) {
      logger.invoke = [&](DISPPARAMS&, VARIANT*, EXCEPINFO* e) { return c.refuse(e); };
    }
    DispatchObject object(Reference(logger));
    const std::string message = FailureOf([&] {
      std::vector<Arg> none;
      object.Call("getband", none);
    });
    EXPECT_EQ(message, c.expected);
  }
}

// The system's words, then the code; the code alone when the system has no words for it.
TEST(SystemText, GivesTheCodeOnce) {
  EXPECT_EQ(platform::win::SystemTextAndCode(ERROR_FILE_NOT_FOUND),
            "File not found. (error 0x00000002)");
  // An HRESULT is signed; the cast keeps its bits, so the top one shows as the leading 8 in the
  // hex code.
  EXPECT_EQ(platform::win::SystemTextAndCode(static_cast<unsigned long>(MK_E_UNAVAILABLE)),
            "Error 0x800401E3");
}

TEST(ScopedVariant, ReleasesWhatItHoldsOnceWhereverItWasMoved) {
  RecordingDispatch kept;
  RecordingDispatch replaced;
  // Fills a variant as a call's answer would, with a counted reference. It overwrites without
  // clearing, so the variant has to be empty beforehand.
  const auto hold = [](platform::win::ScopedVariant& variant, RecordingDispatch& object) {
    object.AddRef();
    V_VT(variant.Get()) = VT_DISPATCH;
    V_DISPATCH(variant.Get()) = &object;
  };
  {
    platform::win::ScopedVariant owner;
    hold(owner, replaced);
    {
      platform::win::ScopedVariant taken;
      hold(taken, kept);
      // Assignment has to release the old value at once, taking replaced from 2 to 1, and carry
      // over kept's reference without adding one.
      owner = std::move(taken);
      EXPECT_EQ(replaced.references, 1) << "the value it held before was kept";
      // Left empty, the source has nothing to release when its scope ends; otherwise kept would
      // fall to 1 while owner still held it.
      EXPECT_EQ(V_VT(&taken.Value()), VT_EMPTY);
    }
    EXPECT_EQ(kept.references, 2) << "released by the owner it was moved from";
    // Both variants end at the same brace, but only moved_on still holds the object, so kept goes
    // from 2 to 1 and not to 0.
    platform::win::ScopedVariant moved_on(std::move(owner));
    EXPECT_EQ(kept.references, 2);
  }
  EXPECT_EQ(kept.references, 1) << "the value outlived its last owner";
}

}  // namespace
