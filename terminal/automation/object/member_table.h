// The members of the Application object, described once in members.def: names, kinds, parameter and result types and
// interface slots. The dispatcher, the type library, the method table for the BASIC engine and the reference page are
// all made from this table.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace terminal::automation {

enum class ValueType : std::uint8_t {
  None,
  String,
  Integer,
  Long,
  Date,
  Variant,
  OptionalVariant,
  VariantRef,
  StringArray
};

enum class MemberKind : std::uint8_t { Method, Property };

enum class Access : std::uint8_t { ReadWrite, ReadOnly };

struct Parameter {
  ValueType type;
  std::string_view name;
};

enum class Member : std::int16_t {
#define AUTOMATION_METHOD(name, ...) name,
#define AUTOMATION_PROPERTY(name, type, access) name,
#define AUTOMATION_GAP()
#include "terminal/automation/object/members.def"
#undef AUTOMATION_METHOD
#undef AUTOMATION_PROPERTY
#undef AUTOMATION_GAP
  Count
};

inline constexpr int kMemberCount = static_cast<int>(Member::Count);
// IUnknown and IDispatch come first.
inline constexpr int kFirstMemberSlot = 7;

struct MemberRow {
  Member member;
  std::string_view name;
  MemberKind kind;
  ValueType type;  // a method's result or a property's value
  Access access;
  std::span<const Parameter> parameters;
  int slot;  // a property's write is at the next one

  // Parameters that a caller may leave out, all at the end.
  int OptionalCount() const;
  int RequiredCount() const { return static_cast<int>(parameters.size()) - OptionalCount(); }
};

std::span<const MemberRow> MemberRows();
const MemberRow& RowOf(Member member);
// Ignores case.
std::optional<Member> FindMember(std::string_view name);

// Dispatch identifiers count from 1, in table order.
constexpr int DispatchIdOf(Member member) { return static_cast<int>(member) + 1; }
std::optional<Member> MemberOfDispatchId(long id);

}  // namespace terminal::automation
