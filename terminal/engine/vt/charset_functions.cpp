// Designating, invoking and downloading character sets.
#include "terminal/common/charsets/national_sets.h"
#include "terminal/engine/vt/vt_functions.h"

namespace terminal::vt {
namespace {

using enum Level;
using enum CharsetCode;

constexpr std::string_view kUserPreferred = "<";

struct Designator {
  std::string_view name;
  CharsetCode set;
  bool ninetySix = false;
};

// Reports give the first name of a set.
constexpr Designator kDesignators[] = {
    {"B", Ascii},
    {"0", SpecialGraphics},
    {"%5", DecSupplemental},
    {">", Technical},
    {"1", Ascii},
    {"2", SpecialGraphics},
    {"A", British},
    {"4", Dutch},
    {"C", Finnish},
    {"5", Finnish},
    {"R", French},
    {"f", French},
    {"Q", Canadian},
    {"9", Canadian},
    {"K", German},
    {"Y", Italian},
    {"E", Norwegian},
    {"6", Norwegian},
    {"`", Norwegian},
    {"%6", Portuguese},
    {"Z", Spanish},
    {"H", Swedish},
    {"7", Swedish},
    {"=", Swiss},
    {"I", JisKatakana},
    {"J", JisRoman},
    {"\"?", DecGreek},
    {"\"4", DecHebrew},
    {"%0", DecTurkish},
    {"&4", DecCyrillic},
    {"%=", Hebrew7Bit},
    {"A", IsoLatin1, true},
    {"B", IsoLatin2, true},
    {"F", IsoGreek, true},
    {"G", IsoArabic, true},
    {"H", IsoHebrew, true},
    {"L", IsoCyrillic, true},
    {"M", IsoTurkish, true},
    {"T", ThaiTiso, true},
};

const Designator* FindDesignator(std::string_view name, bool ninetySix) {
  const auto found = std::ranges::find_if(
      kDesignators, [=](const Designator& d) { return d.name == name && d.ninetySix == ninetySix; });
  return found == std::end(kDesignators) ? nullptr : found;
}

// Any two-byte set is taken for the host's own. "ESC $ F" is the old form for G0.
void DesignateDoubleByte(Emulator& terminal, std::string_view rest) {
  const Translation::Sets& sets = terminal.translation.GetSets();
  if (!sets.doubleByte || UsesC1Area(sets.host) ||
      (rest.size() == 1 && !IsSettingOn(SettingId::AllowJis) && sets.host > Jis1978))
    return;
  const int slot = rest.size() == 1 ? 0 : rest[0] - '(';
  if (slot >= 0 && slot < kCharsetSlots) terminal.Designate(slot, sets.host);
}

// The NEC code set shifts with two sequences that mean something else to every other host.
bool ShiftNec(VtEmulation& vt, bool kanji) {
  const bool applies = vt.terminal.translation.GetSets().host == NecKanji;
  if (applies) vt.terminal.Designate(0, kanji ? NecKanji : Ascii);
  return applies;
}

void SetTabStop(VtEmulation& vt, const Sequence&) {
  if (!ShiftNec(vt, false) && !IsSettingOn(SettingId::UserFeaturesLocked))
    vt.terminal.tabs.SetAtCursor(vt.screen.Column());
}

void AssignUserPreferredSet(VtEmulation& vt, const Sequence& s) {
  const Designator* designator = FindDesignator(s.data, s[0] == 1);
  const auto isLatin = [](CharsetCode set) { return set == DecSupplemental || set == IsoLatin1; };
  if (designator && isLatin(designator->set) && isLatin(vt.terminal.translation.GetSets().host)) {
    vt.terminal.Set(SettingId::PreferredSupplementalSet, designator->set);
  }
}

// A double-byte host has a single-byte supplemental set beside its own.
CharsetCode UserPreferredSet(const Emulator& terminal) {
  const CharsetCode host = terminal.translation.GetSets().host;
  if (!IsDoubleByte(host)) return host;
  return IsSettingOn(SettingId::SingleByteUpss) ? IsoLatin1 : DecSupplemental;
}

std::string NameOfSet(CharsetCode set) {
  const auto found = std::ranges::find(kDesignators, set, &Designator::set);
  return std::string{found == std::end(kDesignators) ? kUserPreferred : found->name};
}

void ReportUserPreferredSet(VtEmulation& vt, const Sequence&) {
  const CharsetCode set = UserPreferredSet(vt.terminal);
  vt.terminal.Report(kDcs + (HasNinetySixCharacters(set) ? "1!u" : "0!u") + NameOfSet(set) + kSt);
}

template <int kLevel>
void AnnounceConformance(VtEmulation& vt, const Sequence&) {
  constexpr int kAsciiOnly = 3;
  vt.terminal.Designate(0, Ascii);
  vt.terminal.InvokeLeft(0);
  if (kLevel == kAsciiOnly) return;
  vt.terminal.Designate(1, IsoLatin1);
  vt.terminal.InvokeRight(1);
}

constexpr VtFunction kFunctions[] = {
    {"N", Vt100, [](auto& vt, auto&) { vt.terminal.singleShift = 2; }},  // SS2
    {"O", Vt100, [](auto& vt, auto&) { vt.terminal.singleShift = 3; }},  // SS3
    {"n", Vt400, [](auto& vt, auto&) { vt.terminal.InvokeLeft(2); }},    // LS2
    {"o", Vt400, [](auto& vt, auto&) { vt.terminal.InvokeLeft(3); }},    // LS3
    {"~", Vt400, [](auto& vt, auto&) { vt.terminal.InvokeRight(1); }},   // LS1R
    {"}", Vt400, [](auto& vt, auto&) { vt.terminal.InvokeRight(2); }},   // LS2R
    {"|", Vt400, [](auto& vt, auto&) { vt.terminal.InvokeRight(3); }},   // LS3R
    {"K", Vt100, [](auto& vt, auto&) { ShiftNec(vt, true); }},
    {"H", Vt100, SetTabStop},  // HTS
    {" L", Vt400, AnnounceConformance<1>},
    {" M", Vt400, AnnounceConformance<2>},
    {" N", Vt400, AnnounceConformance<3>},
    {"P!u", Vt400, AssignUserPreferredSet},  // DECAUPSS
    {"[&u", Vt400, ReportUserPreferredSet},  // DECRQUPSS
};

}  // namespace

void DesignateByName(Emulator& terminal, int slot, std::string_view designator, bool ninetySix) {
  if (designator == terminal.softFont.Name()) return terminal.Designate(slot, CharsetCode::SoftFont);
  if (designator == kUserPreferred) return terminal.Designate(slot, UserPreferredSet(terminal), true);
  if (const Designator* found = FindDesignator(designator, ninetySix)) terminal.Designate(slot, found->set);
}

void DesignateCharset(VtEmulation& vt, std::string_view sequenceName) {
  const char first = sequenceName.front();
  const std::string_view rest = sequenceName.substr(1);
  if (first == '$') return DesignateDoubleByte(vt.terminal, rest);
  if (first >= '(' && first <= '+') return DesignateByName(vt.terminal, first - '(', rest, false);
  if (first >= '-' && first <= '/') return DesignateByName(vt.terminal, first - ',', rest, true);
}

std::string DesignatorOf(const Emulator& terminal, int slot) {
  const CharsetCode set = terminal.GetDesignations().slots[slot];
  if (terminal.IsUserPreferred(slot)) return std::string{kUserPreferred};
  if (set == CharsetCode::SoftFont && !terminal.softFont.Name().empty()) return terminal.softFont.Name();
  return NameOfSet(set == National ? NationalSetCode(GetSetting(SettingId::NationalReplacementSet)) : set);
}

VtFunctions CharsetFunctions() { return kFunctions; }

}  // namespace terminal::vt
