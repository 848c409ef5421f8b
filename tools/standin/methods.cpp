// SPDX-License-Identifier: MIT
#include "tools/standin/methods.h"

namespace standin {

// Searches the rows of both holders, so a name resolves without saying which object carries it.
std::optional<Method> FindMethod(const std::wstring& name) {
  for (const auto& row : kMethods)
    if (SameName(name, row.name)) return row.method;
  return std::nullopt;
}

// Ids repeat between holders: 1 is GetEntry on the document but getlogfrequency on the entry, so
// both must match.
const MethodRow* MethodAt(Holder holder, DISPID id) {
  for (const auto& row : kMethods)
    if (row.holder == holder && row.id == id) return &row;
  return nullptr;
}

std::vector<Member> MembersOf(Holder holder) {
  std::vector<Member> members;
  for (const auto& row : kMethods)
    if (row.holder == holder) members.push_back({row.id, row.name});
  return members;
}

}  // namespace standin
