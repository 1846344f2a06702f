// GetPropertyInformation: the description of a setting for script writers, as lines of NAME=VALUE.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "base/text.h"
#include "terminal/automation/members/members.h"
#include "terminal/automation/members/setting_properties.h"
#include "terminal/automation/object/application.h"
#include "terminal/automation/object/arguments.h"
#include "terminal/common/settings/setting_keywords.h"
#include "terminal/common/settings/setting_table.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/text.h"
#include "terminal/companions/vcomNGx/settings/connection_settings.h"
#include "terminal/companions/vcomNGx/settings/settings_text.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/services/messages.h"

namespace terminal::automation {
namespace {

constexpr size_t kMostNameLength = 80;

// Settings whose values are not given out.
constexpr SettingId kConcealed[] = {SettingId::ConnectionPassword, SettingId::ProfilePassword, SettingId::FtpPassword};

bool IsConcealed(SettingId id) {
  if (std::ranges::find(kConcealed, id) != std::end(kConcealed)) return true;
  return id == SettingId::Answerback && IsSettingOn(SettingId::AnswerbackConcealed);
}

bool IsScriptVisible(const SettingItem& item) {
  return item.flags.HasAny(SettingFlag::ReadableProperty | SettingFlag::WritableProperty);
}

// The name that a search by name compares: the external name without its leading mark. A "(" name keeps its ")", so
// that a setting without a property is found only by its whole name.
std::string_view SearchedName(const SettingItem& item) {
  std::string_view name = item.externalName;
  if (!name.empty() && !std::isalpha(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
  return name;
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) quoted += EscapeCharC(c, false);
  return quoted + "\"";
}

std::string TypeName(SettingType type) {
  switch (type) {
    case SettingType::Boolean:
      return "BOOLEAN";
    case SettingType::Enumeration:
      return "ENUMERATION";
    case SettingType::Character:
    case SettingType::Text:
    case SettingType::CountedText:
      return "STRING";
    case SettingType::Byte:
    case SettingType::Short:
    case SettingType::Long:
      return "INTEGER";
    case SettingType::File:
      return "FILE";
    case SettingType::Folder:
      return "FOLDER";
    default:
      return "UNKNOWN";
  }
}

// The value as a script writes it: a constant's name, True or False; empty for a value that has neither, and for
// every value of a setting that no property carries.
std::string ScriptValue(SettingId id, int value) { return DescribeSettingForScript(id, value).valueText; }

std::string DescribeSetting(SettingId id) {
  const SettingItem& item = GetSettingItem(id);
  std::string text = "\r\nNAME=" + std::string(item.PlainName().empty() ? "<NONE>" : item.PlainName()) + "\r\n";
  if (const unsigned description = item.DescriptionId()) text += "DESCRIPTION=" + LoadLangString(description);
  text += "\r\nTYPE=" + TypeName(item.type) + "\r\n";
  const bool concealed = IsConcealed(id);
  if (IsScriptVisible(item)) {
    switch (item.type) {
      case SettingType::Boolean:
        text += "DEFAULT=" + ScriptValue(id, GetSettingDefault(id)) + "\r\n";
        text += "CURRENT=" + ScriptValue(id, GetSetting(id)) + "\r\n";
        break;
      case SettingType::Enumeration:
        text += "DEFAULT=" + ScriptValue(id, GetSettingDefault(id)) + "\r\n";
        text += "CURRENT=" + ScriptValue(id, GetSetting(id)) + "\r\n";
        for (int value = 0; value <= item.maximum; ++value)
          text += "ENUMERATION" + std::to_string(value + 1) + "=" + ScriptValue(id, value) + "\r\n";
        break;
      case SettingType::Byte:
      case SettingType::Short:
      case SettingType::Long:
        text += "MINIMUM=" + std::to_string(item.minimum) + "\r\nMAXIMUM=" + std::to_string(item.maximum) +
                "\r\nDEFAULT=" + std::to_string(GetSettingDefault(id)) +
                "\r\nCURRENT=" + std::to_string(GetSetting(id)) + "\r\n";
        break;
      case SettingType::Character:
      case SettingType::Text:
      case SettingType::CountedText:
      case SettingType::File:
      case SettingType::Folder: {
        const int length = item.type == SettingType::Character ? item.size : item.size - 1;
        text += "LENGTH=" + std::to_string(length) +
                "\r\nDEFAULT=" + Quoted(concealed ? std::string{} : GetSettingDefaultText(id)) +
                "\r\nCURRENT=" + Quoted(concealed ? std::string{} : CurrentSettings().Text(id)) + "\r\n";
        break;
      }
      default:
        break;
    }
  }
  if (item.flags.Has(SettingFlag::Saved)) text += "SAVED=YES\r\n";
  if (item.flags.Has(SettingFlag::Registry)) text += "REGISTRY=YES\r\n";
  if (!IsScriptVisible(item))
    text += "NB=NO\r\n";
  else if (item.flags.Has(SettingFlag::WritableProperty | SettingFlag::Changeable))
    text += "NB=YES\r\n";
  else
    text += "NB=READONLY\r\n";
  if (item.flags.Has(SettingFlag::HasKeyword)) {
    text += "YCL=" + GetSettingKeyword(id);
    if (item.flags.Has(SettingFlag::InverseKeyword)) text += " (Inverse Boolean)";
    text += "\r\n";
    if (item.type == SettingType::Enumeration) {
      for (int value = 0; value <= item.maximum; ++value)
        text += "YCLENUMERATION" + std::to_string(value + 1) + "=" +
                base::ToUpper(GetSettingText(NameForm::Script, id, value)) + "\r\n";
    }
  }
  return text;
}

std::string TruthText(bool on) { return on ? "True" : "False"; }

std::string ConnectionTypeName(vcom::SettingKind kind) {
  switch (kind) {
    case vcom::SettingKind::Integer:
      return "INTEGER";
    case vcom::SettingKind::Text:
      return "STRING";
    case vcom::SettingKind::Boolean:
      return "BOOLEAN";
    case vcom::SettingKind::Enumeration:
      return "ENUMERATION";
    case vcom::SettingKind::File:
      return "FILE";
  }
  return "UNKNOWN";
}

// A setting of the connection, which scripts reach through ConnectionSetting and the name after it.
std::string DescribeConnectionSetting(const vcom::SettingInfo& setting) {
  using vcom::SettingKind;
  const vcom::Connection& connection = CurrentConnection();
  const int current = connection.Number(setting.property);
  std::string text = "\r\nNAME=" + std::string{GetSettingItem(SettingId::ConnectionSettings).PlainName()} + " " +
                     std::string{setting.keyword} + "\r\n";
  text += "TYPE=" + ConnectionTypeName(setting.kind) + "\r\n";
  switch (setting.kind) {
    case SettingKind::Integer:
      text += "MINIMUM=" + std::to_string(setting.minimum) + "\r\nMAXIMUM=" + std::to_string(setting.maximum) +
              "\r\nDEFAULT=" + std::to_string(setting.defaultValue) + "\r\nCURRENT=" + std::to_string(current) + "\r\n";
      break;
    case SettingKind::Boolean:
      text += "DEFAULT=" + TruthText(setting.defaultValue != 0) + "\r\nCURRENT=" + TruthText(current != 0) + "\r\n";
      break;
    case SettingKind::Enumeration:
      text += "DEFAULT=" + vcom::ValueName(setting.values, setting.defaultValue) +
              "\r\nCURRENT=" + vcom::ValueName(setting.values, current) + "\r\n";
      for (int value = 0; value < vcom::ValueCount(setting.values); ++value)
        text += "ENUMERATION" + std::to_string(value + 1) + "=" + vcom::ValueName(setting.values, value) + "\r\n";
      break;
    case SettingKind::Text:
    case SettingKind::File: {
      // A password is told to nobody, not even in its scrambled form.
      const bool concealed = setting.property == vcom::Property::Password;
      text += "LENGTH=" + std::to_string(setting.maximum) + "\r\nDEFAULT=" + Quoted(setting.defaultText) +
              "\r\nCURRENT=" + Quoted(concealed ? std::string{} : connection.Text(setting.property)) + "\r\n";
      break;
    }
  }
  return text + "VALIDFORCONNECTIONTYPE=" + TruthText(setting.AppliesTo(connection.Transport())) + "\r\n";
}

// The n-th setting of the connection, counting from 1; null beyond the last.
const vcom::SettingInfo* NthConnectionSetting(int n) {
  const auto settings = vcom::NamedSettings();
  if (n < 1 || static_cast<size_t>(n) > settings.size()) return nullptr;
  return &settings[n - 1];
}

// The connection setting that a name such as "ConnectionSetting Host" names; null for any other name.
const vcom::SettingInfo* NamedConnectionSetting(std::string_view wanted) {
  const std::string prefix = std::string{GetSettingItem(SettingId::ConnectionSettings).PlainName()} + " ";
  if (!base::StartsWithIgnoringCase(wanted, prefix) || wanted.size() == prefix.size()) return nullptr;
  return vcom::FindSetting(wanted.substr(prefix.size()));
}

bool HasName(SettingId id) { return !GetSettingItem(id).externalName.empty() && id != SettingId::ConnectionSettings; }

// A description is built in a buffer of this size, its end included.
constexpr size_t kDescriptionBuffer = 9999;

void ReturnDescription(Call& call, std::string text) {
  if (text.size() >= kDescriptionBuffer) text.resize(kDescriptionBuffer - 1);
  call.ReturnText(text);
}

void GetPropertyInformation(Call& call) {
  const auto options = OptionalInteger(call, 1, 0);
  if (!options) return call.Raise(AutomationError::TypeMismatch);
  const auto name = call.IsLeftOut(0) ? std::nullopt : OptionalText(call, 0);
  if (*options != 0 || !name) return call.Raise(AutomationError::InvalidArgument);
  const std::string wanted = name->substr(0, kMostNameLength);
  const bool number = !wanted.empty() &&
                      std::ranges::all_of(wanted, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  int count = 0;
  int n = 0;
  // A number too large for an int addresses nothing.
  if (number && std::from_chars(wanted.data(), wanted.data() + wanted.size(), n).ec != std::errc{})
    n = std::numeric_limits<int>::max();
  if (!number) {
    if (const vcom::SettingInfo* setting = NamedConnectionSetting(wanted))
      return ReturnDescription(call, DescribeConnectionSetting(*setting));
  }
  for (const SettingId id : SettingOrder()) {
    if (!HasName(id)) continue;
    const bool found = number ? ++count == n : base::EqualsIgnoringCase(SearchedName(GetSettingItem(id)), wanted);
    if (found) return ReturnDescription(call, DescribeSetting(id));
  }
  // Numbers after those of the settings go on through the settings of the connection.
  if (const vcom::SettingInfo* setting = number ? NthConnectionSetting(n - count) : nullptr)
    return ReturnDescription(call, DescribeConnectionSetting(*setting));
  call.ReturnText({});
}

constexpr MemberBinding kBindings[] = {
    {Member::GetPropertyInformation, GetPropertyInformation},
};

}  // namespace

void BindPropertyInformation() { BindMembers(kBindings); }

}  // namespace terminal::automation
