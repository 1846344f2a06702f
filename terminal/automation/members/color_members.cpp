// Members that change the terminal's colours: the colour of each attribute combination and the two palettes.
#include <array>

#include "terminal/automation/members/members.h"
#include "terminal/automation/object/application.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/common/settings/settings.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/engine/window/palette.h"

namespace terminal::automation {
namespace {

constexpr int kColorCount = 16;
// Scripts number the ANSI colours 16 to 31; taking this away gives the palette index 0 to 15.
constexpr int kFirstAnsiColor = 16;
constexpr int kLargestComponent = 255;

// Scripts name colours by constants; the palette has its own order.
constexpr std::array<int, kColorCount> kColorToPaletteIndex = {15, 8, 9, 12, 10, 11, 14, 13, 0, 7, 1, 4, 2, 3, 6, 5};
// The exact inverse of the table above, so the two must change together: colour 3 is stored as
// palette index 12, and entry 12 here gives 3 again.
constexpr std::array<int, kColorCount> kPaletteIndexToColor = {8, 10, 12, 13, 11, 15, 14, 9, 1, 2, 4, 5, 3, 7, 6, 0};

// Which component GetColorRGB answers: the values of the colour constants vcRed, vcBlue and vcGreen.
enum class Component { Red = 2, Blue = 3, Green = 4 };

// Values that pass may index the tables, so the check comes before each lookup.
bool IsColor(int value) { return value >= 0 && value < kColorCount; }
bool IsComponent(int value) { return value >= 0 && value <= kLargestComponent; }

void Repaint() { InvalidateRect(DisplayWindow(), nullptr, FALSE); }

void SetColorMap(Call& call) {
  const int attribute = call.Integer(0);
  const int foreground = call.Integer(1);
  const int background = call.Integer(2);
  // All three are checked before the map is touched, so a bad argument changes nothing.
  if (!IsColor(attribute) || !IsColor(foreground) || !IsColor(background))
    return call.Raise(AutomationError::InvalidArgument);
  AttributeColorEntry& entry = Colors().attributeColors[static_cast<size_t>(attribute)];
  const AttributeColorEntry wanted{kColorToPaletteIndex[foreground], kColorToPaletteIndex[background]};
  // Setting the colours already in place neither marks the settings as modified nor repaints.
  if (entry == wanted) return;
  entry = wanted;
  SetSettingsModified(SettingsPart::Colors);
  Repaint();
}

void AttributeColor(Call& call, bool foreground) {
  const int attribute = call.Integer(0);
  if (!IsColor(attribute)) {
    call.Raise(AutomationError::InvalidArgument);
    return call.ReturnInteger(-1);
  }
  const AttributeColorEntry& entry = Colors().attributeColors[static_cast<size_t>(attribute)];
  const int index = foreground ? entry.foreground : entry.background;
  // The map holds palette indexes, which are turned back into script colours here. One outside 0
  // to 15 gives -1 without an error instead of reading past the table.
  call.ReturnInteger(IsColor(index) ? kPaletteIndexToColor[index] : -1);
}

void ForegroundColor(Call& call) { AttributeColor(call, true); }
void BackgroundColor(Call& call) { AttributeColor(call, false); }

// The palette in use holds the colour; each palette is reached only while its colour model is on.
void SetRgb(Call& call, bool ansi) {
  // The mode is checked first, so in the wrong mode this error is raised even when the arguments
  // are bad too.
  if (IsSettingOn(SettingId::UseAnsiColor) != ansi)
    return call.Raise(ansi ? AutomationError::CommandOnlyValidInAnsiMode : AutomationError::CommandNotValidInAnsiMode);
  // In ANSI mode 18 becomes 2, while 15 becomes -1 and is refused below. In the other mode the
  // number stays as it is and goes through kColorToPaletteIndex later.
  const int color = call.Integer(0) - (ansi ? kFirstAnsiColor : 0);
  const int red = call.Integer(1);
  const int green = call.Integer(2);
  const int blue = call.Integer(3);
  // The range check must precede the casts to BYTE, which would turn 256 into 0.
  if (!IsColor(color) || !IsComponent(red) || !IsComponent(green) || !IsComponent(blue))
    return call.Raise(AutomationError::InvalidArgument);
  SetPaletteEntry(ansi ? color : kColorToPaletteIndex[color],
                  RGB(static_cast<BYTE>(red), static_cast<BYTE>(green), static_cast<BYTE>(blue)));
  Repaint();
}

void GetRgb(Call& call, bool ansi) {
  if (IsSettingOn(SettingId::UseAnsiColor) != ansi) {
    call.Raise(ansi ? AutomationError::CommandOnlyValidInAnsiMode : AutomationError::CommandNotValidInAnsiMode);
    return call.ReturnInteger(-1);
  }
  const int color = call.Integer(0) - (ansi ? kFirstAnsiColor : 0);
  // The cast is valid for any integer, as the enum's underlying type is int, so the value can be
  // checked afterwards.
  const auto which = static_cast<Component>(call.Integer(1));
  if (!IsColor(color) || (which != Component::Red && which != Component::Green && which != Component::Blue)) {
    call.Raise(AutomationError::InvalidArgument);
    return call.ReturnInteger(-1);
  }
  // Uses the same mapping as SetRgb, so a script reads back the entry it wrote: outside ANSI mode,
  // colour 3 is entry 12 in both.
  const RgbTriple value = GetPaletteColor(ansi ? color : kColorToPaletteIndex[color]);
  call.ReturnInteger(which == Component::Red ? value.red : which == Component::Green ? value.green : value.blue);
}

void SetColorRGB(Call& call) { SetRgb(call, false); }
void GetColorRGB(Call& call) { GetRgb(call, false); }
void SetAnsiColorRGB(Call& call) { SetRgb(call, true); }
void GetAnsiColorRGB(Call& call) { GetRgb(call, true); }

constexpr MemberBinding kBindings[] = {
    {Member::SetColorMap, SetColorMap},         {Member::ForegroundColor, ForegroundColor},
    {Member::BackgroundColor, BackgroundColor}, {Member::SetColorRGB, SetColorRGB},
    {Member::GetColorRGB, GetColorRGB},         {Member::SetAnsiColorRGB, SetAnsiColorRGB},
    {Member::GetAnsiColorRGB, GetAnsiColorRGB},
};

}  // namespace

void BindColorMembers() { BindMembers(kBindings); }

}  // namespace terminal::automation
