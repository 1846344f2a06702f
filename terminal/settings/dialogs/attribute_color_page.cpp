/*
 * Runs the page that assigns a foreground and background to each combination of text attributes,
 * with a drawn sample window that shows the result. Items() picks one of four item tables from the
 * edit-all flag and the terminal family, and selected_ indexes that table for the list, the
 * pickers and the sample alike. Edits go straight into the session colours and the sheet flags,
 * then the sample and the terminal are repainted. Painting the sample also records itemRects_,
 * which clicks, outlines and partial repaints rely on. A timer flips blinkPhase_ to hide and show
 * blinking text.
 */
#include "terminal/settings/dialogs/attribute_color_page.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/win/guards.h"
#include "base/win/handles.h"
#include "terminal/common/app_state.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/companions/usek6x/appearance.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/engine/window/fonts.h"
#include "terminal/input/model/command_table.h"
#include "terminal/resources/color_setup_ids.h"
#include "terminal/resources/menus_ids.h"
#include "terminal/resources/setup_ids.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"
#include "terminal/settings/dialogs/color_chooser.h"
#include "terminal/settings/dialogs/color_documents.h"
#include "terminal/settings/documents/session_colors.h"
#include "terminal/settings/documents/session_defaults.h"

namespace terminal {
namespace {

using Id = SettingId;

constexpr DWORD kAttributeColorHelp = 350;
constexpr DWORD kAttributeButtonHelp = 351;
constexpr UINT_PTR kBlinkTimer = 999;
constexpr size_t kLongestItemText = 80;
// The attribute list drops down to show them all.
constexpr int kListEntriesShown = 17;

// Each entry gives combination, column, row and text. The order is the list's order, so {10, 1, 1}
// is the fifth list entry and stands in the middle of the right column.
constexpr SampleItem kBasicItems[] = {{0, 0, 0, IDS_ATTRIBUTE_NAMES + 0},   {8, 0, 1, IDS_ATTRIBUTE_NAMES + 8},
                                      {1, 0, 2, IDS_ATTRIBUTE_NAMES + 1},   {2, 1, 0, IDS_ATTRIBUTE_NAMES + 2},
                                      {10, 1, 1, IDS_ATTRIBUTE_NAMES + 10}, {4, 1, 2, IDS_ATTRIBUTE_NAMES + 4}};
// The same places as above; just combinations 8 and 10 take their text from the bright names,
// counted from 8, so 10 uses bright name 2.
constexpr SampleItem kBrightBasicItems[] = {
    {0, 0, 0, IDS_ATTRIBUTE_NAMES + 0}, {8, 0, 1, IDS_ATTRIBUTE_BRIGHT_NAMES + 0},  {1, 0, 2, IDS_ATTRIBUTE_NAMES + 1},
    {2, 1, 0, IDS_ATTRIBUTE_NAMES + 2}, {10, 1, 1, IDS_ATTRIBUTE_BRIGHT_NAMES + 2}, {4, 1, 2, IDS_ATTRIBUTE_NAMES + 4}};

// Combinations 0-7 fill the left column downwards, 8-15 the right one upwards.
constexpr std::array<SampleItem, kPaletteSize> FullItems(bool bright) {
  std::array<SampleItem, kPaletteSize> items{};
  constexpr int kHalf = kPaletteSize / 2;
  for (int combination = 0; combination < kPaletteSize; ++combination) {
    const bool right = combination >= kHalf;
    const UINT text =
        right && bright ? IDS_ATTRIBUTE_BRIGHT_NAMES + combination - kHalf : IDS_ATTRIBUTE_NAMES + combination;
    // The right column's row is mirrored: combination 8 gets 16 - 1 - 8 = 7, the bottom row, and
    // 15 gets row 0. The array index equals the combination here, which is not so in the basic
    // tables.
    items[combination] = {combination, right ? 1 : 0, right ? kPaletteSize - 1 - combination : combination, text};
  }
  return items;
}
constexpr auto kFullItems = FullItems(false);
constexpr auto kBrightFullItems = FullItems(true);

// The measures of the sample's text: a row of cells per item row, and room kept free below.
struct SampleLayout {
  int rows;
  int freeBelow;
};
constexpr SampleLayout kFullLayout{8, 40};
// The basic sample has three rows of items, but its cell height is worked out as if there were
// five, which leaves wider gaps between them.
constexpr SampleLayout kBasicLayout{5, 22};
constexpr int kFullWidthDivisor = 58;
constexpr int kNarrowestBasicDivisor = 25;
constexpr int kTallestCell = 20;
constexpr int kNarrowestCell = 5;
constexpr int kWidestCell = 10;
constexpr int kColumnMargin = 9;
// A light background gets a black selection frame, a dark one a white frame.
constexpr int kLightBackground = 150;

constexpr int kCaptionStrip = 40;
constexpr int kLargeCaptionStrip = 42;
constexpr int kLargeDisplayDpi = 120;
constexpr int kFrameWidth = 2;
constexpr int kSmallIcon = 16;
// How far apart the sample's menu names stand.
constexpr int kNewShellMenuGap = 6;
constexpr int kOlderMenuGap = 8;

// The face of the sample on a double-byte system, in its own code page.
constexpr char kDoubleByteFace[] = "\x82l\x82r \x96\xbe\x92\xa9";

bool IsBrightFamily() {
  const TerminalFamily family = FamilyOf(GetSettingAs<TerminalType>(Id::TerminalType));
  return family != TerminalFamily::Vt && family != TerminalFamily::Ansi;
}

bool Has(unsigned flag) { return (SheetColors().flags & flag) != 0; }

// Paired by index with kOptionSettings below; both must keep the same order and length, or a box
// would be enabled by another option's setting.
constexpr std::pair<int, unsigned> kOptionBoxes[] = {{IDC_ATTRIBUTE_BLINK, kBlinkFlag},
                                                     {IDC_ATTRIBUTE_UNDERLINE, kUnderlineFlag},
                                                     {IDC_ATTRIBUTE_BOLD, kBoldFlag},
                                                     {IDC_ATTRIBUTE_LIGHT_SCREEN, kLightScreenFlag}};
constexpr SettingId kOptionSettings[] = {Id::BlinkCharacters, Id::UnderlineCharacters, Id::BoldCharacters,
                                         Id::InverseVideo};

COLORREF ColorOf(int number) { return ToColorRef(GetPaletteColor(number)); }

struct ItemColors {
  COLORREF text;
  COLORREF background;
};

ItemColors ColorsOfCombination(int combination) {
  const AttributeColorEntry entry = Colors().attributeColors[static_cast<size_t>(combination)];
  ItemColors colors{ColorOf(entry.foreground), ColorOf(entry.background)};
  // Light screen exchanges the two colours at drawing time; the stored entry stays as it is.
  if (Has(kLightScreenFlag)) std::swap(colors.text, colors.background);
  return colors;
}

win::Font MakeFont(const LOGFONTA& pattern) { return win::Font{CreateFontIndirectA(&pattern)}; }

// The plain font and the three that show underline and bold as the options say.
struct SampleFonts {
  win::Font plain, underline, boldUnderline, bold;

  // The handle stays owned by this struct, so the struct must outlive its use in a device context.
  HFONT For(int combination) const {
    const bool underlined = (combination & attribute::kUnderline) != 0;
    const bool heavy = (combination & attribute::kBold) != 0;
    return underlined && heavy ? boldUnderline : underlined ? underline : heavy ? bold : plain;
  }
};

// Builds the four fonts by changing one pattern step by step, so the order of the assignments
// matters. With an option off, its font is made without that trait: with bold off, the bold font
// has normal weight.
SampleFonts MakeSampleFonts(HDC dc, SIZE cell) {
  const bool doubleByte = usek::IsDoubleByteSystem();
  const std::string face = doubleByte ? kDoubleByteFace : InstalledFaceFor("v_ansi");
  LOGFONTA pattern{};
  pattern.lfHeight = cell.cy;
  pattern.lfWidth = cell.cx;
  pattern.lfWeight = FW_NORMAL;
  pattern.lfCharSet = doubleByte ? SHIFTJIS_CHARSET : ANSI_CHARSET;
  pattern.lfOutPrecision = OUT_RASTER_PRECIS;
  pattern.lfQuality = DRAFT_QUALITY;
  pattern.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  // Copies at most LF_FACESIZE - 1 characters and ends the name with a null, so a longer face name
  // is cut rather than overrunning the field.
  lstrcpynA(pattern.lfFaceName, face.c_str(), LF_FACESIZE);
  SampleFonts fonts;
  fonts.plain = MakeFont(pattern);
  // The others take the plain font's real measures.
  TEXTMETRICA metrics{};
  {
    // The font mapper may pick a size other than the one asked for, so the size is read back from
    // the selected font. The inner block ends the selection once the metrics are known.
    const win::Selected plain{dc, fonts.plain};
    GetTextMetricsA(dc, &metrics);
  }
  pattern.lfHeight = metrics.tmHeight;
  pattern.lfWidth = metrics.tmAveCharWidth;
  const bool underline = Has(kUnderlineFlag);
  const LONG weight = Has(kBoldFlag) ? FW_BOLD : FW_NORMAL;
  pattern.lfUnderline = underline;
  fonts.underline = MakeFont(pattern);
  pattern.lfWeight = weight;
  fonts.boldUnderline = MakeFont(pattern);
  // Underlining must be cleared again here, because the pattern still carries it from the font
  // before.
  pattern.lfUnderline = FALSE;
  fonts.bold = MakeFont(pattern);
  return fonts;
}

}  // namespace

// The spans point at constant tables with static storage, so callers may keep them. An index into
// one table may be out of range in another: sixteen entries against six.
std::span<const SampleItem> SampleItems(bool all, bool bright) {
  if (all) return bright ? std::span<const SampleItem>(kBrightFullItems) : std::span<const SampleItem>(kFullItems);
  return bright ? std::span<const SampleItem>(kBrightBasicItems) : std::span<const SampleItem>(kBasicItems);
}

AttributeColorPage::AttributeColorPage(int number, ColorSnapshot& snapshot)
    : Page(number, IDD_ATTRIBUTE_COLOR_PAGE, IDS_COLOR_PAGE, kAttributeColorHelp), snapshot_(snapshot) {
  contextHelpTable = IDD_ATTRIBUTE_COLOR_PAGE;
}

std::span<const SampleItem> AttributeColorPage::Items() const {
  // Worked out anew on each call, so a changed flag or terminal type takes effect at once, and
  // selected_ has to be brought back into range after such a change.
  return SampleItems(Has(kEditAllFlag), IsBrightFamily());
}

const SampleItem& AttributeColorPage::Selected() const {
  // Clamping keeps the access valid when selected_ still belongs to the longer table: 12 becomes 5
  // with the six basic items.
  return Items()[static_cast<size_t>(std::clamp<int>(selected_, 0, static_cast<int>(Items().size()) - 1))];
}

void AttributeColorPage::OnStart() {
  Item(IDC_ATTRIBUTE_SCHEME).Send(WM_SETFONT, reinterpret_cast<WPARAM>(usek::DialogFont()));
  // The sample calls back into this page from here on; OnEnd passes nullptr to end that.
  AttachSampleScreen(Item(IDC_ATTRIBUTE_SAMPLE), this);
  ShowScheme();
  Item(IDC_ATTRIBUTE_SAVE).Enable(IsCommandAvailable(CommandId::FileSaveAs));
  Item(IDC_ATTRIBUTE_OPEN).Enable(IsCommandAvailable(CommandId::FileOpen));
  // The pickers are made square; their labels follow them down. A reset starts the page again, already square.
  for (const auto& [picker, label] : {std::pair{IDC_ATTRIBUTE_FOREGROUND, IDC_ATTRIBUTE_FOREGROUND_LABEL},
                                      std::pair{IDC_ATTRIBUTE_BACKGROUND, IDC_ATTRIBUTE_BACKGROUND_LABEL}}) {
    RECT box;
    GetWindowRect(Item(picker), &box);
    MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&box), 2);
    // Height minus width. A picker 20 wide and 30 high gives 10: its top moves down by 10 and it
    // becomes 20 by 20, with its bottom edge where it was.
    const int shift = (box.bottom - box.top) - (box.right - box.left);
    if (shift == 0) continue;
    SetWindowPos(Item(picker), nullptr, box.left, box.top + shift, box.right - box.left, box.right - box.left,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    RECT text;
    GetWindowRect(Item(label), &text);
    MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&text), 2);
    // The label moves down by the same shift and loses as much height, so its bottom edge stays
    // put too; it keeps at least one pixel.
    SetWindowPos(Item(label), nullptr, text.left, text.top + shift, text.right - text.left,
                 std::max<int>(text.bottom - text.top - shift, 1), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  Item(IDC_ATTRIBUTE_EDIT_ALL).SetChecked(Has(kEditAllFlag));
  // Filling the list also sets the pickers, the blink phase and the timer and repaints the sample,
  // so the flags must be current by now.
  FillList();
  SyncAttributeOptionBoxes();
}

void AttributeColorPage::OnEnd() {
  StopBlinking();
  AttachSampleScreen(Item(IDC_ATTRIBUTE_SAMPLE), nullptr);
  InvalidateTerminal();
}

void AttributeColorPage::ShowScheme() { Item(IDC_ATTRIBUTE_SCHEME).SetText(SheetColors().schemeName); }

void AttributeColorPage::FillList() {
  const win::ListControl list = List(IDC_ATTRIBUTE_LIST);
  // Drawing is held back while the entries are replaced, which avoids flicker; it must be switched
  // on again below, and the list then needs an explicit repaint.
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  list.Clear();
  widest_ = 0;
  for (const SampleItem& item : Items()) {
    const std::string text = LoadLangString(item.text);
    list.Add(text);
    // The left column's texts stand beside the bold ones, which take more room.
    const int length = static_cast<int>(text.size());
    // Left texts count one and a half times: 10 characters count as 15. The largest value sets the
    // cell width of the basic sample.
    widest_ = std::max(widest_, item.column == 0 ? length * 9 / 6 : length);
  }
  usek::FitDropDownList(list, kListEntriesShown);
  // The table may have become shorter than the old selection, so the index is limited before the
  // list and the pickers use it.
  selected_ = std::min<int>(selected_, static_cast<int>(Items().size()) - 1);
  list.Select(selected_);
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  ShowPickers();
  // While blinking is on the sample starts in the phase that hides blinking text.
  blinkPhase_ = Has(kBlinkFlag) ? 1 : 0;
  if (Has(kBlinkFlag)) RestartBlinking();
  RepaintSample();
}

void AttributeColorPage::ShowPickers() {
  // The pickers show the stored entry, not the drawn colours, so they do not swap when light
  // screen is on.
  const AttributeColorEntry entry = Colors().attributeColors[static_cast<size_t>(Selected().combination)];
  SetColorPickerSelection(Item(IDC_ATTRIBUTE_FOREGROUND), static_cast<int>(entry.foreground));
  SetColorPickerSelection(Item(IDC_ATTRIBUTE_BACKGROUND), static_cast<int>(entry.background));
  InvalidateRect(Item(IDC_ATTRIBUTE_FOREGROUND), nullptr, FALSE);
  InvalidateRect(Item(IDC_ATTRIBUTE_BACKGROUND), nullptr, FALSE);
}

void AttributeColorPage::SyncAttributeOptionBoxes() {
  for (size_t index = 0; index < std::size(kOptionBoxes); ++index) {
    const auto& [box, flag] = kOptionBoxes[index];
    Item(box).SetChecked(Has(flag));
    // An option whose setting may not be changed still shows its state, but its box is disabled.
    Item(box).Enable(IsSettingModifiable(kOptionSettings[index]));
  }
}

// The one way in for the list, the mouse and the keys. It moves the outline directly on the window
// instead of repainting the sample: the old outline is drawn over in the background colour, then
// the new one is added. The first test drops a repeated selection as well as -1, which a list
// without a selection reports.
void AttributeColorPage::SelectSampleAttribute(int item) {
  if (item == selected_ || item < 0 || item >= static_cast<int>(Items().size())) return;
  const HWND sample = Item(IDC_ATTRIBUTE_SAMPLE);
  const win::WindowDc dc{sample};
  SelectAppPalette(dc);
  // Must come before selected_ changes, as the old index says which outline to remove.
  OutlineItem(dc, selected_, SampleBackground());
  selected_ = item;
  const COLORREF background = SampleBackground();
  // The sum of the three channels runs from 0 to 765. RGB(50, 50, 50) gives exactly 150 and counts
  // as light, so its frame is black; RGB(40, 40, 40) gives 120 and gets a white one.
  const bool light = GetRValue(background) + GetGValue(background) + GetBValue(background) >= kLightBackground;
  OutlineItem(dc, selected_, light ? RGB(0, 0, 0) : RGB(255, 255, 255));
  List(IDC_ATTRIBUTE_LIST).Select(selected_);
  ShowPickers();
}

void AttributeColorPage::SetFlag(unsigned flag, bool on) {
  unsigned& flags = SheetColors().flags;
  flags = on ? flags | flag : flags & ~flag;
}

void AttributeColorPage::RestartBlinking() {
  KillTimer(Hwnd(), kBlinkTimer);
  // One tick is one phase, twice the blink interval long: an interval of 500 hides the text for
  // 1000 milliseconds and shows it for another 1000.
  SetTimer(Hwnd(), kBlinkTimer, BlinkInterval() * 2, nullptr);
}

void AttributeColorPage::StopBlinking() { KillTimer(Hwnd(), kBlinkTimer); }

void AttributeColorPage::RepaintSample() { InvalidateRect(Item(IDC_ATTRIBUTE_SAMPLE), nullptr, FALSE); }

// Paints at once through a window device context instead of waiting for WM_PAINT, and touches just
// the items that have the given attribute, so a blink tick leaves the rest of the sample alone.
void AttributeColorPage::RepaintItems(CellAttributes attribute) {
  const HWND sample = Item(IDC_ATTRIBUTE_SAMPLE);
  const win::WindowDc dc{sample};
  SelectAppPalette(dc);
  PaintSampleAttributes(dc, GetSampleTextArea(sample, dc), attribute);
}

void AttributeColorPage::OnCommand(int id, int code) {
  const bool clicked = code == BN_CLICKED;
  switch (id) {
    case IDC_ATTRIBUTE_EDIT_ALL:
      if (!clicked) return;
      // The selection goes back to the first item just when the mode really changes, since the
      // same index means another combination in the other table.
      if (Item(id).Checked() != Has(kEditAllFlag)) {
        SetFlag(kEditAllFlag, Item(id).Checked());
        selected_ = 0;
      }
      return FillList();
    case IDHELP:
      if (clicked) ShowHelpContext(kAttributeButtonHelp);
      return;
    case IDC_ATTRIBUTE_LIST:
      if (code == CBN_SELCHANGE) SelectSampleAttribute(List(id).Selection());
      return;
    case IDC_ATTRIBUTE_BLINK:
      // A click that leaves the box equal to the flag does nothing, so the timer is not restarted
      // needlessly.
      if (!clicked || Item(id).Checked() == Has(kBlinkFlag)) return;
      SetFlag(kBlinkFlag, Item(id).Checked());
      if (Has(kBlinkFlag)) {
        RestartBlinking();
        // Phase 1 hides the blinking text at once, so the user sees an effect without waiting for
        // the first tick; phase 0 in the other branch makes sure the text does not stay hidden.
        blinkPhase_ = 1;
      } else {
        StopBlinking();
        blinkPhase_ = 0;
      }
      return RepaintItems(attribute::kBlink);
    case IDC_ATTRIBUTE_UNDERLINE:
    case IDC_ATTRIBUTE_BOLD: {
      const unsigned flag = id == IDC_ATTRIBUTE_BOLD ? kBoldFlag : kUnderlineFlag;
      if (!clicked || Item(id).Checked() == Has(flag)) return;
      SetFlag(flag, Item(id).Checked());
      RepaintItems(id == IDC_ATTRIBUTE_BOLD ? attribute::kBold : attribute::kUnderline);
      // Unlike blinking above, these two options go into their settings right away, so the
      // terminal repaint that follows can show them.
      SetSetting(id == IDC_ATTRIBUTE_BOLD ? Id::BoldCharacters : Id::UnderlineCharacters, Has(flag));
      return InvalidateTerminal();
    }
    case IDC_ATTRIBUTE_LIGHT_SCREEN:
      if (!clicked) return;
      SetFlag(kLightScreenFlag, Item(id).Checked());
      SetSetting(Id::InverseVideo, Has(kLightScreenFlag));
      RepaintSample();
      return InvalidateTerminal();
    case IDC_ATTRIBUTE_PALETTE:
      // A false result from the dialog ends the command before the colours are marked as changed
      // or the scheme name is dropped.
      if (!clicked || !ShowColorDialog(Hwnd(), GetColorPickerSelection(Item(IDC_ATTRIBUTE_BACKGROUND)))) return;
      SheetColors().colorsChanged = true;
      ForgetSchemeName();
      ShowScheme();
      ShowPickers();
      RepaintSample();
      Sheet().MarkChanged();
      return InvalidateTerminal();
    case IDC_ATTRIBUTE_SAVE: {
      if (!clicked) return;
      ColorContents colors = TakeColors();
      // The document also takes the three options from the sheet flags, so it holds what the page
      // shows now. Light screen is not among them.
      colors.options = StoredAttributeOptions{Has(kBlinkFlag), Has(kUnderlineFlag), Has(kBoldFlag)};
      const auto path = SaveColorFile(Hwnd(), colors);
      if (!path) return;
      SheetColors().schemeName = ColorSchemeNameFromPath(*path, kSchemeNameLength);
      return ShowScheme();
    }
    case IDC_ATTRIBUTE_OPEN: {
      if (!clicked) return;
      const auto path = OpenColorFile(Hwnd());
      // Without a path nothing has been touched yet, so leaving here keeps the colours, the name
      // and the flags.
      if (!path) return;
      SetSettingsModified(SettingsPart::Colors);
      SheetColors().colorsChanged = true;
      SheetColors().schemeName = ColorSchemeNameFromPath(*path, kSchemeNameLength);
      ShowScheme();
      UnlinkColors(Sheet().Hwnd());
      return AfterColorsLoaded();
    }
  }
}

// The document brought its own colours and options; the options go into their settings, and the flags that OK
// compares become these.
void AttributeColorPage::AfterColorsLoaded() {
  ColorSheetState& state = SheetColors();
  // Just the bits in kStoredFlags are taken from the settings; the other bits keep their value
  // from the sheet. The boxes, the timer and the sample below read these flags, so the merge comes
  // first.
  state.flags = (state.flags & ~kStoredFlags) | (AttributeFlagsFromSettings() & kStoredFlags);
  SyncAttributeOptionBoxes();
  StopBlinking();
  if (Has(kBlinkFlag)) RestartBlinking();
  // The sample starts with blinking text visible, so the new colours can be seen at once; the next
  // tick hides it.
  blinkPhase_ = 0;
  List(IDC_ATTRIBUTE_LIST).Select(selected_);
  ShowPickers();
  RepaintSample();
  SetSetting(Id::BoldCharacters, Has(kBoldFlag));
  SetSetting(Id::UnderlineCharacters, Has(kUnderlineFlag));
  InvalidateTerminal();
  // Taken last, after the flags have settled, so the loaded options are the new base of the
  // comparison.
  state.savedFlags = state.flags & kStoredFlags;
}

void AttributeColorPage::ColorPicked(int picker, int color) {
  const SampleItem& item = Selected();
  // A reference into the live session colours: the assignment below takes effect in the session
  // itself, and the terminal just needs repainting.
  AttributeColorEntry& entry = Colors().attributeColors[static_cast<size_t>(item.combination)];
  const bool background = picker == IDC_ATTRIBUTE_BACKGROUND;
  (background ? entry.background : entry.foreground) = color;
  // Normal text is also the sample's own background.
  if (background && selected_ == 0) {
    RepaintSample();
  } else {
    const HWND sample = Item(IDC_ATTRIBUTE_SAMPLE);
    // Repaints the chosen item's rectangle alone. It comes from the last painting of the sample,
    // which used the same item table.
    InvalidateRect(sample, &itemRects_[static_cast<size_t>(selected_)], FALSE);
  }
  SheetColors().colorsChanged = true;
  ForgetSchemeName();
  ShowScheme();
  InvalidateTerminal();
  Sheet().MarkChanged();
}

void AttributeColorPage::OnDefaults(usek::DefaultsScope scope) {
  if (scope == usek::DefaultsScope::None) return;
  ResetAttributeColors(snapshot_, Sheet().Hwnd());
  // The first item exists in both tables, so the index is valid whichever of them is used when the
  // page starts again.
  selected_ = 0;
}

// Tries the site's colours first and takes the options that came with them; otherwise it builds
// the standard state: palette, attribute colours, options and an empty scheme name. It works on
// the sheet state and needs no page object.
void ResetAttributeColors(ColorSnapshot& snapshot, HWND sheet) {
  ColorSheetState& state = SheetColors();
  if (LoadSitePart(DocumentKind::Colors)) {
    state.flags = (state.flags & ~kStoredFlags) | (AttributeFlagsFromSettings() & kStoredFlags);
    return;
  }
  ResetPalette();
  InitMonoAttributeColors();
  // Each option goes back to its default unless the site has locked it; underlining comes back on in any case, since
  // the colours just reset show underlined text only as underline.
  const auto reset = [&](unsigned flag, SettingId id, bool on) {
    // A locked option keeps both its flag and its setting, so the two do not drift apart.
    if (!IsSettingModifiable(id)) return;
    state.flags = on ? state.flags | flag : state.flags & ~flag;
    SetSetting(id, on);
  };
  // Blinking is changed in the sheet flags alone here, while the other options are also written to
  // their settings.
  if (IsSettingModifiable(Id::BlinkCharacters)) state.flags |= kBlinkFlag;
  state.flags |= kUnderlineFlag;
  SetSetting(Id::UnderlineCharacters, true);
  reset(kBoldFlag, Id::BoldCharacters, false);
  reset(kLightScreenFlag, Id::InverseVideo, false);
  // Must follow the resets above, so that the flags just set do not count as differences later.
  state.savedFlags = state.flags & kStoredFlags;
  ClearColorSchemeName(snapshot, sheet);
  InvalidateTerminal();
}

std::optional<LRESULT> AttributeColorPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kColorPicked:
      // wParam carries the picker's control id; the colour number is the low byte of lParam, so
      // higher bits are masked off.
      ColorPicked(static_cast<int>(wParam), static_cast<int>(lParam & 0xFF));
      return TRUE;
    case WM_TIMER:
      if (wParam != kBlinkTimer) break;
      // Flips between 0, text shown, and 1, text hidden; just the blinking items are painted
      // again.
      blinkPhase_ ^= 1;
      RepaintItems(attribute::kBlink);
      return TRUE;
    case WM_SETTINGCHANGE:
      // The user may have changed the caret blink rate. The running timer keeps its old period
      // until it is restarted, and the message still goes on to the base class.
      SetBlinkInterval(GetCaretBlinkTime());
      if (Has(kBlinkFlag)) RestartBlinking();
      break;
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED: {
      const HPALETTE palette = GetAppPalette();
      // A window must not answer the WM_PALETTECHANGED that its own realizing caused, or the two
      // would follow each other without end.
      if (!palette || (message == WM_PALETTECHANGED && reinterpret_cast<HWND>(wParam) == Hwnd())) break;
      const win::WindowDc dc{Hwnd()};
      // For WM_PALETTECHANGED another window has the foreground, so this palette is forced into
      // the background and takes what entries are left.
      SelectPalette(dc, palette, message == WM_PALETTECHANGED);
      const UINT changed = RealizePalette(dc);
      if (message == WM_PALETTECHANGED) return FALSE;
      // A repaint is needed just when realizing has remapped entries; GDI_ERROR is not a count and
      // is left out.
      if (changed != 0 && changed != GDI_ERROR) InvalidateRect(Hwnd(), nullptr, TRUE);
      return TRUE;
    }
  }
  return Page::OnMessage(message, wParam, lParam);
}

// The sample screen.

void AttributeColorPage::SampleClicked(POINT at) {
  for (size_t item = 0; item < Items().size(); ++item) {
    // Uses the rectangles recorded by the last painting. A click between the items selects
    // nothing.
    if (PtInRect(&itemRects_[item], at)) return SelectSampleAttribute(static_cast<int>(item));
  }
}

void AttributeColorPage::SampleKey(UINT key) {
  const int count = static_cast<int>(Items().size());
  if (key == VK_DOWN || key == VK_RIGHT) SelectSampleAttribute((selected_ + 1) % count);
  // Adding the count before taking the remainder avoids a negative index: from item 0 of six, (0 +
  // 6 - 1) % 6 gives 5, so the keys wrap at both ends.
  if (key == VK_UP || key == VK_LEFT) SelectSampleAttribute((selected_ + count - 1) % count);
}

// Combination 0, normal text, supplies the sample's background; with light screen on its
// foreground does, matching the swap in ColorsOfCombination.
COLORREF AttributeColorPage::SampleBackground() const {
  const AttributeColorEntry normal = Colors().attributeColors[0];
  return ColorOf(Has(kLightScreenFlag) ? normal.foreground : normal.background);
}

namespace {

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP shape{};
  // A null or unreadable bitmap has size 0 by 0. DrawBitmap then draws nothing, and layout code
  // simply reserves no room for it.
  if (!bitmap || !GetObjectA(bitmap, sizeof shape, &shape)) return {};
  return {shape.bmWidth, shape.bmHeight};
}

void DrawBitmap(HDC dc, HBITMAP bitmap, int x, int y) {
  const SIZE size = BitmapSize(bitmap);
  if (size.cx == 0) return;
  const win::Dc memory{CreateCompatibleDC(dc)};
  const win::Selected picture{memory, bitmap};
  BitBlt(dc, x, y, size.cx, size.cy, memory, 0, 0, SRCCOPY);
}

bool LargeDisplay(HDC dc) { return GetDeviceCaps(dc, LOGPIXELSY) >= kLargeDisplayDpi; }

// The older look's system-menu box, whose height is that of its caption and menu bar.
win::Bitmap LoadOlderSystemMenu(HDC dc) {
  return win::Bitmap{LoadBitmapA(
      GetLangInstance(), MAKEINTRESOURCEA(LargeDisplay(dc) ? IDB_SAMPLE_SYSTEM_MENU : IDB_SAMPLE_SYSTEM_MENU_SMALL))};
}

// The room that the older look's window frame takes on each side.
SIZE OlderFrame() { return {GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME)}; }

void DrawMenuNames(HDC dc, const RECT& menu, int gap) {
  int x = menu.left + gap;
  for (const UINT id : {IDS_FILE_MENU, IDS_EDIT_MENU, IDS_CONNECTION_MENU}) {
    const std::string name = LoadLangString(id);
    RECT place{x, menu.top, menu.right, menu.bottom};
    DrawTextA(dc, name.c_str(), static_cast<int>(name.size()), &place, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    // DT_CALCRECT alters the rectangle it is given, so the measuring works on a copy. With a gap
    // of 6 and a name 20 wide, the next name starts 26 pixels further right.
    RECT measured = place;
    DrawTextA(dc, name.c_str(), static_cast<int>(name.size()), &measured, DT_SINGLELINE | DT_CALCRECT);
    x += (measured.right - measured.left) + gap;
  }
}

}  // namespace

// The new-shell look keeps a strip of 40 pixels (42 on large displays) above the text; the older look's frame, caption
// and menu bar take what they need.
RECT AttributeColorPage::GetSampleTextArea(HWND sample, HDC dc) const {
  RECT area;
  GetClientRect(sample, &area);
  if (App().mode.Has(AppMode::NewShell)) {
    InflateRect(&area, -kFrameWidth, -kFrameWidth);
    // On a client area 200 wide and 150 high at normal size, the text area becomes (2, 42) to
    // (198, 148).
    area.top += LargeDisplay(dc) ? kLargeCaptionStrip : kCaptionStrip;
    return area;
  }
  const SIZE frame = OlderFrame();
  InflateRect(&area, -frame.cx, -frame.cy);
  const int bar = std::max<int>(BitmapSize(LoadOlderSystemMenu(dc)).cy, kSmallIcon);
  // Two bars, caption and menu, each with a one-pixel line below: a bar of 18 puts the text 38
  // pixels under the frame. The frame painting works back from this, so both must change together.
  area.top += 2 * (bar + 1);
  return area;
}

void AttributeColorPage::PaintSampleWindowFrame(HWND sample, HDC dc, const RECT& client) const {
  const RECT text = GetSampleTextArea(sample, dc);
  const std::string title = LoadLangString(IDS_SAMPLE_CAPTION);
  // The fonts, text colours and background mode selected below are undone when this leaves scope,
  // on both return paths.
  const win::SavedDc saved{dc};
  SetBkMode(dc, TRANSPARENT);
  if (App().mode.Has(AppMode::NewShell)) {
    RECT frame = client;
    DrawEdge(dc, &frame, EDGE_RAISED, BF_RECT | BF_ADJUST);
    // The caption strip takes the top half of the room above the text, the menu strip the rest.
    const int captionHeight = (text.top - frame.top) / 2;
    RECT caption{frame.left, frame.top, frame.right, frame.top + captionHeight};
    FillRect(dc, &caption, GetSysColorBrush(COLOR_ACTIVECAPTION));
    int left = caption.left + 2;
    const win::Icon icon{static_cast<HICON>(
        LoadImageA(GetLangInstance(), MAKEINTRESOURCEA(IDI_SAMPLE_PROGRAM), IMAGE_ICON, kSmallIcon, kSmallIcon, 0))};
    if (icon) {
      DrawIconEx(dc, left, caption.top + (captionHeight - kSmallIcon) / 2, icon, kSmallIcon, kSmallIcon, 0, nullptr,
                 DI_NORMAL);
      left += kSmallIcon + 4;
    }
    // The two caption buttons, in the system's button colours, at the right end.
    int right = caption.right - 2;
    // Placed from right to left, so the maximize button comes first and takes the outer place;
    // right then marks where the title has to end.
    for (const UINT id : {IDB_SAMPLE_MAXIMIZE, IDB_SAMPLE_MINIMIZE}) {
      const win::Bitmap button = usek::LoadButtonBitmap(id);
      const SIZE size = BitmapSize(button);
      right -= size.cx;
      DrawBitmap(dc, button, right, caption.top + (captionHeight - size.cy) / 2);
    }
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    RECT titleArea{left, caption.top, right - 2, caption.bottom};
    DrawTextA(dc, title.c_str(), static_cast<int>(title.size()), &titleArea,
              DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_LEFT);
    RECT menu{frame.left, caption.bottom, frame.right, text.top};
    FillRect(dc, &menu, GetSysColorBrush(COLOR_BTNFACE));
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
    return DrawMenuNames(dc, menu, kNewShellMenuGap);
  }

  // The older look: a sizing frame with marks where its corners end, the system-menu box, the caption centred
  // between it and the size buttons, and a menu bar.
  const SIZE border = OlderFrame();
  RECT frame = client;
  FillRect(dc, &frame, GetSysColorBrush(COLOR_ACTIVEBORDER));
  FrameRect(dc, &frame, GetSysColorBrush(COLOR_WINDOWFRAME));
  const RECT inner{client.left + border.cx, client.top + border.cy, client.right - border.cx,
                   client.bottom - border.cy};
  const RECT outline{inner.left - 1, inner.top - 1, inner.right + 1, inner.bottom + 1};
  FrameRect(dc, &outline, GetSysColorBrush(COLOR_WINDOWFRAME));
  const win::Bitmap systemMenu = LoadOlderSystemMenu(dc);
  // The reverse of the text area's sum: 38 pixels of room give 38 / 2 - 1 = 18 for each bar.
  const int bar = (text.top - inner.top) / 2 - 1;
  {
    const win::Pen pen{CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME))};
    const win::Selected marks{dc, pen};
    const int across = bar + border.cx;  // the corner marks stand this far from each corner
    // The right and bottom edges of a RECT lie just outside it, hence the extra 1 on the far side,
    // which keeps the marks symmetric.
    for (const int x : {client.left + across, client.right - 1 - across}) {
      MoveToEx(dc, x, client.top, nullptr);
      LineTo(dc, x, inner.top);
      MoveToEx(dc, x, inner.bottom, nullptr);
      LineTo(dc, x, client.bottom);
    }
    for (const int y : {client.top + across, client.bottom - 1 - across}) {
      MoveToEx(dc, client.left, y, nullptr);
      LineTo(dc, inner.left, y);
      MoveToEx(dc, inner.right, y, nullptr);
      LineTo(dc, client.right, y);
    }
  }
  RECT caption{inner.left, inner.top, inner.right, inner.top + bar};
  FillRect(dc, &caption, GetSysColorBrush(COLOR_ACTIVECAPTION));
  DrawBitmap(dc, systemMenu, caption.left, caption.top);
  const win::Bitmap sizeButtons{LoadBitmapA(
      GetLangInstance(), MAKEINTRESOURCEA(LargeDisplay(dc) ? IDB_SAMPLE_SIZE_BUTTONS : IDB_SAMPLE_SIZE_BUTTONS_SMALL))};
  const SIZE buttons = BitmapSize(sizeButtons);
  DrawBitmap(dc, sizeButtons, caption.right - buttons.cx, caption.top);
  SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  RECT titleArea{caption.left + BitmapSize(systemMenu).cx, caption.top, caption.right - buttons.cx, caption.bottom};
  DrawTextA(dc, title.c_str(), static_cast<int>(title.size()), &titleArea,
            DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_CENTER);
  RECT line{inner.left, caption.bottom, inner.right, caption.bottom + 1};
  FillRect(dc, &line, GetSysColorBrush(COLOR_WINDOWFRAME));
  // The strips fill the room exactly: with a bar of 18 the caption takes rows 0 to 17, a line row
  // 18, the menu 19 to 36 and the last line row 37.
  RECT menu{inner.left, line.bottom, inner.right, text.top - 1};
  FillRect(dc, &menu, GetSysColorBrush(COLOR_MENU));
  SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
  DrawMenuNames(dc, menu, kOlderMenuGap);
  RECT below{inner.left, text.top - 1, inner.right, text.top};
  FillRect(dc, &below, GetSysColorBrush(COLOR_WINDOWFRAME));
}

// Paints from back to front: window frame, text background, items, selection outline, focus frame.
// The items must come before the outline, because painting them sets the rectangles that the
// outline uses.
void AttributeColorPage::PaintSampleScreen(HWND sample, HDC dc) {
  RECT client;
  GetClientRect(sample, &client);
  SelectAppPalette(dc);
  PaintSampleWindowFrame(sample, dc, client);
  const RECT area = GetSampleTextArea(sample, dc);
  const win::Brush background{CreateSolidBrush(SampleBackground())};
  FillRect(dc, &area, background);
  PaintSampleAttributes(dc, area, 0);
  const COLORREF color = SampleBackground();
  const bool light = GetRValue(color) + GetGValue(color) + GetBValue(color) >= kLightBackground;
  OutlineItem(dc, selected_, light ? RGB(0, 0, 0) : RGB(255, 255, 255));
  PaintSampleFrame(sample, dc, area);
}

void AttributeColorPage::OutlineItem(HDC dc, int item, COLORREF color) const {
  // An index outside the present table is ignored, so the caller need not check it and no stale
  // rectangle is outlined.
  if (item < 0 || item >= static_cast<int>(Items().size())) return;
  const win::Pen pen{CreatePen(PS_SOLID, 1, color)};
  const win::Selected outline{dc, pen};
  DrawRectOutline(dc, itemRects_[static_cast<size_t>(item)]);
}

void AttributeColorPage::PaintSampleFrame(HWND sample, HDC dc, const RECT& area) const {
  const bool focused = GetFocus() == sample;
  // Without the focus the frame is drawn in the background colour, which also covers a frame left
  // from when the sample had it.
  const win::Pen pen{CreatePen(PS_SOLID, 1, focused ? RGB(0, 0, 0) : SampleBackground())};
  {
    const win::Selected outline{dc, pen};
    DrawRectOutline(dc, area);
  }
  if (!focused) return;
  const RECT inner = DeflateRect(area, 1);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  DrawFocusRect(dc, &inner);
}

// With `only`, just the items whose combination has that bit.
void AttributeColorPage::PaintSampleAttributes(HDC dc, const RECT& area, CellAttributes only) {
  const bool all = Has(kEditAllFlag);
  const SampleLayout layout = all ? kFullLayout : kBasicLayout;
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  // The basic sample divides its width by two columns of the widest text, but by no less than 25:
  // a widest text of 15 in 300 pixels gives 300 / 30 = 10 per cell, while 10 would give 300 / 25 =
  // 12, limited to 10.
  const int divisor = all ? kFullWidthDivisor : std::max(2 * widest_, kNarrowestBasicDivisor);
  const SIZE cell{std::clamp(width / divisor, kNarrowestCell, kWidestCell),
                  std::clamp((height - layout.freeBelow) / layout.rows, 1, kTallestCell)};
  const SampleFonts fonts = MakeSampleFonts(dc, cell);
  // Declared after the fonts and so destroyed before them: the device context gets its old font
  // back before the sample fonts are deleted, as GDI requires.
  const win::SavedDc saved{dc};
  SetBkMode(dc, OPAQUE);
  // The gaps between the rows, and half of what is left over above the first.
  const int fullRows = kFullLayout.rows;
  // Eight rows have nine gaps around them, three rows have four. In the full sample, a height of
  // 200 with cells of 20 leaves 200 - 160 - 12 = 28, so each gap is 3 and 1 pixel is left over.
  const int gap = all ? (height - fullRows * cell.cy - 12) / 9 : (height - 3 * cell.cy - 10) / 4;
  const int leftOver = all ? (height - fullRows * cell.cy - 12) % 9 : (height - 3 * cell.cy - 10) % 4;
  const auto items = Items();
  for (size_t index = 0; index < items.size(); ++index) {
    const SampleItem& item = items[index];
    // Zero means no filter. The skipped items keep both their pixels and their rectangles from an
    // earlier painting.
    if (only != 0 && (item.combination & only) == 0) continue;
    std::string text = LoadLangString(item.text);
    if (text.size() > kLongestItemText) text.resize(kLongestItemText);
    const bool heavy = (item.combination & attribute::kBold) != 0;
    SelectObject(dc, fonts.For(item.combination));
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    // Bold text is drawn below with a fixed advance per character, so its width is counted in
    // cells: 10 characters at 8 pixels take 80. The other fonts use their measured width.
    const int textWidth = heavy ? static_cast<int>(text.size()) * cell.cx : extent.cx;
    int left = 0;
    if (all) {
      // Left texts start at the margin and right texts end at it, so the right column lines up
      // along its right edge.
      left = item.column == 0 ? area.left + kColumnMargin : area.right - kColumnMargin - textWidth;
    } else {
      // Each row starts 10 pixels further right than the one above: in a width of 300, the right
      // column starts at 126, 136 and 146 from the area's left edge.
      left = area.left + item.column * (width / 2 - 34) + item.row * 10 + 10;
    }
    const int top = area.top + gap + 2 + item.row * (cell.cy + gap + 1) + leftOver / 2;
    RECT box{left - 2, top - (all ? 0 : 1), left + textWidth + 2, top + cell.cy + 1};
    ItemColors colors = ColorsOfCombination(item.combination);
    // Hidden text is drawn in its own background colour rather than skipped, so the box keeps its
    // place and the previous phase is covered.
    if (blinkPhase_ == 1 && (item.combination & attribute::kBlink) != 0) colors.text = colors.background;
    SetTextColor(dc, colors.text);
    SetBkColor(dc, colors.background);
    std::vector<INT> advances(text.size(), cell.cx);
    // ETO_OPAQUE fills the whole box with the background, which wipes the earlier text without a
    // separate erase, and ETO_CLIPPED keeps glyphs inside it.
    ExtTextOutA(dc, left, top, ETO_OPAQUE | ETO_CLIPPED, &box, text.c_str(), static_cast<UINT>(text.size()),
                heavy ? advances.data() : nullptr);
    // The negative amount makes the rectangle larger than the box, so the selection outline runs
    // outside the painted area and a blink tick does not wipe it out.
    itemRects_[index] = DeflateRect(box, -2);
  }
}

}  // namespace terminal
