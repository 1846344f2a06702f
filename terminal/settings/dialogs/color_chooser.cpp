#include "terminal/settings/dialogs/color_chooser.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

#include "base/scope_guard.h"
#include "base/win/dialog.h"
#include "base/win/guards.h"
#include "base/win/handles.h"
#include "base/win/window.h"
#include "terminal/common/app_state.h"
#include "terminal/common/settings/settings.h"
#include "terminal/companions/usek6x/placement.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/engine/window/palette.h"
#include "terminal/resources/color_setup_ids.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

constexpr DWORD kChooserHelp = 388;
constexpr int kSpectrumColumns = 20;
constexpr int kSpectrumRows = 10;
constexpr int kSpectrumLuminance = 50;
constexpr int kLuminanceSteps = 14;  // from 94 down by 6
constexpr int kTopStep = 94;
constexpr int kStepSize = 6;
constexpr int kBands = 16;
constexpr SIZE kCrossHair{11, 11};
constexpr SIZE kArrow{10, 15};
constexpr size_t kFieldDigits = 3;
constexpr int kSpinRange = 1000;
constexpr int kArrowShift = 3;

// The chooser's own palette: what it shows, entry by entry.
enum PaletteEntry : int {
  kEditedEntry = 0,
  kStartingEntry = 1,
  kFirstCellEntry = 2,
  kWhiteEntry = 18,
  kFirstStepEntry = 19,
  kBlackEntry = 33,
  kFirstSpectrumEntry = 34,
  kPaletteEntries = kFirstSpectrumEntry + kSpectrumRows * kSpectrumColumns,
};
constexpr WORD kPaletteVersion = 0x300;

RgbColor ToRgb(COLORREF color) { return {GetRValue(color), GetGValue(color), GetBValue(color)}; }
COLORREF ToColorRef(RgbColor color) { return RGB(color.red, color.green, color.blue); }
COLORREF HlsRef(const HlsColor& color) { return ToColorRef(HlsToRgb(color)); }

enum Field { kRed, kGreen, kBlue, kHue, kSaturation, kLuminance, kFieldCount };
constexpr int kFieldIds[kFieldCount] = {IDC_CHOOSER_RED, IDC_CHOOSER_GREEN,      IDC_CHOOSER_BLUE,
                                        IDC_CHOOSER_HUE, IDC_CHOOSER_SATURATION, IDC_CHOOSER_LUMINANCE_FIELD};
constexpr int kFieldLargest[kFieldCount] = {kLargestComponent, kLargestComponent, kLargestComponent,
                                            kLargestHue,       kLargestLevel,     kLargestLevel};

std::optional<Field> FieldOf(int id) {
  const auto found = std::ranges::find(kFieldIds, id);
  if (found == std::end(kFieldIds)) return std::nullopt;
  return static_cast<Field>(found - std::begin(kFieldIds));
}

RECT RectOf(HWND dialog, int id) {
  RECT rect{};
  const HWND control = GetDlgItem(dialog, id);
  if (!control) return rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

ColorDisplayMode GetModeOfScreen() {
  const win::WindowDc screen;
  if (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) return ColorDisplayMode::Palette;
  return GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) <= 4 ? ColorDisplayMode::FewColors
                                                                               : ColorDisplayMode::TrueColor;
}

// `color` is `value` in the chooser's model, for the display that shows only the 16 VGA colours.
void SetTerminalColor(int index, COLORREF value, const HlsColor& color) {
  if (index < 0 || index >= kPaletteSize) return;
  const bool wasBlack = ToColorRef(GetPaletteColor(0)) == 0;
  SetPaletteEntry(index, value);
  if (!IsSettingOn(SettingId::UseAnsiColor))
    SetAppPaletteEntry(index,
                       GetModeOfScreen() == ColorDisplayMode::FewColors ? ToColorRef(HlsToVgaColor(color)) : value);
  if (index == 0 && wasBlack && (value & ~kPaletteRelative) != 0) InvalidateTerminal();
}

WNDPROC editProcedure = nullptr;  // of the number fields, which the chooser subclasses

}  // namespace

// The chooser on the window that carries its controls: its own dialog, or the ANSI colour page.
class ChooserCore {
 public:
  // `starting` are the colours that the cells began with; the palette's own when there are none.
  ChooserCore(HWND host, int cell, const std::optional<ColorPalette>& starting);
  ~ChooserCore();
  ChooserCore(const ChooserCore&) = delete;
  ChooserCore& operator=(const ChooserCore&) = delete;

  void OnCommand(int id, int code);
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Gives the terminal each colour that differs from where it began; true when any did.
  bool Accept();
  // Every colour goes back to what it was when the chooser opened.
  void Revert();
  // The colours as they are now become where the cells begin.
  void Apply();
  void Reload();
  int Selected() const { return selected_; }

 private:
  HWND Hwnd() const { return host_; }
  win::Control Item(int id) const { return win::Control{GetDlgItem(host_, id)}; }

  void TakeAreas();
  void DrawSpectrum();
  void Paint(HDC dc);
  void DrawCell(const DRAWITEMSTRUCT& item) const;
  void SelectCell(int cell);
  // Makes this the edited colour, shown in the fields and the areas; `live` shows it in the terminal too.
  void ShowColor(const HlsColor& hls, COLORREF rgb, bool live);
  void FieldChanged(Field field);
  void Step(Field field, int by);
  void Track(bool spectrum);
  void RestoreStarting();
  void EndColorDialog();
  void BuildPalette();
  void UpdatePalette();
  // On a palette display colours are painted by their entry, which is animated as they change.
  COLORREF Shade(int entry, COLORREF rgb) const;
  COLORREF CellShade(int cell, const HlsColor& color) const;

  static LRESULT CALLBACK FieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK MessageFilter(int code, WPARAM wParam, LPARAM lParam);

  HWND host_;
  int selected_;
  HlsColor edited_{};
  HlsColor starting_{};
  std::array<HlsColor, kPaletteSize> current_{};
  std::array<HlsColor, kPaletteSize> startingColors_{};
  std::array<COLORREF, kPaletteSize> openingColors_{};  // exactly as they were, for Cancel
  std::array<COLORREF, kPaletteSize> liveColors_{};     // as the terminal shows them now
  std::array<COLORREF, kPaletteSize> startingRgb_{};    // what the old-colour area brings back
  RECT spectrum_{}, luminance_{}, luminanceHit_{}, newColor_{}, oldColor_{};
  win::Bitmap spectrumPicture_;
  win::Bitmap crossHair_, arrow_;  // monochrome
  win::Palette palette_;
  ColorDisplayMode mode_ = ColorDisplayMode::TrueColor;
  char accelerator_[3] = {'o', 'O', 0};
  win::Hook hook_;
  bool filling_ = false;
};

namespace {
ChooserCore* openChooser = nullptr;  // the message filter serves only one at a time
}  // namespace

LRESULT CALLBACK ChooserCore::FieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam) {
  // The fields go on to their own procedure whatever happens, their destruction too.
  if (openChooser && message == WM_CHAR && !(wParam >= '0' && wParam <= '9') && wParam != VK_BACK) return 0;
  if (openChooser && message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN)) {
    if (const auto which = FieldOf(GetDlgCtrlID(field))) openChooser->Step(*which, wParam == VK_UP ? 1 : -1);
    return 0;
  }
  return CallWindowProcA(editProcedure, field, message, wParam, lParam);
}

// Alt and the letter of the label puts the starting colour back, as a click on it does.
LRESULT CALLBACK ChooserCore::MessageFilter(int code, WPARAM wParam, LPARAM lParam) {
  const auto* message = reinterpret_cast<const MSG*>(lParam);
  if (code == MSGF_DIALOGBOX && openChooser && message->message == WM_SYSCHAR &&
      (message->wParam == static_cast<WPARAM>(openChooser->accelerator_[0]) ||
       message->wParam == static_cast<WPARAM>(openChooser->accelerator_[1])) &&
      (message->hwnd == openChooser->Hwnd() || IsChild(openChooser->Hwnd(), message->hwnd))) {
    openChooser->RestoreStarting();
    return TRUE;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

ChooserCore::ChooserCore(HWND host, int cell, const std::optional<ColorPalette>& starting)
    : host_(host), selected_(cell) {
  mode_ = GetColorDisplayMode();
  // The cells are square. In the dialog they are as high as they are wide, the first row keeping its top and the
  // second its bottom; on a page (which brings its starting colours) as wide as they are high, from their top left.
  const bool onPage = starting.has_value();
  for (int cell = 0; cell < kPaletteSize; ++cell) {
    const RECT rect = RectOf(Hwnd(), IDC_CHOOSER_FIRST_CELL + cell);
    const int side = onPage ? Height(rect) : Width(rect);
    const int top = onPage || cell < kPaletteSize / 2 ? rect.top : rect.bottom - side;
    SetWindowPos(Item(IDC_CHOOSER_FIRST_CELL + cell), nullptr, rect.left, top, side, side,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  for (int cell = 0; cell < kPaletteSize; ++cell) {
    openingColors_[cell] = liveColors_[cell] = ToColorRef(GetPaletteColor(cell));
    current_[cell] = GetCellColorHls(cell);
    startingRgb_[cell] = starting ? (*starting)[cell] : openingColors_[cell];
    startingColors_[cell] = RgbToHls(ToRgb(startingRgb_[cell]));
  }
  selected_ = std::clamp(selected_, 0, kPaletteSize - 1);
  edited_ = current_[selected_];
  starting_ = startingColors_[selected_];

  const std::string label = Item(IDC_CHOOSER_SAMPLE_LABEL).Text();
  if (const size_t mark = label.find('&'); mark != std::string::npos && mark + 1 < label.size()) {
    const auto letter = static_cast<unsigned char>(label[mark + 1]);
    accelerator_[0] = static_cast<char>(std::tolower(letter));
    accelerator_[1] = static_cast<char>(std::toupper(letter));
  }
  TakeAreas();
  const auto loadMark = [](UINT id) {
    return win::Bitmap{
        static_cast<HBITMAP>(LoadImageA(GetLangInstance(), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_MONOCHROME))};
  };
  crossHair_ = loadMark(IDB_CHOOSER_CROSS_HAIR);
  arrow_ = loadMark(IDB_CHOOSER_ARROW);
  openChooser = this;
  for (int index = 0; index < kFieldCount; ++index) {
    const HWND field = Item(kFieldIds[index]);
    Item(kFieldIds[index]).LimitText(kFieldDigits);
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ChooserCore::FieldProc)));
    // A field that already goes through the chooser keeps the procedure it had before.
    if (previous != &ChooserCore::FieldProc) editProcedure = previous;
    Item(IDC_CHOOSER_FIRST_ARROW + index).Send(UDM_SETRANGE32, 0, kSpinRange);
    if (GetModuleHandleA("ctl3d32.dll")) {
      const RECT arrow = RectOf(Hwnd(), IDC_CHOOSER_FIRST_ARROW + index);
      SetWindowPos(Item(IDC_CHOOSER_FIRST_ARROW + index), nullptr, arrow.left + kArrowShift, arrow.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  BuildPalette();
  DrawSpectrum();
  ShowColor(edited_, openingColors_[selected_], false);
  // Tab reaches the cells at the chosen one.
  for (int cell = 0; cell < kPaletteSize; ++cell) {
    const HWND control = Item(IDC_CHOOSER_FIRST_CELL + cell);
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    SetWindowLongA(control, GWL_STYLE, cell == selected_ ? style | WS_TABSTOP : style & ~WS_TABSTOP);
  }
  SetFocus(Item(IDC_CHOOSER_FIRST_CELL + selected_));
  hook_ = win::Hook{SetWindowsHookExA(WH_MSGFILTER, &ChooserCore::MessageFilter, nullptr, GetCurrentThreadId())};
}

// The placeholders of the template mark the areas and then go.
void ChooserCore::TakeAreas() {
  spectrum_ = RectOf(Hwnd(), IDC_CHOOSER_SPECTRUM);
  luminance_ = RectOf(Hwnd(), IDC_CHOOSER_LUMINANCE);
  const RECT sample = RectOf(Hwnd(), IDC_CHOOSER_SAMPLE);
  for (const int id : {IDC_CHOOSER_SPECTRUM, IDC_CHOOSER_LUMINANCE, IDC_CHOOSER_SAMPLE}) DestroyWindow(Item(id));
  // Whole cells only.
  spectrum_.right = spectrum_.left + Width(spectrum_) / kSpectrumColumns * kSpectrumColumns;
  luminanceHit_ = {luminance_.left, luminance_.top - kArrow.cy / 2, luminance_.right + kArrow.cx + 2,
                   luminance_.bottom + kArrow.cy / 2};
  newColor_ = {sample.left, sample.top, sample.right, sample.top + Height(sample) / 2};
  oldColor_ = {sample.left, newColor_.bottom, sample.right, sample.bottom};
}

COLORREF ChooserCore::Shade(int entry, COLORREF rgb) const {
  return mode_ == ColorDisplayMode::Palette && palette_ ? PALETTEINDEX(entry) : rgb;
}

COLORREF ChooserCore::CellShade(int cell, const HlsColor& color) const {
  const COLORREF rgb = mode_ == ColorDisplayMode::FewColors ? ToColorRef(HlsToVgaColor(color)) : HlsRef(color);
  return Shade(kFirstCellEntry + cell, rgb);
}

void ChooserCore::BuildPalette() {
  std::vector<BYTE> block(sizeof(LOGPALETTE) + (kPaletteEntries - 1) * sizeof(PALETTEENTRY));
  auto* const logical = reinterpret_cast<LOGPALETTE*>(block.data());
  logical->palVersion = kPaletteVersion;
  logical->palNumEntries = kPaletteEntries;
  const BYTE changing = mode_ == ColorDisplayMode::Palette ? PC_RESERVED : PC_NOCOLLAPSE;
  const auto put = [&](int entry, COLORREF color, BYTE flags) {
    logical->palPalEntry[entry] = {GetRValue(color), GetGValue(color), GetBValue(color), flags};
  };
  put(kEditedEntry, HlsRef(edited_), changing);
  put(kStartingEntry, HlsRef(starting_), changing);
  for (int cell = 0; cell < kPaletteSize; ++cell) {
    const HlsColor& color = current_[cell];
    put(kFirstCellEntry + cell, mode_ == ColorDisplayMode::FewColors ? ToColorRef(HlsToVgaColor(color)) : HlsRef(color),
        changing);
  }
  put(kWhiteEntry, RGB(255, 255, 255), 0);
  for (int step = 0; step < kLuminanceSteps; ++step)
    put(kFirstStepEntry + step, HlsRef({edited_.hue, kTopStep - kStepSize * step, edited_.saturation}), changing);
  put(kBlackEntry, RGB(0, 0, 0), 0);
  for (int row = 0; row < kSpectrumRows; ++row) {
    for (int column = 0; column < kSpectrumColumns; ++column) {
      const HlsColor color{ScaleRounded(column, 360, kSpectrumColumns - 1), kSpectrumLuminance,
                           ScaleRounded(row, kLargestLevel, kSpectrumRows - 1)};
      put(kFirstSpectrumEntry + row * kSpectrumColumns + column, HlsRef(color), 0);
    }
  }
  palette_ = win::Palette{CreatePalette(logical)};
}

// The entries that follow the edited colour.
void ChooserCore::UpdatePalette() {
  if (!palette_) return;
  std::array<PALETTEENTRY, kLuminanceSteps> steps{};
  const BYTE flags = mode_ == ColorDisplayMode::Palette ? PC_RESERVED : PC_NOCOLLAPSE;
  const auto entryOf = [&](COLORREF color) {
    return PALETTEENTRY{GetRValue(color), GetGValue(color), GetBValue(color), flags};
  };
  for (int step = 0; step < kLuminanceSteps; ++step)
    steps[step] = entryOf(HlsRef({edited_.hue, kTopStep - kStepSize * step, edited_.saturation}));
  const PALETTEENTRY edited = entryOf(HlsRef(edited_));
  const PALETTEENTRY starting = entryOf(HlsRef(starting_));
  const PALETTEENTRY cell =
      entryOf(mode_ == ColorDisplayMode::FewColors ? ToColorRef(HlsToVgaColor(edited_)) : HlsRef(edited_));
  const auto change = [&](int first, UINT count, const PALETTEENTRY* entries) {
    if (mode_ == ColorDisplayMode::Palette) {
      AnimatePalette(palette_, static_cast<UINT>(first), count, entries);
    } else {
      SetPaletteEntries(palette_, static_cast<UINT>(first), count, entries);
    }
  };
  change(kFirstStepEntry, kLuminanceSteps, steps.data());
  change(kEditedEntry, 1, &edited);
  change(kStartingEntry, 1, &starting);
  change(kFirstCellEntry + selected_, 1, &cell);
}

void ChooserCore::DrawSpectrum() {
  const win::WindowDc screen;
  const win::Dc memory{CreateCompatibleDC(screen)};
  spectrumPicture_ = win::Bitmap{CreateCompatibleBitmap(screen, Width(spectrum_), Height(spectrum_))};
  if (!memory || !spectrumPicture_) return;
  const win::Selected picture{memory, spectrumPicture_};
  if (palette_) {
    SelectPalette(memory, palette_, FALSE);
    RealizePalette(memory);
  }
  const RECT all{0, 0, Width(spectrum_), Height(spectrum_)};
  FillRect(memory, &all, GetSysColorBrush(COLOR_BTNFACE));
  const int cellWidth = Width(spectrum_) / kSpectrumColumns;
  const int cellHeight = (Height(spectrum_) + kSpectrumRows - 1) / kSpectrumRows;
  // The most saturated row is at the top.
  for (int row = 0; row < kSpectrumRows; ++row) {
    for (int column = 0; column < kSpectrumColumns; ++column) {
      const HlsColor color{ScaleRounded(column, 360, kSpectrumColumns - 1), kSpectrumLuminance,
                           ScaleRounded(row, kLargestLevel, kSpectrumRows - 1)};
      const int top = Height(spectrum_) - (row + 1) * cellHeight;
      const RECT cell{column * cellWidth, top, (column + 1) * cellWidth, top + cellHeight};
      const win::Brush brush{
          CreateSolidBrush(Shade(kFirstSpectrumEntry + row * kSpectrumColumns + column, HlsRef(color)))};
      FillRect(memory, &cell, brush);
    }
  }
}

void ChooserCore::Paint(HDC dc) {
  const bool few = mode_ == ColorDisplayMode::FewColors;
  const HPALETTE before = palette_ ? SelectPalette(dc, palette_, FALSE) : nullptr;
  if (palette_) RealizePalette(dc);
  // The spectrum in a sunken frame, with the cross-hair where hue and saturation are.
  RECT frame = spectrum_;
  InflateRect(&frame, 2, 2);
  DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT);
  if (spectrumPicture_) {
    const win::Dc memory{CreateCompatibleDC(dc)};
    const win::Selected picture{memory, spectrumPicture_};
    BitBlt(dc, spectrum_.left, spectrum_.top, Width(spectrum_), Height(spectrum_), memory, 0, 0, SRCCOPY);
  }
  const int crossX = spectrum_.left + Width(spectrum_) * edited_.hue / 360;
  const int crossY = spectrum_.top + Height(spectrum_) * (kLargestLevel - edited_.saturation) / kLargestLevel;
  // A monochrome mark takes the text colour where it is black and the background colour where it is white.
  const auto drawMark = [&](HBITMAP mark, int x, int y, SIZE size, COLORREF ink, COLORREF paper, DWORD operation) {
    if (!mark) return;
    const win::Dc memory{CreateCompatibleDC(dc)};
    const win::Selected picture{memory, mark};
    SetTextColor(dc, ink);
    SetBkColor(dc, paper);
    BitBlt(dc, x, y, size.cx, size.cy, memory, 0, 0, operation);
  };
  {
    const win::SavedDc saved{dc};
    IntersectClipRect(dc, spectrum_.left, spectrum_.top, spectrum_.right, spectrum_.bottom);
    // Laid over the spectrum, so that only its black shows.
    drawMark(crossHair_, crossX - kCrossHair.cx / 2, crossY - kCrossHair.cy / 2, kCrossHair, RGB(0, 0, 0),
             RGB(255, 255, 255), SRCAND);
  }
  // The luminance bar: 16 bands of the edited hue and saturation, white above and black below.
  const int band = (Height(luminance_) + kBands - 1) / kBands;
  const int middle = luminance_.top + (Height(luminance_) - band) / 2;
  constexpr int kMiddleStep = 7;  // the step of luminance 52
  FillRect(dc, &luminance_, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const RECT below{luminance_.left, middle + (kLuminanceSteps - kMiddleStep) * band, luminance_.right,
                   luminance_.bottom};
  FillRect(dc, &below, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  for (int step = 0; step < kLuminanceSteps; ++step) {
    const int top = middle + (step - kMiddleStep) * band;
    RECT strip{luminance_.left, std::max<int>(top, luminance_.top), luminance_.right,
               std::min<int>(top + band, luminance_.bottom)};
    if (strip.top >= strip.bottom) continue;
    const win::Brush brush{CreateSolidBrush(
        Shade(kFirstStepEntry + step, HlsRef({edited_.hue, kTopStep - kStepSize * step, edited_.saturation})))};
    FillRect(dc, &strip, brush);
  }
  FrameRect(dc, &luminance_, GetSysColorBrush(COLOR_WINDOWFRAME));
  // The arrow beside the bar points at the luminance.
  const RECT arrowArea{luminance_.right + 1, luminanceHit_.top, luminanceHit_.right, luminanceHit_.bottom};
  FillRect(dc, &arrowArea, GetSysColorBrush(COLOR_BTNFACE));
  const int arrowY = luminance_.top + Height(luminance_) * (kLargestLevel - edited_.luminance) / kLargestLevel;
  {
    const win::SavedDc saved{dc};
    drawMark(arrow_, luminance_.right + 2, arrowY - kArrow.cy / 2, kArrow, GetSysColor(COLOR_WINDOWFRAME),
             GetSysColor(COLOR_BTNFACE), SRCCOPY);
  }
  // The new colour above the starting one, framed together.
  for (const auto& [area, color, entry] :
       {std::tuple{newColor_, edited_, kEditedEntry}, std::tuple{oldColor_, starting_, kStartingEntry}}) {
    const win::Brush brush{CreateSolidBrush(Shade(entry, HlsRef(color)))};
    FillRect(dc, &area, brush);
    if (!few) continue;
    const RECT right{area.left + Width(area) / 2, area.top, area.right, area.bottom};
    const win::Brush vga{CreateSolidBrush(ToColorRef(HlsToVgaColor(color)))};
    FillRect(dc, &right, vga);
  }
  const RECT both{newColor_.left, newColor_.top, oldColor_.right, oldColor_.bottom};
  FrameRect(dc, &both, GetSysColorBrush(COLOR_WINDOWFRAME));
  if (before) SelectPalette(dc, before, FALSE);
}

void ChooserCore::DrawCell(const DRAWITEMSTRUCT& item) const {
  const int cell = static_cast<int>(item.CtlID) - IDC_CHOOSER_FIRST_CELL;
  if (cell < 0 || cell >= kPaletteSize) return;
  RECT area = item.rcItem;
  // The cells stand on the dialog's background: the button face in the 3-D or the new-shell look, else the window's.
  const bool buttonFace = App().mode.Has(AppMode::NewShell) || GetModuleHandleA("ctl3d32.dll");
  const HBRUSH background = GetSysColorBrush(buttonFace ? COLOR_BTNFACE : COLOR_WINDOW);
  for (int ring = 0; ring < 5; ++ring) {
    FrameRect(item.hDC, &area, background);
    InflateRect(&area, -1, -1);
  }
  // Grown back to the two-pixel border.
  InflateRect(&area, 2, 2);
  if (cell == selected_) {
    FrameRect(item.hDC, &area, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&area, -1, -1);
    FrameRect(item.hDC, &area, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    InflateRect(&area, -1, -1);
    FrameRect(item.hDC, &area, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&area, -1, -1);
  } else {
    DrawEdge(item.hDC, &area, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  }
  const HPALETTE before = palette_ ? SelectPalette(item.hDC, palette_, FALSE) : nullptr;
  if (palette_) RealizePalette(item.hDC);
  const win::Brush brush{CreateSolidBrush(CellShade(cell, cell == selected_ ? edited_ : current_[cell]))};
  FillRect(item.hDC, &area, brush);
  if (before) SelectPalette(item.hDC, before, FALSE);
  if (item.itemState & ODS_FOCUS) {
    InflateRect(&area, 1, 1);
    DrawFocusRect(item.hDC, &area);
  }
}

void ChooserCore::SelectCell(int cell) {
  if (cell == selected_) return;
  current_[selected_] = edited_;
  const HWND before = Item(IDC_CHOOSER_FIRST_CELL + selected_);
  SetWindowLongA(before, GWL_STYLE, GetWindowLongA(before, GWL_STYLE) & ~WS_TABSTOP);
  InvalidateRect(before, nullptr, FALSE);
  selected_ = cell;
  const HWND after = Item(IDC_CHOOSER_FIRST_CELL + selected_);
  SetWindowLongA(after, GWL_STYLE, GetWindowLongA(after, GWL_STYLE) | WS_TABSTOP);
  starting_ = startingColors_[cell];
  ShowColor(current_[cell], liveColors_[cell], false);
}

void ChooserCore::ShowColor(const HlsColor& hls, COLORREF rgb, bool live) {
  const base::ScopedValue filling{filling_, true};
  edited_ = hls;
  UpdatePalette();
  const int values[kFieldCount] = {GetRValue(rgb), GetGValue(rgb), GetBValue(rgb),
                                   hls.hue,        hls.saturation, hls.luminance};
  // A field keeps its text, and so its caret, while it says the same.
  for (int index = 0; index < kFieldCount; ++index) {
    if (Item(kFieldIds[index]).Number() != values[index]) Item(kFieldIds[index]).SetNumber(values[index]);
  }
  InvalidateRect(Hwnd(), &spectrum_, FALSE);
  InvalidateRect(Hwnd(), &luminanceHit_, FALSE);
  InvalidateRect(Hwnd(), &newColor_, FALSE);
  InvalidateRect(Hwnd(), &oldColor_, FALSE);
  InvalidateRect(Item(IDC_CHOOSER_FIRST_CELL + selected_), nullptr, FALSE);
  if (!live) return;
  // Through a program palette the terminal shows the nearest of its entries.
  liveColors_[selected_] = GetAppPalette() ? GetNearestPaletteColor(rgb) | kPaletteRelative : rgb;
  SetPaletteEntry(selected_, liveColors_[selected_]);
  InvalidateTerminal();
}

void ChooserCore::FieldChanged(Field field) {
  if (filling_) return;
  const std::optional<int> typed = Item(kFieldIds[field]).Number();
  if (!typed) return;
  const int value = std::min(*typed, kFieldLargest[field]);
  if (value != *typed) {
    const base::ScopedValue filling{filling_, true};
    Item(kFieldIds[field]).SetNumber(value);
  }
  const auto number = [&](Field which) {
    return std::clamp(Item(kFieldIds[which]).Number().value_or(0), 0, kFieldLargest[which]);
  };
  if (field <= kBlue) {
    const RgbColor rgb{static_cast<std::uint8_t>(number(kRed)), static_cast<std::uint8_t>(number(kGreen)),
                       static_cast<std::uint8_t>(number(kBlue))};
    return ShowColor(RgbToHls(rgb), ToColorRef(rgb), true);
  }
  HlsColor hls = edited_;
  (field == kHue ? hls.hue : field == kSaturation ? hls.saturation : hls.luminance) = value;
  ShowColor(hls, HlsRef(hls), true);
}

void ChooserCore::Step(Field field, int by) {
  const int value = Item(kFieldIds[field]).Number().value_or(0);
  const int next = std::clamp(value + by, 0, kFieldLargest[field]);
  if (next != value) Item(kFieldIds[field]).SetNumber(next);
}

void ChooserCore::RestoreStarting() { ShowColor(starting_, startingRgb_[selected_], true); }

// Follows the mouse until its button is let go; the rest of the program goes on meanwhile.
void ChooserCore::Track(bool spectrum) {
  const RECT& area = spectrum ? spectrum_ : luminance_;
  RECT confine = area;
  MapWindowPoints(Hwnd(), nullptr, reinterpret_cast<POINT*>(&confine), 2);
  POINT start;
  GetCursorPos(&start);
  SetCapture(Hwnd());
  ClipCursor(&confine);
  ShowCursor(FALSE);
  const auto follow = [&](POINT at) {
    at.x = std::clamp<LONG>(at.x, area.left, area.right);
    at.y = std::clamp<LONG>(at.y, area.top, area.bottom);
    HlsColor hls = edited_;
    const int level = std::clamp(ScaleRounded(area.bottom - at.y, kLargestLevel, Height(area)), 0, kLargestLevel);
    if (spectrum) {
      hls.hue = std::clamp(ScaleRounded(at.x - area.left, 360, Width(area)), 0, kLargestHue);
      hls.saturation = level;
    } else {
      hls.luminance = level;
    }
    if (!(hls == edited_)) ShowColor(hls, HlsRef(hls), true);
  };
  POINT at = start;
  ScreenToClient(Hwnd(), &at);
  follow(at);
  MSG message;
  while (GetCapture() == Hwnd()) {
    if (!GetMessageA(&message, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(message.wParam));  // for the loop that ends the program
      break;
    }
    if (message.message == WM_LBUTTONUP) break;
    if (message.message == WM_MOUSEMOVE && message.hwnd == Hwnd()) {
      follow({static_cast<short>(LOWORD(message.lParam)), static_cast<short>(HIWORD(message.lParam))});
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  ReleaseCapture();
  ClipCursor(nullptr);
  ShowCursor(TRUE);
  SetCursorPos(start.x, start.y);
}

void ChooserCore::OnCommand(int id, int code) {
  if (id >= IDC_CHOOSER_FIRST_CELL && id < IDC_CHOOSER_FIRST_CELL + kPaletteSize && code == BN_CLICKED) {
    SetFocus(Item(id));
    return SelectCell(id - IDC_CHOOSER_FIRST_CELL);
  }
  if (const auto field = FieldOf(id); field && code == EN_CHANGE) FieldChanged(*field);
}

std::optional<LRESULT> ChooserCore::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      const win::PaintDc dc{Hwnd()};
      Paint(dc);
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto& item = *win::FromParam<DRAWITEMSTRUCT>(lParam);
      DrawCell(item);
      // A cell that takes the focus becomes the one edited.
      const int cell = static_cast<int>(item.CtlID) - IDC_CHOOSER_FIRST_CELL;
      if ((item.itemAction & ODA_FOCUS) && (item.itemState & ODS_FOCUS) && cell != selected_)
        PostMessageA(Hwnd(), WM_COMMAND, MAKEWPARAM(item.CtlID, BN_CLICKED), 0);
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto* header = win::FromParam<NMHDR>(lParam);
      if (header->code != static_cast<UINT>(UDN_DELTAPOS)) break;
      const int index = static_cast<int>(header->idFrom) - IDC_CHOOSER_FIRST_ARROW;
      if (index < 0 || index >= kFieldCount) break;
      Step(static_cast<Field>(index), win::FromParam<NMUPDOWN>(lParam)->iDelta > 0 ? 1 : -1);
      SetWindowLongPtrA(Hwnd(), DWLP_MSGRESULT, TRUE);  // the arrows keep no position of their own
      return TRUE;
    }
    case WM_SETCURSOR: {
      POINT at;
      GetCursorPos(&at);
      ScreenToClient(Hwnd(), &at);
      const HWND over = reinterpret_cast<HWND>(wParam);
      const int id = GetDlgCtrlID(over);
      const bool onCell = id >= IDC_CHOOSER_FIRST_CELL && id < IDC_CHOOSER_FIRST_CELL + kPaletteSize;
      if (!onCell &&
          !(over == Hwnd() && (PtInRect(&spectrum_, at) || PtInRect(&luminanceHit_, at) || PtInRect(&oldColor_, at))))
        break;
      SetCursor(LoadCursorA(nullptr, IDC_UPARROW));
      SetWindowLongPtrA(Hwnd(), DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {  // a quick second click is a click of its own here
      const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (PtInRect(&spectrum_, at))
        Track(true);
      else if (PtInRect(&luminanceHit_, at))
        Track(false);
      else if (PtInRect(&oldColor_, at))
        RestoreStarting();
      return TRUE;
    }
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED: {
      const bool foreground = message == WM_QUERYNEWPALETTE;
      if (!foreground && reinterpret_cast<HWND>(wParam) == Hwnd()) break;
      if (!palette_) break;
      const win::WindowDc dc{Hwnd()};
      SelectPalette(dc, palette_, !foreground);
      if (RealizePalette(dc) != 0 || !foreground) InvalidateRect(Hwnd(), nullptr, FALSE);
      // Only the question about a new palette is answered with what was done.
      return foreground ? TRUE : FALSE;
    }
  }
  return std::nullopt;
}

void ChooserCore::EndColorDialog() {
  hook_ = {};
  spectrumPicture_ = {};
  palette_ = {};
  if (openChooser == this) openChooser = nullptr;
}

ChooserCore::~ChooserCore() { EndColorDialog(); }

bool ChooserCore::Accept() {
  current_[selected_] = edited_;
  // Those that went back to where they began change nothing. A colour chosen by hue, luminance and saturation is
  // stored from them; one typed as red, green and blue that they only approximate stays as it was typed, except on a
  // display with the program's palette, which shows neither exactly.
  bool changed = false;
  for (int cell = 0; cell < kPaletteSize; ++cell) {
    const COLORREF shown = liveColors_[cell] & ~kPaletteRelative;
    if (current_[cell] == startingColors_[cell] && shown == openingColors_[cell]) continue;
    changed = true;
    if (shown == HlsRef(current_[cell]) || GetAppPalette())
      SetTerminalColorHls(cell, current_[cell]);
    else
      SetTerminalColor(cell, liveColors_[cell], current_[cell]);
  }
  return changed;
}

void ChooserCore::Apply() {
  current_[selected_] = edited_;
  startingColors_ = current_;
  startingRgb_ = liveColors_;
  starting_ = edited_;
  UpdatePalette();
  InvalidateRect(Hwnd(), &oldColor_, FALSE);
}

void ChooserCore::Revert() {
  for (int cell = 0; cell < kPaletteSize; ++cell) SetPaletteEntry(cell, openingColors_[cell]);
  InvalidateTerminal();
}

// The palette was changed from outside: the cells, the areas and the fields follow it.
void ChooserCore::Reload() {
  for (int cell = 0; cell < kPaletteSize; ++cell) {
    liveColors_[cell] = ToColorRef(GetPaletteColor(cell));
    current_[cell] = GetCellColorHls(cell);
    InvalidateRect(Item(IDC_CHOOSER_FIRST_CELL + cell), nullptr, FALSE);
  }
  edited_ = current_[selected_];
  BuildPalette();
  ShowColor(edited_, liveColors_[selected_], false);
}

namespace {

class ColorChooser : public win::Dialog {
 public:
  explicit ColorChooser(int cell) : Dialog(GetLangInstance(), IDD_COLOR_CHOOSER), cell_(cell) {}

  // Whether any colour was changed and accepted.
  bool changed = false;

 private:
  void OnInit() override {
    usek::CenterOver(Hwnd(), GetParent(Hwnd()));
    core_ = std::make_unique<ChooserCore>(Hwnd(), cell_, std::nullopt);
  }
  void OnCommand(int id, int code) override {
    if (id == IDHELP) return ShowHelpContext(kChooserHelp);
    if (core_) core_->OnCommand(id, code);
  }
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (DialogContextHelp(message, wParam, lParam, IDD_COLOR_CHOOSER)) return TRUE;
    if (message == WM_CLOSE) {
      PostMessageA(Hwnd(), WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    }
    return core_ ? core_->OnMessage(message, wParam, lParam) : std::nullopt;
  }
  bool OnOk() override {
    changed = core_ && core_->Accept();
    core_.reset();
    End(changed ? IDOK : IDCANCEL);
    return false;
  }
  void OnCancel() override {
    if (core_) core_->Revert();
    core_.reset();
    End(IDCANCEL);
  }

  int cell_;
  std::unique_ptr<ChooserCore> core_;
};

}  // namespace

ColorDisplayMode GetColorDisplayMode() { return GetModeOfScreen(); }

ColorChooserPanel::ColorChooserPanel() = default;
ColorChooserPanel::~ColorChooserPanel() = default;

void ColorChooserPanel::Open(HWND host, int cell, const ColorPalette& starting) {
  core_.reset();
  core_ = std::make_unique<ChooserCore>(host, cell, starting);
}

void ColorChooserPanel::Close() {
  if (core_) selected_ = core_->Selected();
  core_.reset();
}

void ColorChooserPanel::OnCommand(int id, int code) {
  if (core_) core_->OnCommand(id, code);
}

std::optional<LRESULT> ColorChooserPanel::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return core_ ? core_->OnMessage(message, wParam, lParam) : std::nullopt;
}

void ColorChooserPanel::Reload() {
  if (core_) core_->Reload();
}

void ColorChooserPanel::Apply() {
  if (core_) core_->Apply();
}

int ColorChooserPanel::Selected() const { return core_ ? core_->Selected() : selected_; }

bool ShowColorDialog(HWND owner, int cell) {
  ColorChooser chooser(cell);
  if (chooser.RunModal(owner) == -1) return false;
  return chooser.changed;
}

void SetTerminalColorHls(int index, const HlsColor& color) {
  SetTerminalColor(index, HlsRef(color) | kPaletteRelative, color);
}

HlsColor GetCellColorHls(int index) { return RgbToHls(ToRgb(ToColorRef(GetPaletteColor(index)))); }

void SetAppPaletteEntry(int index, COLORREF color) {
  const HPALETTE palette = GetAppPalette();
  if (!palette) return;
  PALETTEENTRY entry{GetRValue(color), GetGValue(color), GetBValue(color), 0};
  if (GetColorDisplayMode() == ColorDisplayMode::Palette) {
    entry.peFlags = PC_RESERVED;
    AnimatePalette(palette, static_cast<UINT>(index), 1, &entry);
  } else {
    SetPaletteEntries(palette, static_cast<UINT>(index), 1, &entry);
  }
}

}  // namespace terminal
