#include "xserver/desktop/clipboard/text_conversion.h"

#include <algorithm>
#include <set>

#include "base/win/files.h"
#include "xserver/core/protocol/predefined_atoms.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/desktop/rules/clipboard_text.h"

namespace xserver {
namespace {

constexpr Atom kTextTypes[] = {XA_STRING, XA_COMPOUND_TEXT, XA_TEXT, XA_IBM_850,   XA_IBM_932, XA_ISO8859_1,
                               XA_EUCJP,  XA_EUC,           XA_SJIS, XA_IBM_EUCJP, XA_ROMAN8};
constexpr char kTranslationFile[] = "clipx.txt";
constexpr int kJapaneseInterface = 30;

constexpr UINT kShiftJisCodePage = 932;
// It holds JIS X 0212 with the high bit set in the first byte only.
constexpr UINT kEucCodePage = 20932;
constexpr uint16_t kSupplementaryMark = 0x8000;
constexpr uint16_t kHighBits = 0x8080;

enum class MismatchKind { Other, SevenBit, Euc, EucOrShiftJis };

struct CodeSetName {
  CodeSet codeSet;
  Message name;
  MismatchKind kind;
};
constexpr CodeSetName kCodeSetNames[] = {
    {CodeSet::Jis1978, Message::CodeSetJis1978, MismatchKind::SevenBit},
    {CodeSet::Jis1983, Message::CodeSetJis1983, MismatchKind::SevenBit},
    {CodeSet::Jis1990, Message::CodeSetJis1990, MismatchKind::SevenBit},
    {CodeSet::NecJis, Message::CodeSetNecJis, MismatchKind::SevenBit},
    {CodeSet::DecKanji, Message::CodeSetDecKanji, MismatchKind::Euc},
    {CodeSet::DecKanji1978, Message::CodeSetDecKanji1978, MismatchKind::Euc},
    {CodeSet::DecKanji1983, Message::CodeSetDecKanji1983, MismatchKind::Euc},
    {CodeSet::EucJp, Message::CodeSetEuc, MismatchKind::Euc},
    {CodeSet::EucOrShiftJis, Message::CodeSetEucOrShiftJis, MismatchKind::EucOrShiftJis},
    {CodeSet::ShiftJis, Message::CodeSetShiftJis, MismatchKind::Other},
    {CodeSet::CompoundText, Message::CodeSetCompoundText, MismatchKind::Other},
    {CodeSet::NotJapanese, Message::CodeSetNotJapanese, MismatchKind::Other},
};

std::set<MismatchKind> loggedMismatches;

CodeSetName NameOf(CodeSet codeSet) {
  const auto found = std::ranges::find(kCodeSetNames, codeSet, &CodeSetName::codeSet);
  return found != std::end(kCodeSetNames) ? *found : CodeSetName{codeSet, Message::CodeSetUnknown, MismatchKind::Other};
}

void ReportCodeSetMismatch(CodeSet configured, CodeSet detected) {
  if (detected == configured || detected == CodeSet::NotJapanese || detected == CodeSet::CompoundText) return;
  const CodeSetName found = NameOf(detected);
  if (found.kind != MismatchKind::Other && !loggedMismatches.insert(found.kind).second) return;

  const std::string name =
      FormatMessageString(detected == CodeSet::ShiftJis ? Message::CodeSetDetectedShiftJis : found.name);
  LogInformationMessage(Message::CodeSetMismatch, FormatMessageString(NameOf(configured).name), name);
  if (found.kind == MismatchKind::Other) {
    LogInformationMessage(Message::CheckCodeSet);
  } else if (SettingOn(Setting::UseDetectedCodeSet)) {
    LogInformationMessage(Message::DetectedCodeSetUsed, name);
  } else {
    LogInformationMessage(Message::ConfiguredCodeSetUsed);
  }
}

char16_t Decode(UINT codePage, uint16_t code) {
  const char bytes[] = {static_cast<char>(code >> 8), static_cast<char>(code)};
  wchar_t decoded[2]{};
  return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, 2, decoded, 2) == 1 ? decoded[0] : 0;
}

// 0 unless the code page has exactly this character, as two bytes.
uint16_t Encode(UINT codePage, char16_t character) {
  const wchar_t wide = character;
  char bytes[2]{};
  BOOL replaced = FALSE;
  if (WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, 2, nullptr, &replaced) != 2 || replaced)
    return 0;
  return MAKEWORD(bytes[1], bytes[0]);
}

CodeSet ConfiguredCodeSet() { return static_cast<CodeSet>(ActiveSetting(Setting::ClipboardCodeSet)); }

std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

void TranslateClipboardText(std::string& text, bool converted) {
  if (frontendLink.UserInterfaceLanguage() == kJapaneseInterface) return;
  static const ClipboardTranslation translation{base::AsText(
      win::ReadWholeFile(ActiveSetting(StringSetting::UserDirectory) + kTranslationFile).value_or(base::ByteVector{}))};
  // The default table would destroy the single shifts of EUC and the lead bytes of Shift-JIS.
  if (!converted || !translation.IsDefault()) translation.Apply(text);
}

// `codeSet` is what text with high bytes is converted to, if one is configured at all.
SelectionText ToSelectionText(std::string_view text, CodeSet codeSet) {
  SelectionText result{HasHighBytes(text) ? XA_TEXT : XA_STRING, std::string{text}, CountDbcsChars(text)};
  if (result.type == XA_STRING || ConfiguredCodeSet() == CodeSet::Unset) return result;
  result.bytes = ConvertCodeSet(text, CodeSet::ShiftJis, codeSet, WindowsJapaneseCodePages());
  if (codeSet == CodeSet::CompoundText) result.type = XA_COMPOUND_TEXT;
  return result;
}

std::string ToShiftJis(std::string_view text, CodeSet assumed) {
  const CodeSet detected = GuessJapaneseCodeSet(text, ConfiguredCodeSet());
  ReportCodeSetMismatch(ConfiguredCodeSet(), detected);
  if (SettingOn(Setting::UseDetectedCodeSet) && detected != CodeSet::Unset && detected != CodeSet::NotJapanese) {
    assumed = detected == CodeSet::EucOrShiftJis ? CodeSet::ShiftJis : detected;
  }
  return ConvertCodeSet(text, assumed, CodeSet::ShiftJis, WindowsJapaneseCodePages());
}

}  // namespace

bool IsTextType(Atom type) { return std::ranges::count(kTextTypes, type) != 0; }

SelectionText ClipboardTextToSelection(std::string_view text) {
  text = UpToNul(text);
  SelectionText result = ToSelectionText(
      SettingOn(Setting::ClipboardConvertLineEnds) ? ToLineFeeds(text) : std::string{text}, ConfiguredCodeSet());
  TranslateClipboardText(result.bytes, result.type != XA_STRING && ConfiguredCodeSet() != CodeSet::Unset);
  return result;
}

SelectionText ImeTextToSelection(std::string_view text) {
  return ToSelectionText(UpToNul(text), CodeSet::CompoundText);
}

std::string SelectionTextToWindows(const PropertyRec& property) {
  const std::string_view stored = UpToNul(base::AsText(property.data));
  const std::string text =
      SettingOn(Setting::ClipboardConvertLineEnds) ? ToCarriageReturnLineFeeds(stored) : std::string{stored};
  if (property.type != XA_COMPOUND_TEXT)
    return ConfiguredCodeSet() == CodeSet::Unset ? text : ToShiftJis(text, ConfiguredCodeSet());
  const FilteredCompoundText filtered = FilterCompoundText(text);
  return filtered.japanese ? ToShiftJis(filtered.text, CodeSet::CompoundText) : filtered.text;
}

void ForgetCodeSetMismatches() { loggedMismatches.clear(); }

const JapaneseCodePages& WindowsJapaneseCodePages() {
  static constexpr JapaneseCodePages kCodePages{
      [](uint16_t code) { return Decode(kShiftJisCodePage, code); },
      [](char16_t character) { return Encode(kShiftJisCodePage, character); },
      [](uint16_t code) { return Decode(kEucCodePage, code | kSupplementaryMark); },
      [](char16_t character) -> uint16_t {
        const uint16_t code = Encode(kEucCodePage, character);
        return (code & kHighBits) == kSupplementaryMark ? code & ~kSupplementaryMark : 0;
      },
  };
  return kCodePages;
}

}  // namespace xserver
