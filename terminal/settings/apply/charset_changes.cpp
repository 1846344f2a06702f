// The host's and the font's character sets, and the national replacement set.
#include "terminal/common/app_state.h"
#include "terminal/companions/vcomNGx/settings/value_names.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/window/fonts.h"
#include "terminal/settings/apply/change.h"

namespace terminal {
namespace {

using Id = SettingId;

constexpr int kOemCharset = static_cast<int>(WinCharset::Oem);
constexpr std::string_view kHebrewOemFace = "v_hebrew";
constexpr int kHebrewOemCode = 29;

WinCharset WinCharsetOfHost(int hostSet) { return CharsetCodeToWinCharset(HostCharsetCode(hostSet)); }

bool IsLatinHost(int hostSet) {
  return HostCharacterSet{hostSet} == HostCharacterSet::DecSupplemental ||
         HostCharacterSet{hostSet} == HostCharacterSet::IsoLatin1;
}

void StoreFont(const FoundFont& font, SettingsRecord& record, StoreFlags flags) {
  PutSettingValue(Id::FontCharSet, font.charset, record, flags);
  PutSettingText(Id::FontName, font.face, record, flags);
  PutSettingValue(Id::FontWeight, font.weight, record, flags);
  PutSettingValue(Id::FontItalic, font.italic, record, flags);
}

// The national set is in use while one is chosen and the terminal sends seven bits or national characters. Its
// translation tables have a fixed size and are rebuilt with the others when the engine next follows the settings.
void UpdatePrinterTranslation(const SettingChange& change) {
  const SettingsRecord& record = change.record;
  const bool wanted = record.IsOn(Id::SevenBit) || record.IsOn(Id::UseNrc);
  if (change.InSession()) change.Store(Id::NationalSetActive, record.IsOn(Id::NationalReplacementSet) && wanted);
}

void ApplyUseNrc(const SettingChange& change) {
  if (!App().state.Has(AppState::OlderFileLoading)) {
    if (!change.record.IsOn(Id::NationalReplacementSet)) {
      change.Store(Id::UseNrc, false);
    } else if (change.record.IsOn(Id::SevenBit)) {
      change.Store(Id::UseNrc, true);
    }
  }
  UpdatePrinterTranslation(change);
}

// The VT and Wyse terminals have national sets, for a host that speaks one of the Latin sets that they replace.
bool HasNationalSets(TerminalType type) {
  using enum TerminalType;
  return type == Vt52 || type == Vt102 || type == Vt400Seven || type == Vt400Eight || type == Wyse50 || type == Wyse60;
}

void ApplyNationalSet(const SettingChange& change) {
  const bool allowed = HasNationalSets(change.record.As<TerminalType>(Id::TerminalType)) &&
                       IsLatinHost(change.record.Number(Id::HostCharacterSet));
  if (!change.IsOn() && change.InDecClass()) change.Store(Id::UseNrc, false);
  if (change.IsOn() && !allowed) change.Store(Id::NationalReplacementSet, NationalSet::None);
  UpdatePrinterTranslation(change);
}

void FollowHostWithFont(const SettingChange& change) {
  const WinCharset charset = WinCharsetOfHost(change.value);
  const auto font = charset == WinCharsetOfHost(change.oldValue) ? std::nullopt : GetFarEastFont(charset);
  if (!font) return;
  StoreFont(*font, change.record, change.flags);
  change.Store(Id::PrinterFontCharSet, charset);
  change.Store(Id::WindowsCharSet, charset);
  change.Store(Id::FontCharsetCode, WinCharsetToCharsetCode(charset));
  change.Store(Id::WindowsCharsetCode, WinCharsetToCharsetCode(charset));
  change.Store(Id::DoubleByteInUse, IsDoubleByte(charset));
}

void ApplyHostCharsetChange(const SettingChange& change) {
  change.Store(Id::PreferredSupplementalSet, HostCharsetCode(change.value));
  const bool keepsNationalSet =
      IsLatinHost(change.value) || HostCharacterSet{change.value} == HostCharacterSet::HpRoman8;
  if (!keepsNationalSet) change.Store(Id::NationalReplacementSet, NationalSet::None);
  FollowHostWithFont(change);
  InitDbcsShiftSequences();
  Engine().Synchronize();
  Engine().ReinitializeDisplayPages();
}

// A font of the OEM set tells nothing about its characters.
void ApplyFontCharset(const SettingChange& change) {
  int charset = change.value;
  if (charset == kOemCharset) {
    const bool hebrew = change.record.Text(Id::FontName) == kHebrewOemFace;
    charset = hebrew ? static_cast<int>(WinCharset::Hebrew) : change.record.Number(Id::WindowsCharSet);
  }
  change.Store(Id::FontCharsetCode, WinCharsetToCharsetCode(static_cast<WinCharset>(charset)));
  change.Store(Id::PrinterFontCharSet, charset);
  change.StoreText(Id::PrinterFontName, {});
}

void ApplyFontName(const SettingChange& change) {
  if (change.record.Number(Id::FontCharSet) != kOemCharset) return;
  const int windowsCode = static_cast<int>(WinCharsetToCharsetCode(change.record.As<WinCharset>(Id::WindowsCharSet)));
  change.Store(Id::FontCharsetCode, change.record.Text(Id::FontName) == kHebrewOemFace ? kHebrewOemCode : windowsCode);
}

void ApplyDoubleByte(const SettingChange& change) {
  for (const SettingId id :
       {Id::KermitTranslateCharacters, Id::XmodemTranslateCharacters, Id::ZmodemTranslateCharacters}) {
    if (change.IsOn()) change.Store(id, true);
  }
  UpdateSevenBit(change);
  if (change.InSession()) InitDbcsShiftSequences();
}

}  // namespace

void UpdateSevenBit(const SettingChange& change) {
  using enum TerminalType;
  const auto type = change.record.As<TerminalType>(Id::TerminalType);
  const bool narrowTerminal =
      (type == Vt52 || type == Vt102 || type == AddsVp2 || type == Wyse50) && !IsSettingOn(Id::DoubleByteInUse);
  const bool narrowLine = vcom::ValueName(vcom::ValueClass::Parity, change.record.parityCode).starts_with('7');
  change.Store(Id::SevenBit, narrowTerminal || narrowLine);
  UpdatePrinterTranslation(change);
}

void MatchFontToHostCharset(SettingsRecord& record) {
  const WinCharset charset = WinCharsetOfHost(record.Number(Id::HostCharacterSet));
  const auto font = record.As<WinCharset>(Id::FontCharSet) == charset ? std::nullopt : GetFarEastFont(charset);
  if (!font) return;
  StoreFont(*font, record, {});
  if (charset == WinCharset::Thai) PutSettingValue(Id::ProportionalFonts, true, record);
}

void ApplyCharsetChange(const SettingChange& change) {
  switch (change.id) {
    case Id::UseNrc:
      if (change.InSession()) ApplyUseNrc(change);
      break;
    case Id::NationalReplacementSet:
      return ApplyNationalSet(change);
    case Id::SevenBit:
      return UpdatePrinterTranslation(change);
    case Id::NationalSetActive:
      if (change.IsOn() && change.InDecClass()) change.Store(Id::UseNrc, true);
      break;
    case Id::InSingleShift2:
    case Id::InSingleShift3:
      if (change.IsOn()) change.Store(change.id == Id::InSingleShift2 ? Id::InSingleShift3 : Id::InSingleShift2, false);
      break;
    case Id::HostCharacterSet:
      if (change.InSession()) ApplyHostCharsetChange(change);
      break;
    case Id::FontCharSet:
      return ApplyFontCharset(change);
    case Id::FontName:
      if (change.InSession()) ApplyFontName(change);
      break;
    case Id::DoubleByteInUse:
      return ApplyDoubleByte(change);
    case Id::DisableTranslation:
      if (change.InSession()) EnableChannelTranslation(!change.IsOn());
      break;
    case Id::G0:
    case Id::G1:
    case Id::G2:
    case Id::G3: {
      // A set stored into an invoked slot is the user's choice, which a new host set leaves alone.
      const bool invoked =
          GetSetting(Id::GL) == static_cast<int>(change.id) || GetSetting(Id::GR) == static_cast<int>(change.id);
      if (change.InSession() && invoked) Engine().CharsetSlotState(change.id, 0);
      break;
    }
    default:
      break;
  }
}

}  // namespace terminal
