/*
 * Gives the bytes that a key command sends, together with the way they are to be sent. BytesOfKey
 * first goes by the kind of the command; built-in keys are then sought in a table of fixed runs,
 * and after that in VtKey. The fixed keys send the same whatever the settings, while VtKey asks
 * for the terminal type and the keypad and cursor modes at each call, so its results must not be
 * kept across a change of settings. A command that is no key gives nothing.
 */
#include "terminal/input/model/terminal_keys.h"

#include <algorithm>
#include <utility>

#include "terminal/common/settings/settings.h"

namespace terminal {
namespace {

using Id = CommandId;
using enum KeyBytes::Way;

// Keys with consecutive ids that differ in one character; "\xFF" stands for a key that is not of the run.
struct KeyRun {
  CommandId first;
  // One character for each id, counted from the first, so the ids of a run must stay consecutive
  // and in this order.
  std::string_view characters;
  std::string_view before;
  std::string_view after = {};
  KeyBytes::Way way = KeyString;
};

constexpr char kGap = '\xFF';

// The third key of the run from AddsF1 sends \002, 3 and \r. The null character is given with its
// length of 1, since a plain literal would end before it and make an empty run.
constexpr KeyRun kFixedKeys[] = {
    {Id::VtSendNull, {"\0", 1}, "", "", Typed},

    {Id::AnsiCenter, "E", "\033["},
    {Id::AnsiCtrlF1, "klmnopqrstuv", "\033["},
    {Id::AnsiCtrlShiftF1, "wxyz@[\\]^_'{", "\033["},
    {Id::AnsiDelete, "\177", ""},
    {Id::AnsiEnd, "F", "\033["},
    {Id::AnsiF1, "MNOPQRSTUVWX", "\033["},
    {Id::AnsiHome, "HLGI", "\033["},
    {Id::AnsiShiftF1, "YZabcdefghij", "\033["},

    {Id::AddsF1, "123456789:;<", "\002", "\r"},
    {Id::AddsShiftF1, "!\\#$%'()*+,-", "\002", "\r"},
    {Id::AddsUp, "\032\n\025\025\006\006\001", "", "", Typed},
    {Id::AddsInsert, "qr", "\033"},
    {Id::AddsDelete, "\177", "", "", Typed},
    {Id::AddsCPDelete, "WlKkJJPPO", "\033"},
    {Id::AddsEnter, "\r", "", "", Typed},

    {Id::DGF1, "qrstuvwxyz{|}~pGHIJK", "\036"},
    {Id::DGShiftF1, "abcdefghijklmn`?@ABC", "\036"},
    {Id::DGCtrlF1, "123456789:;<=>0WXYZ[", "\036"},
    {Id::DGCtrlShiftF1, "!\"#$%&'()*+,-. OPQRS", "\036"},
    {Id::DGEnter, "\n\b\xFF\027\xFF\032\xFF\031\xFF\030", "", "", Typed},
    {Id::DGShiftHome, "\b\xFF\027\xFF\032\xFF\031\xFF\030[_\xFF]", "\036"},
    {Id::DGDelete, "\177", "", "", Typed},
    {Id::DGShiftTab, "I", "\033"},
    {Id::DGC1, "\\]^_", "\036"},
    {Id::DGErasePage, "\f\v", "", "", Typed},

    {Id::WyseUp, "\v\n\b", ""},
    {Id::WyseRight, "\f", ""},
    {Id::WyseSendDel, "\177", ""},
    {Id::WyseHome, "\036", ""},
};

// The Wyse editing keys send ESC and their character.
constexpr std::pair<CommandId, char> kWyseEditKeys[] = {
    {Id::WyseInsertChar, 'Q'},  {Id::WyseInsertLine, 'E'}, {Id::WyseDeleteChar, 'W'}, {Id::WyseDeleteLine, 'R'},
    {Id::WyseClearLine, 'T'},   {Id::WyseClearPage, 'Y'},  {Id::WyseHomeCursor, '{'}, {Id::WyseInsertMode, 'q'},
    {Id::WyseReplaceMode, 'r'}, {Id::WysePageDown, 'K'},   {Id::WysePageUp, 'J'},     {Id::WysePrintScreen, 'P'},
    {Id::WyseSend, '7'},        {Id::WyseBacktab, 'I'},
};

// Indexed by the number of a KeyStringIndex, so the order must match that enumeration.
constexpr std::string_view kKeyStrings[] = {"", "\t", "\033", "\n"};

struct NumberedKey {
  CommandId id;
  int number;
  std::string_view onVt100 = {};
};

// The number goes between CSI and a tilde, so VtF11 sends CSI 23 ~. The optional text is what the
// key sends instead on terminal types up to Vt102.
constexpr NumberedKey kVt220Keys[] = {
    {Id::VtFind, 1},       {Id::VtInsertHere, 2},   {Id::VtRemove, 3},     {Id::VtSelect, 4},     {Id::VtPrevScreen, 5},
    {Id::VtNextScreen, 6}, {Id::VtSendF1, 11},      {Id::VtF2, 12},        {Id::VtF3, 13},        {Id::VtF4, 14},
    {Id::VtSendF5, 15},    {Id::VtF6, 17},          {Id::VtF7, 18},        {Id::VtF8, 19},        {Id::VtF9, 20},
    {Id::VtF10, 21},       {Id::VtF11, 23, "\033"}, {Id::VtF12, 24, "\b"}, {Id::VtF13, 25, "\n"}, {Id::VtF14, 26},
    {Id::VtF15, 28},       {Id::VtF16, 29},         {Id::VtF17, 31},       {Id::VtF18, 32},       {Id::VtF19, 33},
    {Id::VtF20, 34}};

// CSI and SS3 as single eight-bit characters, the counterparts of ESC [ and ESC O.
constexpr char kCsi[] = "\x9B";
constexpr char kSs3[] = "\x8F";

TerminalType Type() { return GetSettingAs<TerminalType>(SettingId::TerminalType); }
bool IsVt52() { return Type() == TerminalType::Vt52; }
bool IsWyse() { return Type() == TerminalType::Wyse50 || Type() == TerminalType::Wyse60; }

std::optional<char> CharacterInRun(CommandId id, CommandId first, std::string_view characters) {
  const int index = id - first;
  // A gap counts as no match, so the caller goes on to look for the key elsewhere.
  if (index < 0 || index >= std::ssize(characters) || characters[index] == kGap) return std::nullopt;
  return characters[index];
}

KeyBytes ApplicationKeypad(char final) { return {(IsVt52() ? "\033?" : kSs3) + std::string{final}}; }

KeyBytes CursorKey(CommandId id, char final) {
  // In the order of the cursor command ids, Down, Left, Right, Up, which is also that of the
  // finals BDCA in VtKey. The id must be one of these four, as it serves as the index.
  constexpr CommandId kAddsKeys[] = {Id::AddsDown, Id::AddsLeft, Id::AddsRight, Id::AddsUp};
  if (Type() == TerminalType::AddsVp2) return *BytesOfKey(kAddsKeys[id - Id::CursorDown]);
  // VT52 is tested first, so the cursor key mode has no effect there.
  return {(IsVt52() ? "\033" : IsSettingOn(SettingId::CursorKeyMode) ? kSs3 : kCsi) + std::string{final}};
}

KeyBytes ReturnKey(CommandId id) {
  constexpr const char* kWyseChoices[] = {"\r", "\r\n", "\t"};
  // A Wyse terminal ignores the keypad mode. The remainder keeps any larger setting inside the
  // table: 4 gives 1, which is a carriage return with a line feed.
  if (IsWyse())
    return {kWyseChoices[GetSetting(id == Id::Return ? SettingId::WyseReturnKey : SettingId::WyseEnterKey) %
                         std::size(kWyseChoices)],
            Line};
  return id == Id::VtEnter && IsSettingOn(SettingId::KeypadMode) ? ApplicationKeypad('M') : KeyBytes{"\r", Line};
}

std::optional<KeyBytes> VtKey(CommandId id) {
  // The distance is 64 and serves the punctuation as well as the digits: 5 becomes u, the comma l,
  // the minus sign m and the full stop n.
  constexpr int kApplicationOffset = 'p' - '0';
  if (const auto final = CharacterInRun(id, Id::CursorDown, "BDCA")) return CursorKey(id, *final);
  if (const auto final = CharacterInRun(id, Id::VtPf1, "PQRS"))
    return KeyBytes{(IsVt52() ? "\033" : kSs3) + std::string{*final}};
  if (const auto digit = CharacterInRun(id, Id::Vt0, "0123456789\xFF,.-")) {
    return IsSettingOn(SettingId::KeypadMode) ? ApplicationKeypad(static_cast<char>(*digit + kApplicationOffset))
                                              : KeyBytes{{*digit}, Typed};
  }
  if (id == Id::Return || id == Id::VtEnter) return ReturnKey(id);
  // The two keys are opposites: with the setting on, VtBackArrow sends backspace and
  // VtNotBackArrow delete; with it off, they change places.
  if (id == Id::VtBackArrow || id == Id::VtNotBackArrow) {
    return KeyBytes{IsSettingOn(SettingId::VtBackspaceSends) == (id == Id::VtBackArrow) ? "\b" : "\177", Typed};
  }
  for (const NumberedKey& key : kVt220Keys) {
    if (key.id != id) continue;
    // Relies on the order of the terminal types. A key without a text of its own gives empty bytes
    // here, not nothing: it is known but sends no characters.
    if (Type() <= TerminalType::Vt102) return KeyBytes{std::string{key.onVt100}, Typed};
    return KeyBytes{kCsi + std::to_string(key.number) + "~"};
  }
  return std::nullopt;
}

}  // namespace

std::string_view KeyStringText(KeyStringIndex index) {
  const auto number = static_cast<size_t>(index);
  return number < std::size(kKeyStrings) ? kKeyStrings[number] : std::string_view{};
}

std::optional<KeyBytes> BytesOfKey(CommandId id) {
  const CommandTraits& traits = FindCommandDescriptor(id).traits;
  switch (traits.kind) {
    case CommandKind::KeyString:
      return KeyBytes{std::string{KeyStringText(traits.keyString)}, KeyString};
    case CommandKind::LineString:
      return KeyBytes{std::string{KeyStringText(traits.keyString)}, Line};
    case CommandKind::WyseEditKey: {
      const auto key = std::ranges::find(kWyseEditKeys, id, &std::pair<CommandId, char>::first);
      // A command marked as a Wyse editing key but absent from the table gives nothing, and is not
      // sought among the other keys.
      if (key == std::end(kWyseEditKeys)) return std::nullopt;
      return KeyBytes{std::string{"\033"} + key->second, WyseEdit};
    }
    case CommandKind::BuiltIn:
      break;
  }
  for (const KeyRun& run : kFixedKeys) {
    if (const auto character = CharacterInRun(id, run.first, run.characters)) {
      return KeyBytes{std::string{run.before} + *character + std::string{run.after}, run.way};
    }
  }
  return VtKey(id);
}

}  // namespace terminal
