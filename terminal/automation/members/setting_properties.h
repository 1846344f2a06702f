// Properties that are terminal settings: reading gives the setting's value as scripts see it, writing changes it as
// the setup dialogs would. Enumerated settings show the constants of the scripting language.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "terminal/automation/object/call.h"
#include "terminal/common/settings/setting_id.h"

namespace terminal::automation {

struct EnumerationMap {
  int constant;      // what scripts see
  int stored;        // what the setting holds
  const char* name;  // the constant's name
};

// Searched in row order; the first match wins.
std::span<const EnumerationMap> EnumerationOf(Member member);
std::optional<int> ConstantOfStored(std::span<const EnumerationMap> map, int stored);
std::optional<int> StoredOfConstant(std::span<const EnumerationMap> map, int constant);

// 0 or the error to raise.
int PutSettingNumber(SettingId id, int value);
int PutSettingFromText(SettingId id, std::string_view text);

// The setting of a property; SettingId::None for a property that is computed.
SettingId SettingOfProperty(Member member);

// The name of the scripting constant that a stored value of an enumerated setting shows; empty when the setting is
// not an enumerated property or the value has no constant.
std::string ScriptConstantName(SettingId id, int stored);

// A setting as scripts see it, for the recorder and for GetPropertyInformation. A setting without a property name
// has an empty name and nothing else.
struct SettingScriptText {
  enum class Kind { Other = 0, Boolean = 1, Enumeration = 2, Text = 3, Integer = 4 };
  std::string name;       // the property's name
  std::string valueText;  // an enumeration constant's name, True or False for a boolean, else empty
  Kind kind = Kind::Other;
  int minimum = 0;
  int maximum = 0;
  int size = 0;
  bool writable = false;
  bool isDefault = false;  // the value is the setting's default
};
SettingScriptText DescribeSettingForScript(SettingId id, int value);

// Binds every property that a setting carries and that has no behaviour of its own.
void BindSettingProperties();

}  // namespace terminal::automation
