// SPDX-License-Identifier: MIT
#pragma once
// The logger methods the station's programs call, in one table: the name as the logger spells it,
// the object that carries it, its dispatch id there, how many arguments it takes, and the types a
// typed declaration of the logger's interface gives its arguments and result. The objects' member
// lists, their dispatch, the type information, the journal and the control methods all read it.
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tools/standin/served_object.h"

namespace standin {

// Each call of one is journaled and can be made to fail, to be slow, or to write values back.
enum class Method {
  GetEntry,
  GetLogFrequency,
  GetBand,
  GetAntennaAzimuth,
  SetAntennaAzimuth,
  SetLogFrequencyEx
};

// The document clients find in the running object table, or the entry object it hands out.
enum class Holder { Document, Entry };

struct MethodRow {
  Method method;
  const wchar_t* name;
  Holder holder;
  DISPID id;
  UINT arg_count;
  // As the logger's interface declares them: VT_BYREF for an argument the logger gets by
  // reference, VT_VARIANT for one of any kind (the selector, which the two programs send as a
  // 16-bit integer and as an empty value), VT_HRESULT for a result that is only a success.
  VARTYPE params[4];
  VARTYPE result;
};

inline constexpr VARTYPE kRefI2 = VT_I2 | VT_BYREF;
inline constexpr VARTYPE kRefR8 = VT_R8 | VT_BYREF;
inline constexpr MethodRow kMethods[] = {
    {Method::GetEntry, L"GetEntry", Holder::Document, 1, 1, {VT_VARIANT | VT_BYREF}, VT_DISPATCH},
    {Method::GetLogFrequency,
     L"getlogfrequency",
     Holder::Entry,
     1,
     4,
     {kRefI2, kRefR8, kRefR8, kRefI2},
     VT_HRESULT},
    {Method::GetBand, L"getband", Holder::Entry, 2, 0, {}, VT_I2},
    {Method::GetAntennaAzimuth, L"getantennaazimuth", Holder::Entry, 3, 0, {}, VT_I2},
    {Method::SetAntennaAzimuth, L"SetAntennaAzimuth", Holder::Entry, 4, 1, {VT_R8}, VT_HRESULT},
    {Method::SetLogFrequencyEx,
     L"SetLogFrequencyEx",
     Holder::Entry,
     5,
     4,
     {VT_I2, kRefR8, kRefR8, VT_I2},
     VT_BOOL},
};
inline constexpr size_t kMethodCount = std::size(kMethods);

// The table is indexed by Method: each row sits at its own enumerator.
constexpr bool RowsFollowTheEnum() {
  for (size_t i = 0; i < kMethodCount; ++i)
    if (static_cast<size_t>(kMethods[i].method) != i) return false;
  return true;
}
static_assert(RowsFollowTheEnum(), "kMethods must list the methods in the order of Method");

inline const MethodRow& RowOf(Method m) { return kMethods[static_cast<size_t>(m)]; }
inline const wchar_t* MethodName(Method m) { return RowOf(m).name; }

std::optional<Method> FindMethod(const std::wstring& name);  // case-insensitive
// The row of the method with that dispatch id on that object; null when there is none.
const MethodRow* MethodAt(Holder holder, DISPID id);
// The member names an object answers for its logger methods.
std::vector<Member> MembersOf(Holder holder);

}  // namespace standin
