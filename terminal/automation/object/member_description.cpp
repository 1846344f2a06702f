#include "terminal/automation/object/member_description.h"

#include <vector>

#include "base/byte_writer.h"
#include "terminal/automation/object/member_table.h"

namespace terminal::automation {
namespace {

constexpr std::uint32_t kMagic = 65000;
constexpr std::uint32_t kVersion = 1;
constexpr size_t kHeaderBytes = 16;
constexpr size_t kOffsetBase = 12;  // offsets count from the entry count
constexpr size_t kEntryBytes = 44;
constexpr size_t kParameterBytes = 24;
constexpr std::uint32_t kConstant = 1;
constexpr size_t kEntryTailBytes = 12;
constexpr size_t kParameterTailBytes = 16;

// The engine's way of calling a member: with or without texts and Variants among its values.
enum class CallCode : std::uint16_t { Plain = 17, WithTexts = 22 };
enum class EntryKind : std::uint16_t { Method = 1, PropertyRead = 2, PropertyWrite = 4 };

enum TypeCode : std::uint32_t {
  kNone = 5,
  kString = 4,
  kVariant = 7,
  kInteger = 0x80,
  kLong = 0x81,
  kDate = 0x85,
  kByValue = 0x100,
  kNewValue = 0x800,
  kArray = 0x4000,
};

std::uint32_t BaseCode(ValueType type) {
  switch (type) {
    case ValueType::String:
      return kString;
    case ValueType::Integer:
      return kInteger;
    case ValueType::Long:
      return kLong;
    case ValueType::Date:
      return kDate;
    case ValueType::None:
      return kNone;
    default:
      return kVariant;
  }
}

std::uint32_t ParameterCode(ValueType type) {
  switch (type) {
    case ValueType::VariantRef:
      return kVariant;
    case ValueType::StringArray:
      return kString | kArray;
    default:
      return BaseCode(type) | kByValue;
  }
}

bool CarriesText(ValueType type) {
  return type == ValueType::String || type == ValueType::Variant || type == ValueType::OptionalVariant ||
         type == ValueType::VariantRef;
}

struct ParameterRecord {
  std::string name;  // empty for the new value of a property
  std::uint32_t code;
};

struct Entry {
  std::string name;
  EntryKind kind;
  const MemberRow* row;
  std::vector<ParameterRecord> parameters;
  std::uint32_t result;
  CallCode call;
  int slot;
  int optional;
};

std::vector<Entry> Entries() {
  std::vector<Entry> entries;
  for (const MemberRow& row : MemberRows()) {
    const std::string name{row.name};
    if (row.kind == MemberKind::Property) {
      const CallCode call = CarriesText(row.type) ? CallCode::WithTexts : CallCode::Plain;
      entries.push_back({name, EntryKind::PropertyRead, &row, {}, BaseCode(row.type), call, row.slot, 0});
      entries.push_back({name,
                         EntryKind::PropertyWrite,
                         &row,
                         {{{}, kNewValue | kByValue | BaseCode(row.type)}},
                         kNone,
                         call,
                         row.slot + 1,
                         0});
      continue;
    }
    Entry entry{name, EntryKind::Method, &row, {}, BaseCode(row.type), CallCode::Plain, row.slot, row.OptionalCount()};
    bool texts = CarriesText(row.type);
    for (const Parameter& parameter : row.parameters) {
      entry.parameters.push_back({std::string{parameter.name}, ParameterCode(parameter.type)});
      texts = texts || CarriesText(parameter.type);
    }
    // The engine passes the array of WaitForStrings itself.
    entry.call = texts && row.member != Member::WaitForStrings ? CallCode::WithTexts : CallCode::Plain;
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string_view TypeName(ValueType type) {
  switch (type) {
    case ValueType::None:
      return "";
    case ValueType::String:
      return "String";
    case ValueType::Integer:
      return "Integer";
    case ValueType::Long:
      return "Long";
    case ValueType::Date:
      return "Date";
    case ValueType::Variant:
    case ValueType::OptionalVariant:
      return "Variant";
    case ValueType::VariantRef:
      return "Variant (by reference)";
    case ValueType::StringArray:
      return "String array (by reference)";
  }
  return "";
}

}  // namespace

base::ByteVector MethodTableResource() {
  const std::vector<Entry> entries = Entries();
  size_t parameterCount = 0;
  for (const Entry& entry : entries) parameterCount += entry.parameters.size();
  const size_t parametersStart = kHeaderBytes + entries.size() * kEntryBytes;
  const size_t namesStart = parametersStart + parameterCount * kParameterBytes;

  // The names first, so that the entries can point at them.
  base::ByteWriter names;
  std::vector<std::uint32_t> memberNames;
  std::vector<std::vector<std::uint32_t>> parameterNames;
  for (const Entry& entry : entries) {
    memberNames.push_back(static_cast<std::uint32_t>(namesStart + names.Size() - kOffsetBase));
    names.CString(entry.name);
    auto& own = parameterNames.emplace_back();
    for (const ParameterRecord& parameter : entry.parameters) {
      if (parameter.name.empty()) {
        own.push_back(0);
        continue;
      }
      own.push_back(static_cast<std::uint32_t>(namesStart + names.Size() - kOffsetBase));
      names.CString(parameter.name);
    }
  }

  base::ByteWriter out;
  out.U32(kMagic).U32(kVersion).U32(0).U32(static_cast<std::uint32_t>(entries.size()));
  size_t nextParameter = parametersStart;
  for (const Entry& entry : entries) {
    const std::uint32_t firstParameter =
        entry.parameters.empty() ? 0 : static_cast<std::uint32_t>(nextParameter - kOffsetBase);
    nextParameter += entry.parameters.size() * kParameterBytes;
    out.U32(memberNames[&entry - entries.data()]).U32(firstParameter);
    out.U16(static_cast<std::uint16_t>(entry.slot)).U16(static_cast<std::uint16_t>(entry.call)).U16(0);
    out.U16(static_cast<std::uint16_t>(entry.parameters.size())).U16(static_cast<std::uint16_t>(entry.optional));
    out.U16(static_cast<std::uint16_t>(entry.kind)).U32(0).U32(entry.result).U32(kConstant).Zeros(kEntryTailBytes);
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    for (size_t k = 0; k < entries[i].parameters.size(); ++k)
      out.U32(parameterNames[i][k]).U32(entries[i].parameters[k].code).Zeros(kParameterTailBytes);
  }
  out.Bytes(names.View());
  out.PatchU32(8, static_cast<std::uint32_t>(out.Size() - kOffsetBase));
  return out.Take();
}

std::string ReferencePage() {
  std::string page =
      "# The Application object\n\n"
      "Other programs drive a terminal session through the automation object `Kesta.Application`; BASIC scripts "
      "of the session call the same members through their object `Application`. This page lists every member in "
      "the order of the object's interface. Parameters in brackets may be left out. Members report failure by "
      "raising an error whose number is in the exception's code.\n\n"
      "| slot | member | kind | parameters | type |\n"
      "|---|---|---|---|---|\n";
  for (const MemberRow& row : MemberRows()) {
    std::string parameters;
    const int required = row.RequiredCount();
    for (size_t i = 0; i < row.parameters.size(); ++i) {
      const Parameter& parameter = row.parameters[i];
      std::string text = std::string{parameter.name} + " As " + std::string{TypeName(parameter.type)};
      if (static_cast<int>(i) >= required) text = "[" + text + "]";
      parameters += (i ? ", " : "") + text;
    }
    const bool property = row.kind == MemberKind::Property;
    const std::string kind = !property ? "method" : row.access == Access::ReadOnly ? "property, read-only" : "property";
    page += "| " + std::to_string(row.slot) + " | " + std::string{row.name} + " | " + kind + " | " + parameters +
            " | " + std::string{TypeName(row.type)} + " |\n";
  }
  return page;
}

}  // namespace terminal::automation
