#include "terminal/input/model/key_text.h"

#include <algorithm>

#include "base/text.h"

namespace terminal {
namespace {

using namespace key;

constexpr std::string_view kSeparators = " \t+";

struct Qualifier {
  std::string_view name;
  Modifier modifier;
};

// Those that are written come first, in the order in which they are written.
constexpr Qualifier kQualifiers[] = {{"Shift", Modifier::Shift},
                                     {"Ctrl", Modifier::Ctrl},
                                     {"Alt", Modifier::Alt},
                                     {"Control", Modifier::Ctrl},
                                     {"Option", Modifier::Alt}};
constexpr size_t kWrittenQualifiers = 3;

struct NamedCode {
  std::string_view names;
  KeyCode code;
};

// The keys that exist twice: "Cp" marks the one of the cursor pad and "Kp" the one of the keypad.
constexpr NamedCode kTwinKeys[] = {{"PgUp PageUp", kPageUp},
                                   {"PgDn PageDown", kPageDown},
                                   {"End", kEnd},
                                   {"Home", kHome},
                                   {"Left", kLeft},
                                   {"Up", kUp},
                                   {"Right", kRight},
                                   {"Down", kDown},
                                   {"Ins Insert", kInsert},
                                   {"Del Delete", kDelete}};

constexpr NamedCode kSingleKeys[] = {{"Break", kBreak},
                                     {"Backspace BS", kBackspace},
                                     {"Tab", kTab},
                                     {"KpCenter Clear", kClear},
                                     {"Return CR Enter", kEnter},
                                     {"KpEnter", Grey(kEnter)},
                                     {"Pause", kPause},
                                     {"CapsLock", kCapsLock},
                                     {"Esc Escape", kEscape},
                                     {"Space", kSpace},
                                     {"PrintScreen PrtSc", kPrintScreenReleased},
                                     {"Applications Apps", kApplications},
                                     {"KpStar KpMultiply", kMultiply},
                                     {"KpPlus Kp+", kAdd},
                                     {"KpSeparator", kSeparator},
                                     {"KpMinus", kSubtract},
                                     {"KpDecimal", kDecimal},
                                     {"KpSlash KpDivide", kDivide},
                                     {"KpEquals", kKeypadEquals},
                                     {"NumLock", kNumLock},
                                     {"ScrollLock", kScrollLock},
                                     {"LeftCtrl", kLoneLeftCtrl},
                                     {"RightCtrl", kLoneRightCtrl},
                                     {"LkComma", kLk450Comma},
                                     {"LkMinus", kLk450Minus},
                                     // The punctuation keys, by what they carry on a US keyboard.
                                     {"Semicolon", 0xBA},
                                     {"Equals", 0xBB},
                                     {"Comma", 0xBC},
                                     {"Minus", 0xBD},
                                     {"Period", 0xBE},
                                     {"Slash", 0xBF},
                                     {"Grave", 0xC0},
                                     {"LeftBracket", 0xDB},
                                     {"Backslash", 0xDC},
                                     {"RightBracket", 0xDD},
                                     {"Quote", 0xDE},
                                     {"LessThan", 0xE2}};

std::vector<KeyName> ListKeyNames() {
  constexpr int kFunctionKeys = 24;
  std::vector<KeyName> list;
  const auto add = [&](std::string_view prefix, std::string_view names, int code) {
    for (const std::string_view name : base::SplitWords(names))
      list.push_back({std::string{prefix}.append(name), static_cast<KeyCode>(code)});
  };
  for (const auto& [names, code] : kSingleKeys) add("", names, code);
  for (const auto& [names, code] : kTwinKeys) {
    add("", names, Grey(code));
    add("Cp", names, Grey(code));
    add("Kp", names, code);
  }
  for (const char c : std::string_view{"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"}) add("", {&c, 1}, c);
  for (int digit = 0; digit <= 9; ++digit) add("Kp", std::to_string(digit), kKeypad0 + digit);
  for (int number = 1; number <= kFunctionKeys; ++number) add("F", std::to_string(number), F(number));
  return list;
}

template <typename Rows>
auto FindByName(const Rows& rows, std::string_view name) {
  return std::ranges::find_if(rows, [=](const auto& row) { return base::EqualsIgnoringCase(row.name, name); });
}

}  // namespace

const std::vector<KeyName>& KeyNames() {
  static const std::vector<KeyName> names = ListKeyNames();
  return names;
}

std::string_view NextToken(std::string_view& text) {
  text = base::TrimLeft(text, kSeparators);
  return text.substr(0, text.find_first_of(kSeparators));
}

KeySpec ParseKeySpec(std::string_view& text) {
  KeySpec spec;
  std::string_view rest = text;
  std::string_view token = NextToken(rest);
  for (const Qualifier* qualifier; (qualifier = FindByName(kQualifiers, token)) != std::end(kQualifiers);
       token = NextToken(rest)) {
    spec.key.modifiers.Set(qualifier->modifier);
    rest.remove_prefix(token.size());
  }
  if (rest.substr(token.size()).starts_with('+')) token = rest.substr(0, token.size() + 1);

  std::optional<KeyCode> code = FindKeyNameId(token);
  if (const auto name = FindByName(KeyNames(), token); !code && name != KeyNames().end()) code = name->code;
  if (!code) return {{}, spec.key.modifiers.Empty() ? KeySpecError::NothingRecognised : KeySpecError::KeyMissing};
  spec.key.code = *code;
  text = rest.substr(token.size());
  return spec;
}

std::optional<ScanCode> ParseScanCodeSpec(std::string_view& text) {
  constexpr size_t kMostDigits = 5;
  constexpr unsigned kCodeBits = 0x3FFF;
  std::string_view rest = text;
  std::string_view token = NextToken(rest);
  const bool extended = base::EqualsIgnoringCase(token, "EXTENDED");
  if (extended) token = NextToken(rest = rest.substr(token.size()));
  const auto number = base::ParseNumber<unsigned>(token);
  if (!number || token.size() > kMostDigits) return std::nullopt;
  text = rest.substr(token.size());
  return ScanCode{static_cast<uint16_t>(*number & kCodeBits), extended};
}

std::string UnnamedKeyText(KeyCode code, KeyCodeForm form) {
  std::string text = "[ ";
  const NamedKeyDefinition* named = FindNamedKey(code);
  if (named && named->scan.extended) text += "EXTENDED ";
  text += base::Format(form == KeyCodeForm::VirtualKey ? "VIRTKEY %d " : "%d ", code);
  // Only a named key knows its scan code.
  if (named) text += base::Format("SCANCODE %d ", named->scan.code);
  return text + "]";
}

std::string KeyCodeName(KeyCode code) {
  const NamedKeyDefinition* named = FindNamedKey(code);
  if (named && !named->name.empty()) return named->name;
  const auto name = std::ranges::find(KeyNames(), code, &KeyName::code);
  return name != KeyNames().end() ? name->name : UnnamedKeyText(code, KeyCodeForm::VirtualKey);
}

std::string KeyNameVirtKey(Key key) {
  std::string text;
  for (const Qualifier& qualifier : std::span{kQualifiers}.first(kWrittenQualifiers)) {
    if (key.modifiers.Has(qualifier.modifier)) text.append(qualifier.name).append("+");
  }
  return text + KeyCodeName(key.code);
}

}  // namespace terminal
