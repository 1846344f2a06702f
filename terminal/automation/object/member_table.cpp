#include "terminal/automation/object/member_table.h"

#include <algorithm>
#include <array>

#include "base/text.h"

namespace terminal::automation {
namespace {

#define S(name) \
  Parameter { ValueType::String, #name }
#define I(name) \
  Parameter { ValueType::Integer, #name }
#define L(name) \
  Parameter { ValueType::Long, #name }
#define D(name) \
  Parameter { ValueType::Date, #name }
#define V(name) \
  Parameter { ValueType::Variant, #name }
#define O(name) \
  Parameter { ValueType::OptionalVariant, #name }
#define R(name) \
  Parameter { ValueType::VariantRef, #name }
#define A(name) \
  Parameter { ValueType::StringArray, #name }

// One array of parameters for each method.
#define AUTOMATION_METHOD(name, result, ...) constexpr Parameter k##name##Parameters[] = {Parameter{}, ##__VA_ARGS__};
#define AUTOMATION_PROPERTY(name, type, access)
#define AUTOMATION_GAP()
#include "terminal/automation/object/members.def"
#undef AUTOMATION_METHOD
#undef AUTOMATION_PROPERTY
#undef AUTOMATION_GAP

struct Entry {
  MemberKind kind;
  std::string_view name;
  ValueType type;
  Access access;
  std::span<const Parameter> parameters;
  bool gap;
};

constexpr Entry kEntries[] = {
#define AUTOMATION_METHOD(name, result, ...) \
  {MemberKind::Method, #name, ValueType::result, Access::ReadOnly, std::span(k##name##Parameters).subspan(1), false},
#define AUTOMATION_PROPERTY(name, type, access) \
  {MemberKind::Property, #name, ValueType::type, Access::access, {}, false},
#define AUTOMATION_GAP() {MemberKind::Method, {}, ValueType::None, Access::ReadOnly, {}, true},
#include "terminal/automation/object/members.def"
#undef AUTOMATION_METHOD
#undef AUTOMATION_PROPERTY
#undef AUTOMATION_GAP
};

constexpr auto kRows = [] {
  std::array<MemberRow, kMemberCount> rows{};
  int slot = kFirstMemberSlot;
  int index = 0;
  for (const Entry& entry : kEntries) {
    if (entry.gap) {
      slot += 2;
      continue;
    }
    rows[index] = {static_cast<Member>(index), entry.name, entry.kind, entry.type, entry.access,
                   entry.parameters,           slot};
    slot += entry.kind == MemberKind::Property ? 2 : 1;
    ++index;
  }
  return rows;
}();

bool MayBeLeftOut(ValueType type) { return type == ValueType::OptionalVariant || type == ValueType::VariantRef; }

}  // namespace

int MemberRow::OptionalCount() const {
  const auto required = std::find_if(parameters.rbegin(), parameters.rend(),
                                     [](const Parameter& parameter) { return !MayBeLeftOut(parameter.type); });
  return static_cast<int>(required - parameters.rbegin());
}

std::span<const MemberRow> MemberRows() { return kRows; }

const MemberRow& RowOf(Member member) { return kRows[static_cast<std::size_t>(member)]; }

std::optional<Member> FindMember(std::string_view name) {
  for (const MemberRow& row : kRows)
    if (base::EqualsIgnoringCase(row.name, name)) return row.member;
  return std::nullopt;
}

std::optional<Member> MemberOfDispatchId(long id) {
  if (id < 1 || id > kMemberCount) return std::nullopt;
  return static_cast<Member>(id - 1);
}

}  // namespace terminal::automation
