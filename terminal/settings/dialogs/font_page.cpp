#include "terminal/settings/dialogs/font_page.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>

#include "base/text.h"
#include "base/win/guards.h"
#include "base/win/handles.h"
#include "base/win/window.h"
#include "terminal/common/app_state.h"
#include "terminal/companions/usek6x/appearance.h"
#include "terminal/engine/window/fonts.h"
#include "terminal/resources/setup_ids.h"
#include "terminal/services/messages.h"
#include "terminal/settings/dialogs/host_sets.h"

namespace terminal {
namespace {

using Id = SettingId;

constexpr DWORD kFontHelp = 207;
constexpr int kSmallestPoints = 5;
constexpr int kLargestPoints = 28;
constexpr int kScalableSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20};
constexpr int kNormalWeight = 400;
constexpr int kBoldWeight = 700;
constexpr int kPointsPerInch = 72;
constexpr size_t kSizeDigits = 2;
constexpr int kFallbackPoints = 12;
// The face list's drop-down keeps this much room besides its whole entries.
constexpr int kFaceListSlack = 9;

struct FaceSearch {
  std::vector<FontFace> faces;
  FaceFilters filters;
};

int CALLBACK AddFace(const LOGFONTA* font, const TEXTMETRICA*, DWORD type, LPARAM data) {
  auto& search = *reinterpret_cast<FaceSearch*>(data);
  auto& faces = search.faces;
  const std::string name = font->lfFaceName;
  const bool fixed = (font->lfPitchAndFamily & 0x03) == FIXED_PITCH;
  const bool trueType = (type & TRUETYPE_FONTTYPE) != 0;
  if (name.empty() || name.front() == '@') return 1;
  if (font->lfCharSet == SYMBOL_CHARSET && !search.filters.Has(FaceFilter::AdmitSymbol)) return 1;
  if (search.filters.Has(FaceFilter::FixedPitch) && !fixed && font->lfCharSet != HANGUL_CHARSET) return 1;
  if (search.filters.Has(FaceFilter::TrueTypeOnly) && !trueType) return 1;
  const auto listed = std::ranges::find(faces, name, &FontFace::name);
  if (listed != faces.end()) {
    if (trueType) listed->kind = FaceKind::TrueType;
  } else {
    faces.push_back({name, trueType                        ? FaceKind::TrueType
                           : (type & DEVICE_FONTTYPE) != 0 ? FaceKind::Device
                                                           : FaceKind::Other});
  }
  return 1;
}

struct SizeSearch {
  FaceSizes sizes;
  int wanted;  // the character set to take where the face has it
  bool any = false;
  bool found = false;
};

// The face comes once for each character set that it has.
int CALLBACK AddSize(const LOGFONTA* font, const TEXTMETRICA* metrics, DWORD type, LPARAM data) {
  auto& search = *reinterpret_cast<SizeSearch*>(data);
  auto& sizes = search.sizes;
  if (!search.found && (!search.any || font->lfCharSet == search.wanted)) sizes.charSet = font->lfCharSet;
  search.any = true;
  search.found = search.found || font->lfCharSet == search.wanted;
  if (font->lfWeight <= kNormalWeight) sizes.hasNormalWeight = true;
  if ((type & RASTER_FONTTYPE) == 0) {
    sizes.points.assign(std::begin(kScalableSizes), std::end(kScalableSizes));
    sizes.scalable = true;
    return 1;
  }
  if (sizes.scalable) return 1;
  const win::WindowDc screen;
  const int points =
      MulDiv(metrics->tmHeight - metrics->tmInternalLeading, kPointsPerInch, GetDeviceCaps(screen, LOGPIXELSY));
  if (points < kSmallestPoints || points > kLargestPoints ||
      std::ranges::find(sizes.points, points) != sizes.points.end())
    return 1;
  sizes.points.insert(std::ranges::upper_bound(sizes.points, points), points);
  return 1;
}

// Blanks, then digits: the number, and whether nothing else followed.
struct TypedPoints {
  int points = 0;
  bool clean = true;
};
TypedPoints ReadTypedPoints(const std::string& text) {
  const std::string_view rest = base::TrimLeft(text);
  TypedPoints typed;
  size_t at = 0;
  while (at < rest.size() && base::IsDigit(rest[at]) && typed.points < 1000)
    typed.points = typed.points * 10 + (rest[at++] - '0');
  typed.clean = at == rest.size();
  return typed;
}

// While typing, anything but blanks and digits reads as 0.
int ReadPoints(const std::string& text) {
  const TypedPoints typed = ReadTypedPoints(text);
  return typed.clean ? typed.points : 0;
}

// A sample that the character set can show, and the code page that it is written in. The far-east sets show their
// own script, Hebrew four letters of its own after the Latin ones, and every other set the Latin ones.
struct Sample {
  const wchar_t* text;
  UINT codePage;
};

Sample SampleText(int charSet) {
  switch (charSet) {
    case SHIFTJIS_CHARSET:
      return {L"Aa\x3042\x3041\x30A2\x30A1\x4E9C\x5B87", 932};
    case HANGUL_CHARSET:
      return {
          L"\xAC00\xB098\xB2E4"
          L"ABC123",
          949};
    case CHINESEBIG5_CHARSET:
      return {L"\x4E2D\x6587\x5B57\x578B\x7BC4\x4F8B", 950};
    case HEBREW_CHARSET:
      return {L"AaBbYyZz\x05D0\x05D1\x05E9\x05EA", 1255};
    default:
      return {L"AaBbYyZz", 1252};
  }
}

// The OEM set shows the sample of the set that the face really has.
int SampleCharSet(const FontPreview& preview) {
  if (preview.charSet != OEM_CHARSET) return preview.charSet;
  if (base::EqualsIgnoringCase(preview.face, "v_hebrew")) return HEBREW_CHARSET;
  if (base::EqualsIgnoringCase(preview.face, "Terminal")) return ANSI_CHARSET;
  return preview.windowCharSet;
}

}  // namespace

void ResetFontSettings(SettingsRecord& record) {
  ResetUnlocked(record, {Id::FontName, Id::FontCharSet, Id::FontSize, Id::FontWeight, Id::AutoFontSize,
                         Id::CompensateFrameSpaces});
  // A host set that needs a far-east font brings one that has it.
  const WinCharset charset = HostSetWinCharset(record.Number(Id::HostCharacterSet)).value_or(WinCharset::Ansi);
  if (charset == WinCharset::Ansi || !IsSettingModifiable(Id::FontName)) return;
  if (const auto font = GetFarEastFont(charset)) {
    PutSettingValue(Id::FontCharSet, static_cast<int>(font->charset), record, StoreFlag::Internal);
    PutSettingText(Id::FontName, font->face, record, StoreFlag::Internal);
  }
}

std::vector<FontFace> ListTerminalFaces(FaceFilters filters) {
  FaceSearch search{.filters = filters};
  const win::WindowDc screen;
  LOGFONTA all{.lfCharSet = DEFAULT_CHARSET};
  EnumFontFamiliesExA(screen, &all, AddFace, reinterpret_cast<LPARAM>(&search), 0);
  std::ranges::sort(search.faces,
                    [](const FontFace& a, const FontFace& b) { return base::LessIgnoringCase{}(a.name, b.name); });
  return std::move(search.faces);
}

FaceSizes ListFaceSizes(const std::string& face, int charset) {
  SizeSearch search{.wanted = charset};
  const win::WindowDc screen;
  LOGFONTA wanted{.lfCharSet = DEFAULT_CHARSET};
  face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
  EnumFontFamiliesExA(screen, &wanted, AddSize, reinterpret_cast<LPARAM>(&search), 0);
  return search.sizes;
}

TerminalFontPage::TerminalFontPage(int number, SettingsRecord& record)
    : RecordPage(number, IDD_FONT_PAGE, IDS_FONT_PAGE, kFontHelp, record) {
  contextHelpTable = IDD_FONT_PAGE;
}

void TerminalFontPage::OnStart() {
  if (!painter_) painter_.emplace();
  // The entries are as high as the dialog font's text, and never lower than a mark.
  TEXTMETRICA metrics{};
  {
    const win::WindowDc dc{Hwnd()};
    const win::Selected font{dc, usek::DialogFont()};
    GetTextMetricsA(dc, &metrics);
  }
  listItemHeight_ = std::max<int>(metrics.tmHeight + 2, painter_->MarkSize().cy + 2);
  fieldItemHeight_ = metrics.tmHeight + 1;
  Item(IDC_FONT_FACE).Send(WM_SETFONT, reinterpret_cast<WPARAM>(usek::DialogFont()));
  Item(IDC_FONT_FACE).Send(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), fieldItemHeight_);
  Item(IDC_FONT_FACE).Send(CB_SETITEMHEIGHT, 0, listItemHeight_);
  if (!lightFont_) lightFont_ = usek::MakeLightFont(Item(IDC_FONT_KINDS_NOTE));
  Item(IDC_FONT_KINDS_NOTE).Send(WM_SETFONT, reinterpret_cast<WPARAM>(lightFont_.Get()));
  faces_ = ListTerminalFaces();
  const win::ListControl list = List(IDC_FONT_FACE);
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  list.Clear();
  for (const FontFace& face : faces_) list.Add(face.name, static_cast<LPARAM>(face.kind));
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  FitFaceList();
  Item(IDC_FONT_SIZE).Send(CB_LIMITTEXT, kSizeDigits);
  // Only Thai text needs the spacing of proportional fonts made up.
  for (const int id : {IDC_FONT_SPACING_LABEL, IDC_FONT_SPACING}) {
    Item(id).Show(ThaiWindow());
    Item(id).Enable(ThaiWindow());
  }
  ShowRecord();
}

// The drop-down list holds whole entries.
void TerminalFontPage::FitFaceList() {
  const HWND combo = Item(IDC_FONT_FACE);
  RECT dropped{};
  SendMessageA(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  const int height = dropped.bottom - dropped.top;
  const int spare = height - fieldItemHeight_ - kFaceListSlack;
  if (listItemHeight_ <= 0 || spare <= 0) return;
  SetWindowPos(combo, nullptr, 0, 0, dropped.right - dropped.left, height - spare % listItemHeight_,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TerminalFontPage::ThaiWindow() { return GetSetting(Id::WindowsCharSet) == THAI_CHARSET; }

void TerminalFontPage::ShowRecord() {
  const SettingControls bound = Controls();
  bound.CheckBoxFromSetting(IDC_FONT_AUTO_SIZE, Id::AutoFontSize);
  bound.EditFromSetting(IDC_FONT_SPACING, Id::CompensateFrameSpaces, SettingControls::EditKind::LowWord);
  // A font sized to the window starts from the size the session shows now, when the session sizes it so too.
  if (record_.IsOn(Id::AutoFontSize)) {
    const int session = GetSetting(Id::FontSize);
    PutSettingValue(Id::FontSize,
                    IsSettingOn(Id::AutoFontSize) ? std::clamp(session, kSmallestPoints, kLargestPoints) : session,
                    record_, StoreFlag::Internal);
  }
  ChooseFace(record_.Text(Id::FontName));
  ShowAutoSize();
  DisableLocked({{IDC_FONT_FACE, Id::FontName},
                 {IDC_FONT_FACE_LABEL, Id::FontName},
                 {IDC_FONT_SIZE, Id::FontSize},
                 {IDC_FONT_SIZE_LABEL, Id::FontSize},
                 {IDC_FONT_WEIGHT, Id::FontWeight},
                 {IDC_FONT_AUTO_SIZE, Id::AutoFontSize},
                 {IDC_FONT_SPACING, Id::CompensateFrameSpaces}});
}

// The face's sizes and weights are listed again even when it is the face already chosen.
void TerminalFontPage::ChooseFace(const std::string& face) {
  const win::ListControl faceList = List(IDC_FONT_FACE);
  const int index = faceList.Find(face);
  const std::string spelled = index >= 0 ? faceList.ItemText(index) : face;
  if (index >= 0)
    faceList.Select(index);
  else
    Item(IDC_FONT_FACE).SetText(face);
  ShowFace(spelled);
}

// The record takes the face, and the lists offer its sizes and weights.
void TerminalFontPage::ShowFace(const std::string& spelled) {
  PutSettingText(Id::FontName, spelled, record_, StoreFlag::Internal);
  const FaceSizes sizes = ListFaceSizes(spelled, record_.Number(Id::WindowsCharSet));
  const win::ListControl sizeList = List(IDC_FONT_SIZE);
  sizeList.Clear();
  for (const int points : sizes.points) sizeList.Add(std::to_string(points));
  if (!record_.IsOn(Id::AutoFontSize)) Item(IDC_FONT_SIZE).SetText(std::to_string(record_.Number(Id::FontSize)));
  if (!sizes.points.empty()) PutSettingValue(Id::FontCharSet, sizes.charSet, record_, StoreFlag::Internal);

  // A face that enumerates no style at all (one that is not installed) is offered both weights.
  const bool normal = sizes.hasNormalWeight || sizes.points.empty();
  const win::ListControl weights = List(IDC_FONT_WEIGHT);
  weights.Clear();
  if (normal) weights.Add(LoadLangString(IDS_WEIGHT_NORMAL), kNormalWeight);
  weights.Add(LoadLangString(IDS_WEIGHT_BOLD), kBoldWeight);
  weights.Select(normal && record_.Number(Id::FontWeight) > kNormalWeight ? 1 : 0);
  InvalidateRect(Item(IDC_FONT_PREVIEW), nullptr, TRUE);
}

// While the face is typed it is taken as it stands, so that Enter keeps it; a face of the list brings its sizes and
// weights. The field is left as the user types it.
void TerminalFontPage::TypedFace(const std::string& face) {
  const win::ListControl faceList = List(IDC_FONT_FACE);
  const int index = faceList.Find(face);
  if (index < 0) {
    PutSettingText(Id::FontName, face, record_, StoreFlag::Internal);
    return;
  }
  ShowFace(faceList.ItemText(index));
}

void TerminalFontPage::ShowAutoSize() {
  const bool automatic = record_.IsOn(Id::AutoFontSize);
  Item(IDC_FONT_SIZE).SetText(automatic ? "" : std::to_string(record_.Number(Id::FontSize)));
  Item(IDC_FONT_SIZE).Enable(!automatic && IsSettingModifiable(Id::FontSize));
  InvalidateRect(Item(IDC_FONT_PREVIEW), nullptr, TRUE);
}

void TerminalFontPage::OnCommand(int id, int code) {
  if (id == IDC_FONT_FACE && code == CBN_SELCHANGE) {
    const win::ListControl list = List(IDC_FONT_FACE);
    if (list.Selection() >= 0) ChooseFace(list.ItemText(list.Selection()));
  }
  if (id == IDC_FONT_FACE && code == CBN_EDITCHANGE) TypedFace(Item(IDC_FONT_FACE).Text());
  if (id == IDC_FONT_FACE && code == CBN_KILLFOCUS) ChooseFace(Item(IDC_FONT_FACE).Text());
  if (id == IDC_FONT_SIZE && (code == CBN_SELCHANGE || code == CBN_EDITCHANGE || code == CBN_KILLFOCUS))
    ChooseSize(code);
  if (id == IDC_FONT_WEIGHT && code == CBN_SELCHANGE) {
    PutSettingValue(Id::FontWeight, static_cast<int>(List(IDC_FONT_WEIGHT).SelectedData().value_or(kNormalWeight)),
                    record_, StoreFlag::Internal);
    InvalidateRect(Item(IDC_FONT_PREVIEW), nullptr, TRUE);
  }
  if (id == IDC_FONT_AUTO_SIZE && code == BN_CLICKED) {
    PutSettingValue(Id::AutoFontSize, Item(IDC_FONT_AUTO_SIZE).Checked(), record_, StoreFlag::Internal);
    ShowAutoSize();
  }
}

// From the list, or from what is typed, which selects the entry that says the same.
void TerminalFontPage::ChooseSize(int code) {
  const win::ListControl list = List(IDC_FONT_SIZE);
  const bool chosen = code == CBN_SELCHANGE && list.Selection() >= 0;
  const std::string text = chosen ? list.ItemText(list.Selection()) : Item(IDC_FONT_SIZE).Text();
  if (!chosen) {
    const int entry =
        static_cast<int>(list.Send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), win::ToParam(text.c_str())));
    if (entry >= 0 && entry != list.Selection()) {
      // Selecting puts the entry's text into the field; the caret stays where the typing goes on.
      const auto caret = list.Send(CB_GETEDITSEL);
      list.Select(entry);
      list.Send(CB_SETEDITSEL, 0, caret);
    }
  }
  const int points = ReadPoints(text);
  if (points < kSmallestPoints || points > kLargestPoints) return;
  PutSettingValue(Id::FontSize, points, record_, StoreFlag::Internal);
  InvalidateRect(Item(IDC_FONT_PREVIEW), nullptr, TRUE);
}

bool TerminalFontPage::OnStore() {
  const SettingControls bound = Controls();
  if (!record_.IsOn(Id::AutoFontSize)) {
    const TypedPoints typed = ReadTypedPoints(Item(IDC_FONT_SIZE).Text());
    // Anything but a size goes to the range check; an empty field or 0 keeps the session's size.
    if ((!typed.clean || (typed.points != 0 && (typed.points < kSmallestPoints || typed.points > kLargestPoints))) &&
        !bound.ValidateSettingField(IDC_FONT_SIZE, Id::FontSize, IDS_FONT_SIZE_FIELD, true))
      return false;
    PutSettingValue(Id::FontSize, typed.points == 0 ? GetSetting(Id::FontSize) : typed.points, record_,
                    StoreFlag::Internal);
  }
  if (!ThaiWindow()) return true;
  if (!bound.ValidateSettingField(IDC_FONT_SPACING, Id::CompensateFrameSpaces, IDS_SPACING_FIELD)) return false;
  bound.SettingFromEdit(IDC_FONT_SPACING, Id::CompensateFrameSpaces);
  return true;
}

void TerminalFontPage::OnDefaults(usek::DefaultsScope) { ResetFontSettings(record_); }

// A font sized to the window shows at the size the session has worked out, while the session sizes it so.
int TerminalFontPage::PreviewPoints() const {
  if (!record_.IsOn(Id::AutoFontSize)) return record_.Number(Id::FontSize);
  if (!IsSettingOn(Id::AutoFontSize)) return kFallbackPoints;
  return std::clamp(GetSetting(Id::FontSize), kSmallestPoints, kLargestPoints);
}

void PaintFontPreview(HDC dc, const RECT& box, const FontPreview& preview) {
  LOGFONTA wanted{.lfHeight = -MulDiv(preview.points, GetDeviceCaps(dc, LOGPIXELSY), kPointsPerInch),
                  .lfWeight = preview.weight,
                  .lfCharSet = static_cast<BYTE>(preview.charSet),
                  .lfOutPrecision = OUT_RASTER_PRECIS,
                  .lfQuality = PROOF_QUALITY};
  // The program's own faces show as the installed font that the terminal draws them with.
  InstalledFaceFor(preview.face).copy(wanted.lfFaceName, LF_FACESIZE - 1);
  const win::Font font{CreateFontIndirectA(&wanted)};
  RECT area = box;
  FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
  const bool outlined = App().mode.Has(AppMode::NewShell) || GetModuleHandleA("ctl3d32.dll");
  FrameRect(dc, &area, GetSysColorBrush(outlined ? COLOR_WINDOWFRAME : COLOR_BTNFACE));
  InflateRect(&area, -1, -1);
  const win::Selected inUse{dc, font};
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);

  // The sample is centred by its length in its code page, where a double-byte character takes two cells.
  const Sample sample = SampleText(SampleCharSet(preview));
  const std::wstring_view text = sample.text;
  const int length = static_cast<int>(CodePageBytes(sample.codePage, text).size());
  const int left = area.left + (win::Width(area) - length * metrics.tmAveCharWidth) / 2;
  const int top = area.top + (win::Height(area) - metrics.tmHeight) / 2;
  // As in the terminal's cells, each character is drawn as it stands: the system shapes the text of a script such as
  // Thai only for fonts that it can shape, and draws nothing with a bitmap font. A face that takes bytes gets them.
  constexpr UINT kOptions = ETO_CLIPPED | ETO_IGNORELANGUAGE;
  if (const auto codePage = SelectedFontByteCodePage(dc)) {
    const std::string bytes = CodePageBytes(*codePage, text);
    ExtTextOutA(dc, left, top, kOptions, &area, bytes.data(), static_cast<UINT>(bytes.size()), nullptr);
  } else {
    ExtTextOutW(dc, left, top, kOptions, &area, text.data(), static_cast<UINT>(text.size()), nullptr);
  }
}

void TerminalFontPage::PaintPreview(const DRAWITEMSTRUCT& item) const {
  PaintFontPreview(item.hDC, item.rcItem,
                   {.face = record_.Text(Id::FontName),
                    .charSet = record_.Number(Id::FontCharSet),
                    .weight = record_.Number(Id::FontWeight),
                    .points = PreviewPoints(),
                    .windowCharSet = record_.Number(Id::WindowsCharSet)});
}

void TerminalFontPage::OnEnd() { painter_.reset(); }

std::optional<LRESULT> TerminalFontPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM && wParam == IDC_FONT_PREVIEW) {
    PaintPreview(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  if (message == WM_DRAWITEM && wParam == IDC_FONT_FACE) {
    if (painter_) painter_->PaintFontSample(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  return RecordPage::OnMessage(message, wParam, lParam);
}

}  // namespace terminal
