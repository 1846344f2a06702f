#include "xserver/frontend/about/about_box.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/path.h"
#include "base/text.h"
#include "base/win/dialog.h"
#include "base/win/files.h"
#include "base/win/guards.h"
#include "base/win/handles.h"
#include "base/win/module.h"
#include "base/win/window.h"
#include "xserver/companions/ztctrl/settings_store.h"
#include "xserver/companions/ztctrl/user_interface.h"
#include "xserver/core/report/report.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/resources/desktop_ids.h"
#include "xserver/frontend/about/about_ids.h"
#include "xserver/frontend/about/help.h"
#include "xserver/frontend/about/support_info.h"
#include "xserver/frontend/about/version_info.h"
#include "xserver/frontend/capture/capture_dialogs.h"
#include "xserver/frontend/platform/module_list.h"
#include "xserver/frontend/splash/picture_window.h"
#include "xserver/frontend/splash/splash_window.h"

namespace xserver {
namespace {

constexpr UINT_PTR kRefreshTimer = 222;
constexpr UINT kRefreshMillis = 1000;
constexpr DWORD kAboutHelpContext = 1015;
constexpr int kMostTabStops = 5;
constexpr int kExtentMargin = 5;
constexpr DWORD kLogoSplashMillis = 20000;
constexpr DWORD kLogoSplashShortestMillis = 1000;
constexpr int kLogoInnerEdgeBefore = 1;  // pixels from the logo to its sunken edge, at left and top
constexpr int kLogoInnerEdgeAfter = 2;   // at right and bottom
constexpr int kLogoOuterEdge = 4;        // pixels between the logo's sunken and raised edges
constexpr int kLeastLogoColourBits = 8;  // below it, the logo of 16 colours
constexpr int kSmallIconSize = 16;

enum class AboutPage {
  Network = 1,
  System = 2,
  Modules = 3,
  Components = 4,
  Counters = 5,
  Texts = 6,
  MoreTexts = 7,
  Credits = 8
};

struct PageRow {
  AboutPage page;
  Message title;
  std::optional<Message> tabStops;  // none: the list's own
};

constexpr PageRow kPages[] = {
    {AboutPage::Network, Message::AboutNetworkPage, Message::AboutReportTabs},
    {AboutPage::System, Message::AboutSystemPage, Message::AboutSystemTabs},
    {AboutPage::Modules, Message::AboutModulesPage, Message::AboutVersionTabs},
    {AboutPage::Components, Message::AboutComponentsPage, Message::AboutVersionTabs},
    {AboutPage::Counters, Message::AboutCountersPage, Message::AboutCounterTabs},
    {AboutPage::Texts, Message::AboutNoticesPage, Message::AboutTextTabs},
    {AboutPage::MoreTexts, Message::AboutLicencePage, Message::AboutTextTabs},
    {AboutPage::Credits, Message::AboutCreditsPage, std::nullopt},
};

constexpr Message kNoticeTexts[] = {Message::AboutNotice1, Message::AboutNotice2};
constexpr Message kLicenceTexts[] = {Message::AboutLicence1, Message::AboutLicence2, Message::AboutLicence3,
                                     Message::AboutLicence4, Message::AboutLicence5, Message::AboutLicence6};

constexpr const char* kCreditLines[] = {
    "Vantorel X was made by the Vantorel development team:",
    "Start-up, reports and the command window",
    "Connections, requests and resources",
    "Windows, events and input devices",
    "Graphics contexts, drawing and images",
    "Regions, clipping and backing store",
    "Fonts, font servers and font files",
    "Keyboard maps and key layers",
    "Clipboard and input methods",
    "Extensions, GLX and LBX",
    "The X Image Extension",
    "The protocol trace and its reports",
    "Client definitions and the client starter",
    "Settings, the front end and the About box",
    "Tests, benchmarks and tools",
};

// The programs that ship beside the server.
constexpr const char* kComponentFiles[] = {
    "ztstart.exe",    // the client starter
    "replay.exe",     // the replay program of the protocol trace
    "ztprf.exe",      // the performance tuner
    "lumwm.exe",      // the local window manager
    "ztrestart.exe",  // the restart program
};

int64_t FileSizeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

struct VersionItem {
  std::string line;
  std::string detail;  // the special build's text
};

// A line of the list, and its data: the item's number on the version pages.
struct ListLine {
  std::string text;
  LPARAM data = 0;
};

std::vector<ListLine> Pieces(const std::string& text) {
  std::vector<ListLine> pieces;
  for (const std::string_view piece : base::Split(text, '|')) {
    if (piece.empty()) break;
    pieces.push_back({std::string(piece)});
  }
  return pieces;
}

// The names of the transports that are up, one for each column of counts.
std::vector<std::string> TransportHeaders() {
  std::vector<std::string> headers;
  for (const std::string_view name : base::Split(BuildTransportNames(), '|'))
    if (!name.empty()) headers.emplace_back(name);
  return headers;
}

constexpr Message kVersionHeaders[] = {Message::AboutNameHeader, Message::AboutVersionHeader, Message::AboutSizeHeader,
                                       Message::AboutPathHeader};
constexpr int kHeaderCount = 4;
constexpr size_t kVersionTabStops = kHeaderCount - 1;  // one for each column after the names
constexpr int kNameHeaderIndent = 2;                   // dialog units, as the list's own text
constexpr int kListBelowHeaders = 3;                   // dialog units
constexpr int kHeaderInset = 1;                        // pixels inside the headers' frame

std::vector<int> TabStopsOf(std::optional<Message> message) {
  std::vector<int> tabs;
  const std::string stops = message ? FormatMessageString(*message) : "";
  for (const std::string_view stop : base::Split(stops, ','))
    if (const auto number = base::ParseNumber(base::Trim(stop)); number && tabs.size() < kMostTabStops)
      tabs.push_back(*number);
  return tabs;
}

// None where the file's version information cannot be read, which ends the collection; an item without a line for a
// file that has none.
std::optional<VersionItem> VersionLine(const std::string& path, int64_t size) {
  if (!HasVersionResource(path)) return VersionItem{};
  const auto info = ReadFileVersion(path);
  if (!info) return std::nullopt;
  std::string name{base::FileNameOf(path)};
  name = base::ToUpper(name.substr(0, name.find('.')));
  VersionItem item{base::Format("%s\t%s\t%lld\t%s", name.c_str(), FormatFileVersion(info->fixed).c_str(),
                                static_cast<long long>(size), base::ToLower(path).c_str())};
  if (info->fixed.dwFileFlags & VS_FF_SPECIALBUILD) item.detail = info->specialBuild;
  return item;
}

// False when the collection ends.
bool AddVersionListItem(std::vector<VersionItem>& items, const std::string& path, int64_t size) {
  auto item = VersionLine(path, size);
  if (!item) return false;
  if (!item->line.empty()) items.push_back(std::move(*item));
  return true;
}

std::vector<VersionItem> ProcessModules() {
  std::vector<VersionItem> items;
  if (!BeginModuleList(GetCurrentProcessId())) {
    const std::string text = base::Format("Error: NOT FOUND %s", "toolhelp");
    MessageBoxA(nullptr, text.c_str(), win::ModulePath().c_str(), MB_ICONERROR);
    return items;
  }
  if (StartModuleWalk()) {
    for (auto module = FirstModule(); module; module = NextModule())
      if (!AddVersionListItem(items, module->path, module->size)) break;
    EndModuleWalk();
  }
  EndModuleList();
  return items;
}

std::vector<VersionItem> ComponentFiles() {
  std::vector<VersionItem> items;
  for (const char* name : kComponentFiles) {
    const std::string path = base::JoinPath(win::ProgramFolder(), name);
    if (!win::FileExists(path)) continue;
    if (!AddVersionListItem(items, path, FileSizeOf(path))) break;
  }
  return items;
}

// A list that was collected once, empty or not.
struct VersionList {
  std::vector<VersionItem> items;
  bool collected = false;
};

struct Remembered {
  size_t page = 0;
  bool details = false;
  VersionList components;
};

Remembered remembered;
bool refreshEnabled = false;  // while the screen window exists

// A display large and colourful enough for the logo: its bits per pixel, or none.
std::optional<int> LogoDepth() {
  constexpr int kLeastWidth = 640;
  constexpr int kLeastHeight = 480;
  constexpr int kLeastBits = 2;
  constexpr int kSixteenColours = 16;
  constexpr int kSixteenColourBits = 4;
  const HDC screen = GetDC(nullptr);
  const int width = GetDeviceCaps(screen, HORZRES);
  const int height = GetDeviceCaps(screen, VERTRES);
  int bits = GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL);
  if (!(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) && GetDeviceCaps(screen, NUMCOLORS) == kSixteenColours)
    bits = kSixteenColourBits;
  ReleaseDC(nullptr, screen);
  if (width < kLeastWidth || height < kLeastHeight || bits < kLeastBits) return std::nullopt;
  return bits;
}

class AboutBox final : public win::Dialog {
 public:
  AboutBox() : Dialog(ztctrl::LanguageLibrary(), IDD_ABOUT_BOX) {}

  // A change of windows: the page is filled again where it shows what changed.
  void Refresh() {
    refreshRequested_ = true;
    SendMessageA(Hwnd(), WM_COMMAND, IDM_ABOUT_REFRESH, 0);
  }

 private:
  void OnInit() override {
    const HINSTANCE program = GetModuleHandleA(nullptr);
    icon_ = LoadIconA(program, MAKEINTRESOURCEA(IDI_ABOUT_BOX));
    const auto smallIcon = static_cast<HICON>(
        LoadImageA(program, MAKEINTRESOURCEA(IDI_ABOUT_BOX), IMAGE_ICON, kSmallIconSize, kSmallIconSize, LR_SHARED));
    SendMessageA(Hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageA(Hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    const HWND etched = GetDlgItem(Hwnd(), IDC_ABOUT_ETCHED);
    SetWindowLongPtrA(etched, GWL_STYLE, (GetWindowLongPtrA(etched, GWL_STYLE) & ~SS_TYPEMASK) | SS_ETCHEDFRAME);
    for (const int hidden : {IDC_ABOUT_SPARE, IDC_ABOUT_FRAME, IDC_ABOUT_HEADER_FRAME})
      ShowWindow(GetDlgItem(Hwnd(), hidden), SW_HIDE);
    listPlace_ = Place(IDC_ABOUT_LIST);
    UseLightFont();
    Item(IDC_ABOUT_TITLE).SetText(GetSupportInfo(SupportFact::ProductTitle));
    Item(IDC_ABOUT_VERSION).SetText(GetSupportInfo(SupportFact::ProductVersion));
    Item(IDC_ABOUT_BUILD).SetText(GetSupportInfo(SupportFact::BuildDate));
    const win::ListControl pages = List(IDC_ABOUT_PAGES);
    for (const PageRow& row : kPages) pages.Add(FormatMessageString(row.title), static_cast<LPARAM>(row.page));
    headerFlag_ = HasColumnHeaders(kPages[remembered.page].page);
    page_.reset();
    refreshRequested_ = false;
    Item(IDC_ABOUT_DETAILS).SetChecked(remembered.details);
    Fill(remembered.page);
    ShowLogo();
    win::CentreWindowOver(Hwnd(), ScreenWindow());
    ShowWindow(Hwnd(), SW_SHOW);
    UpdateWindow(Hwnd());
    SetForegroundWindow(Hwnd());
  }

  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    ztctrl::PreProcessDialogMessage(Hwnd(), message, wParam, lParam, ztctrl::DialogKind::Window);  // answer unused
    switch (message) {
      case WM_PAINT:
        PaintFrames();
        return 0;
      case WM_TIMER:
        if (wParam != kRefreshTimer) break;
        if (!timerRunning_)
          KillTimer(Hwnd(), kRefreshTimer);
        else if (refreshEnabled)
          SendMessageA(Hwnd(), WM_COMMAND, IDM_ABOUT_REFRESH, 0);
        return 0;
      case WM_LBUTTONDBLCLK:
        if (!InsideLogo(lParam)) break;
        if (const auto file = FindLogoBitmap())
          ShowSplashWindow(*file, GetModuleHandleA(nullptr), nullptr, kLogoSplashMillis, kLogoSplashShortestMillis);
        return 0;
      case WM_QUERYNEWPALETTE:
      case WM_PALETTECHANGED:
        if (logo_) return SendMessageA(logo_, message, wParam, lParam);
        break;
      case WM_QUERYDRAGICON:
        return reinterpret_cast<LRESULT>(icon_);
      case WM_DESTROY:
        DestroyPictureWindow(std::exchange(logo_, nullptr));
        if (page_) remembered.page = *page_;
        remembered.details = Item(IDC_ABOUT_DETAILS).Checked();
        StopTimer();
        modules_ = {};  // collected again when the box opens again
        break;
    }
    return std::nullopt;
  }

  // The item's place in the dialog's client coordinates.
  RECT Place(int id) const {
    RECT place = win::WindowRect(GetDlgItem(Hwnd(), id));
    MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&place), 2);
    return place;
  }

  // A sunken and a raised edge around the logo, a sunken border around the frame and, over the columns, a raised
  // border around their headers.
  void PaintFrames() {
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(Hwnd(), &paint);
    RECT logo = Place(IDC_ABOUT_LOGO);
    logo.left -= kLogoInnerEdgeBefore;
    logo.top -= kLogoInnerEdgeBefore;
    logo.right += kLogoInnerEdgeAfter;
    logo.bottom += kLogoInnerEdgeAfter;
    DrawEdge(dc, &logo, EDGE_SUNKEN, BF_RECT);
    InflateRect(&logo, kLogoOuterEdge, kLogoOuterEdge);
    DrawEdge(dc, &logo, EDGE_RAISED, BF_RECT);
    RECT frame = Place(IDC_ABOUT_FRAME);
    DrawEdge(dc, &frame, BDR_SUNKENOUTER, BF_RECT);
    if (headerFlag_) {
      RECT headers = Place(IDC_ABOUT_HEADER_FRAME);
      DrawEdge(dc, &headers, BDR_RAISEDINNER, BF_RECT);
    }
    EndPaint(Hwnd(), &paint);
  }

  // The build date and the list in a lighter face of the title's font.
  void UseLightFont() {
    LOGFONTA face{};
    const auto titleFont = reinterpret_cast<HFONT>(Item(IDC_ABOUT_TITLE).Send(WM_GETFONT));
    if (!GetObjectA(titleFont ? static_cast<HGDIOBJ>(titleFont) : GetStockObject(SYSTEM_FONT), sizeof face, &face))
      return;
    face.lfWeight = FW_LIGHT;
    lightFont_ = win::Font{CreateFontIndirectA(&face)};
    if (!lightFont_) return;
    for (const int id : {IDC_ABOUT_BUILD, IDC_ABOUT_LIST, IDC_ABOUT_FIRST_HEADER, IDC_ABOUT_FIRST_HEADER + 1,
                         IDC_ABOUT_FIRST_HEADER + 2, IDC_ABOUT_FIRST_HEADER + 3})
      Item(id).Send(WM_SETFONT, reinterpret_cast<WPARAM>(lightFont_.Get()), FALSE);
  }

  // Where the display is large and colourful enough for it, over the logo item, in as many colours as it has.
  void ShowLogo() {
    const HWND frame = GetDlgItem(Hwnd(), IDC_ABOUT_LOGO);
    if (const auto depth = LogoDepth(); depth && frame) {
      RECT place{};
      GetClientRect(frame, &place);
      MapWindowPoints(frame, Hwnd(), reinterpret_cast<POINT*>(&place), 2);
      const int picture = *depth < kLeastLogoColourBits ? IDB_ABOUT_LOGO_16 : IDB_ABOUT_LOGO;
      logo_ = CreatePictureWindow(nullptr, picture, GetModuleHandleA(nullptr), Hwnd(), &place);
      return;
    }
    ShowWindow(frame, SW_HIDE);
    ShowWindow(GetDlgItem(Hwnd(), IDC_ABOUT_SPARE), SW_HIDE);
  }

  bool InsideLogo(LPARAM point) const {
    const RECT frame = Place(IDC_ABOUT_LOGO);
    return logo_ && PtInRect(&frame, POINT{static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))});
  }

  static bool HasColumnHeaders(AboutPage page) {
    return page == AboutPage::Modules || page == AboutPage::Components || page == AboutPage::Counters;
  }

  AboutPage CurrentPage() const { return kPages[page_.value_or(0)].page; }

  void OnCommand(int id, int code) override {
    switch (id) {
      case IDC_ABOUT_PAGES:
        if (code == CBN_SELCHANGE) {
          refreshRequested_ = false;
          Fill(static_cast<size_t>(std::max(0, List(IDC_ABOUT_PAGES).Selection())));
        }
        break;
      case IDC_ABOUT_LIST:
        // The details are listed, and shown, while the box asks for them.
        if (code == LBN_DBLCLK && Item(IDC_ABOUT_DETAILS).Checked()) ShowDetail();
        break;
      case IDC_ABOUT_DETAILS:
        if (page_) Fill(*page_);
        break;
      case IDC_ABOUT_COPY:
        Copy();
        break;
      case IDC_HELP_BUTTON:
        ShowHelp(Hwnd(), ztctrl::GetString(StringSetting::HelpFile), HELP_CONTEXT, kAboutHelpContext);
        break;
      case IDM_ABOUT_SOCKETS_CHANGED:
        if (page_ && CurrentPage() == AboutPage::Counters) Show(Pieces(BuildNetworkCounterLines()), true);
        break;
      case IDM_ABOUT_REFRESH:
        RefillKeepingPlace();
        break;
    }
  }

  // The page again, with the list scrolled as it was and the selected line selected while it is still in view.
  void RefillKeepingPlace() {
    if (!page_) return;
    const win::ListControl list = List(IDC_ABOUT_LIST);
    const int across = GetScrollPos(list, SB_HORZ);
    const int top = static_cast<int>(list.Send(LB_GETTOPINDEX));
    const int selected = list.Selection();
    Fill(*page_);
    if (selected >= top) list.Select(selected);
    list.Send(LB_SETTOPINDEX, top);
    list.Send(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, across));
  }

  void StopTimer() {
    if (!timerRunning_) return;
    KillTimer(Hwnd(), kRefreshTimer);
    timerRunning_ = false;
  }

  void Fill(size_t index) {
    if (page_ != index) {
      page_ = index;
      remembered.page = index;
      List(IDC_ABOUT_PAGES).Select(static_cast<int>(index));
    }
    const PageRow& row = kPages[index];
    if (row.page != AboutPage::System) StopTimer();
    PlaceList(row.page);
    tabs_ = TabStopsOf(row.tabStops);
    switch (row.page) {
      case AboutPage::Network:
        Show(Pieces(BuildNetworkReport()), true);
        break;
      case AboutPage::System: {
        // Once a second, but only when the memory has changed or the windows have.
        const bool running = timerRunning_;
        if (!running) timerRunning_ = SetTimer(Hwnd(), kRefreshTimer, kRefreshMillis, nullptr) != 0;
        if (!running || refreshRequested_ || ReadMemoryFacts() != ShownMemoryFacts()) {
          Show(Pieces(BuildSystemReport()), true);
          refreshRequested_ = false;
        }
        break;
      }
      case AboutPage::Modules:
      case AboutPage::Components:
        ShowVersionList(row.page);
        break;
      case AboutPage::Counters:
        SetColumnHeaders(TransportHeaders(), tabs_, false);
        Show(Pieces(BuildNetworkCounterLines()), true);
        break;
      case AboutPage::Texts:
      case AboutPage::MoreTexts:
        if (!refreshRequested_)
          Show(TextLines(row.page == AboutPage::Texts ? std::span<const Message>(kNoticeTexts)
                                                      : std::span<const Message>(kLicenceTexts)),
               false);
        break;
      case AboutPage::Credits:
        if (!refreshRequested_) {
          std::vector<ListLine> lines;
          for (const char* line : kCreditLines) lines.push_back({line});
          Show(lines, false);
        }
        break;
    }
  }

  static std::vector<ListLine> TextLines(std::span<const Message> texts) {
    std::vector<ListLine> lines;
    for (const Message text : texts)
      for (ListLine& piece : Pieces(FormatMessageString(text))) lines.push_back(std::move(piece));
    return lines;
  }

  // The version pages and the counters have column headers above the list, which moves down below them; the other
  // pages have the list in its place of the template.
  void PlaceList(AboutPage page) {
    for (int index = 0; index < kHeaderCount; ++index)
      ShowWindow(GetDlgItem(Hwnd(), IDC_ABOUT_FIRST_HEADER + index), SW_HIDE);
    ShowWindow(GetDlgItem(Hwnd(), IDC_ABOUT_DETAILS), SW_HIDE);
    const bool wasOn = headerFlag_;
    headerFlag_ = HasColumnHeaders(page);
    RECT list = listPlace_;
    if (headerFlag_) {
      RECT below{0, 0, 0, kListBelowHeaders};
      MapDialogRect(Hwnd(), &below);
      list.top = Place(IDC_ABOUT_HEADER_FRAME).bottom + below.bottom;
    } else if (!wasOn) {
      return;
    }
    SetWindowPos(GetDlgItem(Hwnd(), IDC_ABOUT_LIST), nullptr, list.left, list.top, win::Width(list), win::Height(list),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (wasOn != headerFlag_) InvalidateRect(Hwnd(), nullptr, TRUE);
  }

  // The headers over the columns: the first of the version pages over the names, the others over the tab stops.
  void SetColumnHeaders(const std::vector<std::string>& headers, const std::vector<int>& tabs, bool overNames) {
    const int unit = ListCharacterWidth();  // the list's tab stops count quarters of it
    std::vector<int> starts;
    for (size_t index = 0; index < headers.size(); ++index) {
      const bool name = overNames && index == 0;
      const size_t tab = overNames ? index - 1 : index;
      if (!name && tab >= tabs.size()) break;
      starts.push_back((name ? kNameHeaderIndent : tabs[tab]) * unit / 4);
    }
    const RECT frame = Place(IDC_ABOUT_HEADER_FRAME);
    for (int index = 0; index < kHeaderCount; ++index) {
      const HWND header = GetDlgItem(Hwnd(), IDC_ABOUT_FIRST_HEADER + index);
      SetWindowTextA(header, "");
      if (static_cast<size_t>(index) >= starts.size()) continue;
      const int left = listPlace_.left + starts[index];
      const int right = static_cast<size_t>(index + 1) < starts.size() ? listPlace_.left + starts[index + 1]
                                                                       : frame.right - kHeaderInset;
      SetWindowTextA(header, headers[index].c_str());
      SetWindowPos(header, nullptr, left, frame.top + kHeaderInset, right - left, win::Height(frame) - 2 * kHeaderInset,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      ShowWindow(header, SW_SHOWNA);
    }
  }

  // The average width of the list's characters, from which a list box reckons its tab stops.
  int ListCharacterWidth() const {
    const HWND list = GetDlgItem(Hwnd(), IDC_ABOUT_LIST);
    const HDC dc = GetDC(list);
    const HGDIOBJ earlier = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0)));
    constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    GetTextExtentPoint32A(dc, kAlphabet, sizeof kAlphabet - 1, &size);
    SelectObject(dc, earlier);
    ReleaseDC(list, dc);
    constexpr int kLetters = sizeof kAlphabet - 1;
    return (2 * size.cx / kLetters + 1) / 2;  // rounded to the nearest pixel
  }

  VersionList& ListOf(AboutPage page) { return page == AboutPage::Components ? remembered.components : modules_; }

  // Collected on the first visit of the page.
  VersionList& Collected(AboutPage page) {
    VersionList& list = ListOf(page);
    if (!list.collected) {
      const win::WaitCursor waiting;
      list.items = page == AboutPage::Components ? ComponentFiles() : ProcessModules();
      list.collected = true;
    }
    return list;
  }

  void ShowVersionList(AboutPage page) {
    std::vector<int> tabs = tabs_;
    if (tabs.size() > kVersionTabStops) tabs.resize(kVersionTabStops);
    tabs_ = tabs;
    std::vector<std::string> headers;
    for (const Message header : kVersionHeaders) headers.push_back(FormatMessageString(header));
    SetColumnHeaders(headers, tabs, true);
    const VersionList& list = Collected(page);
    bool details = false;
    for (const VersionItem& item : list.items) details = details || !item.detail.empty();
    if (details) Item(IDC_ABOUT_DETAILS).Show(true);
    const bool onlyDetails = Item(IDC_ABOUT_DETAILS).Checked();
    std::vector<ListLine> lines;
    for (size_t index = 0; index < list.items.size(); ++index)
      if (!onlyDetails || !list.items[index].detail.empty())
        lines.push_back({list.items[index].line, static_cast<LPARAM>(index)});
    Show(lines, true);
  }

  // The lines with the page's tab stops; where they are wider than the list, it scrolls across them.
  void Show(const std::vector<ListLine>& lines, bool fitExtent) {
    const win::ListControl list = List(IDC_ABOUT_LIST);
    list.Send(WM_SETREDRAW, FALSE);
    list.Clear();
    list.Send(LB_SETTABSTOPS, tabs_.size(), reinterpret_cast<LPARAM>(tabs_.data()));
    list.Send(LB_SETHORIZONTALEXTENT, 0);
    for (const ListLine& line : lines) list.Add(line.text, line.data);
    if (fitExtent) FitHorizontalExtent(lines);
    list.Send(WM_SETREDRAW, TRUE);
    InvalidateRect(list, nullptr, TRUE);
  }

  void FitHorizontalExtent(const std::vector<ListLine>& lines) {
    const win::ListControl list = List(IDC_ABOUT_LIST);
    int widest = 0;
    const HDC dc = GetDC(list);
    const HGDIOBJ earlier = SelectObject(dc, reinterpret_cast<HFONT>(list.Send(WM_GETFONT)));
    std::vector<int> pixelTabs;
    for (const int tab : tabs_) pixelTabs.push_back(MulDiv(tab, LOWORD(GetDialogBaseUnits()), 4));
    for (const ListLine& line : lines) {
      const DWORD extent = GetTabbedTextExtentA(dc, line.text.c_str(), static_cast<int>(line.text.size()),
                                                static_cast<int>(pixelTabs.size()), pixelTabs.data());
      widest = std::max(widest, static_cast<int>(LOWORD(extent)));
    }
    SelectObject(dc, earlier);
    ReleaseDC(list, dc);
    RECT client{};
    GetClientRect(list, &client);
    if (widest > client.right) list.Send(LB_SETHORIZONTALEXTENT, widest + kExtentMargin);
  }

  void ShowDetail() {
    if (!page_ || (CurrentPage() != AboutPage::Modules && CurrentPage() != AboutPage::Components)) return;
    const win::ListControl list = List(IDC_ABOUT_LIST);
    const int selected = list.Selection();
    if (selected < 0) return;
    const auto& items = ListOf(CurrentPage()).items;
    const auto number = static_cast<size_t>(list.ItemData(selected));
    if (number < items.size() && !items[number].detail.empty())
      ReportNoticeMessage(Hwnd(), Message::Literal, "%s", items[number].detail);
  }

  // The page's title, then its lines, to the output dialog: each ended by LF for a file or the printer, and by
  // CR LF for the clipboard.
  void Copy() const {
    const win::ListControl list = List(IDC_ABOUT_LIST);
    std::vector<std::string> lines{List(IDC_ABOUT_PAGES).ItemText(List(IDC_ABOUT_PAGES).Selection())};
    if (headerFlag_) {
      std::string headers;
      for (int index = 0; index < kHeaderCount; ++index) {
        const win::Control header = Item(IDC_ABOUT_FIRST_HEADER + index);
        if (!header.Text().empty()) headers += header.Text() + '\t';
      }
      lines.push_back(headers);
    }
    for (int index = 0; index < list.Count(); ++index) lines.push_back(list.ItemText(index));
    std::string text;
    std::string clipboardText;
    for (const std::string& line : lines) {
      text += line + "\n";
      clipboardText += line + "\r\n";
    }
    OpenTextOutputDialog(std::move(text), std::move(clipboardText));
  }

  win::Font lightFont_;  // of the build date, the list and its headers
  HICON icon_ = nullptr;
  RECT listPlace_{};  // the list's place in the template, in client coordinates
  bool headerFlag_ = false;
  std::optional<size_t> page_;  // none until the first page is shown
  std::vector<int> tabs_;       // of the page shown
  bool refreshRequested_ = false;
  bool timerRunning_ = false;
  HWND logo_ = nullptr;
  VersionList modules_;
};

std::unique_ptr<AboutBox> aboutBox;

}  // namespace

void ShowAboutBox(HWND owner) {
  if (aboutBox && IsWindow(aboutBox->Hwnd())) {
    SetForegroundWindow(aboutBox->Hwnd());
    UpdateWindow(aboutBox->Hwnd());
    return;
  }
  aboutBox = std::make_unique<AboutBox>();
  if (!aboutBox->CreateModeless(owner)) aboutBox.reset();
}

void FreeAboutBoxLists() { remembered.components = {}; }

void RefreshAboutBoxList() {
  if (refreshEnabled && aboutBox && IsWindow(aboutBox->Hwnd())) aboutBox->Refresh();
}

void EnableAboutBoxRefresh(bool enabled) { refreshEnabled = enabled; }

// Posted, so that the client whose socket this is has been counted by the time the page is filled.
void NoteSocketsChanged() {
  if (const HWND about = AboutBoxWindow()) PostMessageA(about, WM_COMMAND, IDM_ABOUT_SOCKETS_CHANGED, 0);
}

HWND AboutBoxWindow() { return aboutBox && IsWindow(aboutBox->Hwnd()) ? aboutBox->Hwnd() : nullptr; }

}  // namespace xserver
