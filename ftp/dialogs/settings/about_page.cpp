#include "ftp/dialogs/settings/about_page.h"

#include "base/win/guards.h"
#include "base/win/module.h"
#include "base/win/window.h"
#include "ftp/dialogs/settings/about_facts.h"
#include "ftp/framework/lists.h"
#include "ftp/resources/dialogs/ids.h"

namespace ftp {
namespace {

constexpr char kVersion[] = "6.21";
constexpr int kInnerFrame = 1;
constexpr int kOuterFrame = 4;

enum class Pane { System, Network, Modules, Picture, Maker };
constexpr Choice<Pane> kPanes[] = {{IDS_PANE_SYSTEM, Pane::System},
                                   {IDS_PANE_NETWORK, Pane::Network},
                                   {IDS_PANE_MODULES, Pane::Modules},
                                   {IDS_PANE_PICTURE, Pane::Picture},
                                   {IDS_PANE_MAKER, Pane::Maker}};

// A heading of 0 is none.
void ShowTable(ListView list, std::initializer_list<UINT> headings, const FactTable& rows) {
  for (const UINT id : headings)
    list.AddColumn(id ? UiText(id) : "", 0, id == IDS_MODULE_SIZE ? LVCFMT_RIGHT : LVCFMT_LEFT);
  for (const auto& row : rows) list.AddRow(row);
  for (int column = 0; column < list.ColumnCount(); ++column) list.FitColumn(column);
  list.Show(true);
}

void DrawFrame(HDC dc, RECT frame, int distance, int topLeftColour, int bottomRightColour) {
  InflateRect(&frame, distance, distance);
  const auto line = [&](const RECT& edge, int colour) { FillRect(dc, &edge, GetSysColorBrush(colour)); };
  line({frame.left, frame.top, frame.right, frame.top + 1}, topLeftColour);
  line({frame.left, frame.top, frame.left + 1, frame.bottom}, topLeftColour);
  line({frame.left, frame.bottom - 1, frame.right, frame.bottom}, bottomRightColour);
  line({frame.right - 1, frame.top, frame.right, frame.bottom}, bottomRightColour);
}

}  // namespace

CAboutPage::CAboutPage(IFtpEngine* engine) : CHelpPropertyPage(IDD_ABOUT), engine_(engine) {}

void CAboutPage::OnInit() {
  if (const auto platform = PlatformName()) Item(IDC_ABOUT_TITLE).SetText(UiText(IDS_ABOUT_TITLE, {*platform}));
  Item(IDC_ABOUT_VERSION).SetText(UiText(IDS_ABOUT_VERSION, {kVersion}));
  Item(IDC_ABOUT_CAPTION).SetText(UiText(IDS_PICTURE_CAPTION));
  Item(IDC_ABOUT_TEXT).SetText(UiText(IDS_MAKER_FIRST) + UiText(IDS_MAKER_SECOND));
  FillChoices(List(IDC_ABOUT_PANE), kPanes, Pane::System);
  PreparePicture();
  ShowPane();
}

// Choosing a pane changes no setting, so the page's base does not hear of it.
std::optional<LRESULT> CAboutPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT && message != WM_COMMAND) return CHelpPropertyPage::OnMessage(message, wParam, lParam);
  if (message == WM_PAINT) Paint();
  if (message == WM_COMMAND && wParam == MAKEWPARAM(IDC_ABOUT_PANE, CBN_SELCHANGE)) ShowPane();
  return 0;
}

void CAboutPage::ShowPane() const {
  const win::WaitCursor busy;
  const ListView facts{Item(IDC_ABOUT_FACTS)};
  const ListView modules{Item(IDC_ABOUT_MODULES)};
  for (const int id : {IDC_ABOUT_FACTS, IDC_ABOUT_MODULES, IDC_ABOUT_CAPTION, IDC_ABOUT_TEXT}) Item(id).Show(false);
  facts.Clear();
  modules.Clear();
  switch (static_cast<Pane>(List(IDC_ABOUT_PANE).SelectedData().value_or(0))) {
    case Pane::System:
      return ShowTable(facts, {0, 0}, SystemFacts());
    case Pane::Network:
      return ShowTable(facts, {0, 0}, NetworkFacts(engine_));
    case Pane::Modules:
      return ShowTable(modules, {IDS_MODULE_NAME, IDS_MODULE_VERSION, IDS_MODULE_SIZE, IDS_MODULE_FILE}, ModuleFacts());
    case Pane::Picture:
      return Item(IDC_ABOUT_CAPTION).Show(true);
    case Pane::Maker:
      return Item(IDC_ABOUT_TEXT).Show(true);
  }
}

void CAboutPage::PreparePicture() {
  const win::WindowDc screen;
  const bool manyColours = HasManyColours(ColourDepth(screen));
  picture_.LoadFromResource(win::ThisModule(), manyColours ? IDB_ABOUT : IDB_ABOUT_16);
  if (manyColours && (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE)) palette_ = picture_.MakePalette();
  frame_ = win::WindowRect(Item(IDC_ABOUT_FRAME));
  MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&frame_), 2);
  DestroyWindow(Item(IDC_ABOUT_FRAME));
}

void CAboutPage::Paint() const {
  const win::PaintDc dc{Hwnd()};
  const win::SavedDc saved{dc};
  DrawFrame(dc, frame_, kInnerFrame, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
  DrawFrame(dc, frame_, kOuterFrame, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
  UsePalette(dc, palette_);
  if (picture_.Loaded()) return picture_.Draw(dc, frame_);
  DrawIcon(dc, (frame_.left + frame_.right - GetSystemMetrics(SM_CXICON)) / 2,
           (frame_.top + frame_.bottom - GetSystemMetrics(SM_CYICON)) / 2,
           LoadIconA(Resources(), MAKEINTRESOURCEA(IDI_FTP)));
}

}  // namespace ftp
