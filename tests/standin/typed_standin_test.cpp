// SPDX-License-Identifier: MIT
// The stand-in started with --dispatch typed leaves the logger methods to oleaut32's standard
// dispatch: the names are matched there, and an argument the declaration does not take is turned
// away there, before the logger sees it, while the programs' own kinds and passing go through. So
// the end-to-end runs against it are judged by the system's rules, not by ours. (Wine's oleaut32
// takes an argument too many and drops it, so that case is not among them.)
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <memory>
#include <string>
#include <vector>

#include "tools/drive/standin_client.h"
#include "tools/drive/text_convert.h"
#include "tools/drive/variant_values.h"

namespace {

using drive::StandinClient;
using drive::variant_values::I2;
using drive::variant_values::R8;
using drive::variant_values::RefI2;
using drive::variant_values::RefR8;
using drive::variant_values::RefVariant;
using Dispatch = Microsoft::WRL::ComPtr<IDispatch>;

class TypedStandin : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    standin_ = std::make_unique<StandinClient>(drive::Widen(STANDIN_EXE),
                                               L"--band 7 --rx 14074 --dispatch typed");
    VARIANT slot;
    VariantInit(&slot);
    VARIANT answer = StandinClient::Call(standin_->Document(), L"GETENTRY", {RefVariant(&slot)});
    if (V_VT(&answer) == VT_DISPATCH) entry_ = V_DISPATCH(&answer);
    VariantClear(&answer);
    ASSERT_TRUE(entry_) << "GetEntry gave no entry object";
  }
  void TearDown() override {
    entry_.Reset();
    standin_.reset();
    CoUninitialize();
  }

  HRESULT Try(const wchar_t* name, std::vector<VARIANT> args) {
    HRESULT hr = S_OK;
    VARIANT result = StandinClient::Call(entry_.Get(), name, std::move(args), &hr);
    VariantClear(&result);
    return hr;
  }

  std::unique_ptr<StandinClient> standin_;
  Dispatch entry_;
};

TEST_F(TypedStandin, TakesTheProgramsKindsAndPassing) {
  short mode = 0, split = 0;
  double rx = 0, tx = 0;
  EXPECT_EQ(Try(L"GetLogFrequency", {RefI2(&mode), RefR8(&rx), RefR8(&tx), RefI2(&split)}), S_OK);
  EXPECT_EQ(rx, 14074);
  double pushed = 2304100;
  EXPECT_EQ(Try(L"setlogfrequencyex", {I2(0), RefR8(&pushed), RefR8(&pushed), I2(0)}), S_OK);
  EXPECT_EQ(Try(L"SETANTENNAAZIMUTH", {R8(135)}), S_OK);
  EXPECT_EQ(standin_->State(),
            "mode=0 rx=2304100 tx=2304100 split=0 band=7 bearing=135 azimuth=135 pushed=2304100 "
            "calls=4");
}

TEST_F(TypedStandin, OleautTurnsAwayWhatTheDeclarationDoesNotTake) {
  short mode = 0, split = 0;
  double rx = 0, tx = 0;
  long wide_mode = 0;
  VARIANT wide;
  V_VT(&wide) = VT_I4 | VT_BYREF;
  V_I4REF(&wide) = &wide_mode;
  struct Case {
    const char* what;
    const wchar_t* name;
    std::vector<VARIANT> args;
    HRESULT expected;
  };
  const Case cases[] = {
      {"a 32-bit integer where a 16-bit reference is declared",
       L"getlogfrequency",
       {wide, RefR8(&rx), RefR8(&tx), RefI2(&split)},
       DISP_E_TYPEMISMATCH},
      {"an argument short",
       L"getlogfrequency",
       {RefI2(&mode), RefR8(&rx), RefR8(&tx)},
       DISP_E_BADPARAMCOUNT},
  };
  for (const Case& c : cases) EXPECT_EQ(Try(c.name, c.args), c.expected) << c.what;
  HRESULT hr = S_OK;
  VARIANT none = StandinClient::Call(entry_.Get(), L"getbandx", {}, &hr);
  EXPECT_EQ(hr, DISP_E_UNKNOWNNAME);
  VariantClear(&none);
  // Each refused call still reached the logger's journal, with what oleaut32 answered.
  EXPECT_EQ(standin_->Journal().size(), 3u);
}

}  // namespace
