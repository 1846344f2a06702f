#include "hostsession/shell/automation/members.h"

#include <algorithm>
#include <set>
#include <utility>

#include "base/text.h"
#include "hostsession/shell/automation/member_rows.h"

namespace hostsession::automation {
namespace {

Member MakeMember(int slot, std::string name) {
  const rows::Signature signature = rows::SignatureAt(slot);
  Member member;
  member.slot = slot;
  member.kind = signature.kind;
  member.name = std::move(name);
  member.id = slot;
  member.parameters.assign(signature.parameters, signature.parameters + signature.count);
  member.result = signature.result;
  return member;
}

std::vector<Member> BuildMembers() {
  std::vector<Member> members;
  for (const rows::CommandRow& row : rows::kCommandRows) {
    for (int slot = row.firstSlot; slot <= row.lastSlot; ++slot) {
      const int command = row.firstCommand + slot - row.firstSlot;
      Member& member = members.emplace_back(MakeMember(slot, base::Format("Command%d", command)));
      member.number = command;
      member.words = row.words;
      member.boolean = row.boolean;
    }
  }
  for (const rows::SpecialRow& row : rows::kSpecialRows) {
    Member& member = members.emplace_back(MakeMember(row.slot, std::string{row.name}));
    member.propertyGet = row.property;
    member.optionalParameters = row.optional;
  }
  int slot = rows::kFirstSettingSlot;
  for (const rows::SettingRow& row : rows::kSettingRows) {
    for (int setting = row.firstSetting; setting <= row.lastSetting; ++setting, slot += 2) {
      const std::string name = base::Format("Setting%d", setting);
      Member& getter = members.emplace_back(MakeMember(slot, name));
      getter.number = setting;
      getter.propertyGet = true;
      Member& setter = members.emplace_back(MakeMember(slot + 1, name));
      setter.number = setting;
      setter.id = slot;
      setter.propertyPut = true;
    }
  }
  std::ranges::sort(members, {}, &Member::slot);
  // A command that two members run gets a second name from its slot.
  std::set<std::string, base::LessIgnoringCase> names;
  for (Member& member : members) {
    if (member.propertyPut) continue;
    if (!names.insert(member.name).second) member.name += base::Format("_%d", member.slot);
  }
  return members;
}

const std::vector<Member>& AllMembers() {
  static const std::vector<Member> members = BuildMembers();
  return members;
}

const char* TypeName(ValueType type) {
  switch (type) {
    case ValueType::Number:
      return "long";
    case ValueType::Text:
      return "BSTR";
    case ValueType::Variant:
      return "VARIANT";
    case ValueType::None:
      break;
  }
  return "void";
}

std::string Declaration(const Member& member) {
  std::string line = base::Format("    [id(%d)%s] %s %s(", member.id,
                                  member.propertyGet   ? ", propget"
                                  : member.propertyPut ? ", propput"
                                                       : "",
                                  TypeName(member.result), member.name.c_str());
  for (size_t i = 0; i < member.parameters.size(); ++i) {
    line += base::Format("%s[in%s] %s value%zu", i ? ", " : "", member.optionalParameters ? ", optional" : "",
                         TypeName(member.parameters[i]), i + 1);
  }
  return line + ");\n";
}

}  // namespace

std::span<const Member> Members() { return AllMembers(); }

const Member* MemberAtSlot(int slot) {
  if (slot < kFirstMemberSlot || slot > kLastMemberSlot) return nullptr;
  const auto& members = AllMembers();
  const auto found = std::ranges::lower_bound(members, slot, {}, &Member::slot);
  return found != members.end() && found->slot == slot ? &*found : nullptr;
}

std::string InterfaceDescription() {
  std::string text =
      "// The automation interface of a host session.\n"
      "import \"oaidl.idl\";\n\n"
      "[uuid(13298D80-5585-101C-9596-040224007802), version(6.20), lcid(0x409), "
      "helpstring(\"Vantorel Session\")]\n"
      "library VantorelSession {\n"
      "  importlib(\"stdole2.tlb\");\n\n"
      "  [uuid(C196DF80-5585-101C-9596-040224007802), dual, oleautomation]\n"
      "  interface ISession : IDispatch {\n";
  for (const Member& member : AllMembers()) text += Declaration(member);
  text +=
      "  };\n\n"
      "  [uuid(FE48A0A1-4A75-101C-9596-04022400A427), helpstring(\"Vantorel Session\")]\n"
      "  coclass Session {\n"
      "    [default] interface ISession;\n"
      "  };\n"
      "};\n";
  return text;
}

}  // namespace hostsession::automation
