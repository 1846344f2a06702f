#include "xserver/frontend/about/about_box.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/path.h"
#include "base/text.h"
#include "base/win/dialog.h"
#include "base/win/files.h"
#include "base/win/handles.h"
#include "base/win/module.h"
#include "base/win/window.h"
#include "xserver/companions/ztctrl/settings_store.h"
#include "xserver/companions/ztctrl/user_interface.h"
#include "xserver/core/report/report.h"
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
constexpr int kLogoInset = 2;  // inside the frame's sunken edge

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
    {AboutPage::System, Message::AboutSystemPage, Message::AboutReportTabs},
    {AboutPage::Modules, Message::AboutModulesPage, Message::AboutVersionTabs},
    {AboutPage::Components, Message::AboutComponentsPage, Message::AboutVersionTabs},
    {AboutPage::Counters, Message::AboutCountersPage, Message::AboutCounterTabs},
    {AboutPage::Texts, Message::AboutNoticesPage, Message::AboutTextTabs},
    {AboutPage::MoreTexts, Message::AboutLicencePage, Message::AboutTextTabs},
    {AboutPage::Credits, Message::AboutCreditsPage, std::nullopt},
};

constexpr Message kNoticeTexts[] = {Message::AboutNotice1, Message::AboutNotice2};
constexpr Message kLicenceTexts[] = {Message::AboutLicence1, Message::AboutLicence2};
constexpr Message kCreditTexts[] = {Message::AboutCredits};

// The programs that ship beside the server.
constexpr const char* kComponentFiles[] = {
    "ZT.exe", "ztstart.exe", "ztprf.exe", "lumwm.exe", "ztrestart.exe", "ZTCTRL.DLL", "ZtStartCfgDlg.dll", "ztres.dll",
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

std::vector<std::string> Pieces(const std::string& text) {
  std::vector<std::string> pieces;
  for (const std::string_view piece : base::Split(text, '|')) {
    if (piece.empty()) break;
    pieces.emplace_back(piece);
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
constexpr int kNameHeaderIndent = 2;  // dialog units, as the list's own text
constexpr int kHeaderHeight = 9;
constexpr int kListBelowHeaders = 3;

std::vector<int> TabStopsOf(std::optional<Message> message) {
  std::vector<int> tabs;
  const std::string stops = message ? FormatMessageString(*message) : "";
  for (const std::string_view stop : base::Split(stops, ','))
    if (const auto number = base::ParseNumber(base::Trim(stop)); number && tabs.size() < kMostTabStops)
      tabs.push_back(*number);
  return tabs;
}

std::optional<VersionItem> VersionLine(const std::string& path, int64_t size) {
  const auto info = ReadFileVersion(path);
  if (!info) return std::nullopt;
  std::string name{base::FileNameOf(path)};
  name = base::ToUpper(name.substr(0, name.find('.')));
  VersionItem item{base::Format("%s\t%s\t%lld\t%s", name.c_str(), FormatFileVersion(info->fixed).c_str(),
                                static_cast<long long>(size), base::ToLower(path).c_str())};
  if (info->fixed.dwFileFlags & VS_FF_SPECIALBUILD) item.detail = info->specialBuild;
  return item;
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
      if (auto item = VersionLine(module->path, module->size)) items.push_back(std::move(*item));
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
    if (auto item = VersionLine(path, FileSizeOf(path))) items.push_back(std::move(*item));
  }
  return items;
}

struct Remembered {
  size_t page = 0;
  bool details = false;
  std::vector<VersionItem> components;
};

Remembered remembered;
bool refreshEnabled = false;  // while the screen window exists

class AboutBox final : public win::Dialog {
 public:
  AboutBox() : Dialog(ztctrl::LanguageLibrary(), IDD_ABOUT_BOX) {}

  void Refresh() {
    refreshRequested_ = true;
    Fill(page_);
  }

 private:
  void OnInit() override {
    const HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_X_WINDOW));
    SendMessageA(Hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(Hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    listPlace_ = win::WindowRect(GetDlgItem(Hwnd(), IDC_ABOUT_LIST));
    MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&listPlace_), 2);
    UseLightFont();
    Item(IDC_ABOUT_TITLE).SetText(GetSupportInfo(SupportFact::ProductTitle));
    Item(IDC_ABOUT_VERSION).SetText(GetSupportInfo(SupportFact::ProductVersion));
    Item(IDC_ABOUT_BUILD).SetText(GetSupportInfo(SupportFact::BuildDate));
    const win::ListControl pages = List(IDC_ABOUT_PAGES);
    for (const PageRow& row : kPages) pages.Add(FormatMessageString(row.title), static_cast<LPARAM>(row.page));
    Item(IDC_ABOUT_DETAILS).SetChecked(remembered.details);
    Fill(remembered.page);
    ShowLogo();
    win::CentreWindow(Hwnd());
    ShowWindow(Hwnd(), SW_SHOW);
    SetForegroundWindow(Hwnd());
  }

  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    ztctrl::PreProcessDialogMessage(Hwnd(), message, wParam, lParam, ztctrl::DialogKind::Window);  // answer unused
    if (message == WM_TIMER && wParam == kRefreshTimer) {
      if (refreshEnabled) Refresh();
      return 0;
    }
    if (message == WM_LBUTTONDBLCLK && InsideLogo(lParam)) {
      if (const auto file = FindLogoBitmap())
        ShowSplashWindow(*file, GetModuleHandleA(nullptr), nullptr, kLogoSplashMillis, kLogoSplashShortestMillis);
      return 0;
    }
    if ((message == WM_QUERYNEWPALETTE || message == WM_PALETTECHANGED) && logo_)
      return SendMessageA(logo_, message, wParam, lParam);
    if (message == WM_DESTROY) {
      DestroyPictureWindow(std::exchange(logo_, nullptr));
      KillTimer(Hwnd(), kRefreshTimer);
      remembered.page = page_;
      remembered.details = Item(IDC_ABOUT_DETAILS).Checked();
    }
    return std::nullopt;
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

  // Where the display is large and colourful enough for it, inside the frame of the template.
  void ShowLogo() {
    const HWND frame = GetDlgItem(Hwnd(), IDC_ABOUT_LOGO);
    const std::optional<std::string> file = FindLogoBitmap();
    if (frame && file) {
      RECT place = LogoFrame();
      InflateRect(&place, -kLogoInset, -kLogoInset);
      logo_ = CreatePictureWindow(file->c_str(), 0, GetModuleHandleA(nullptr), Hwnd(), &place);
    }
    if (!logo_) ShowWindow(frame, SW_HIDE);
  }

  // In the dialog's client coordinates.
  RECT LogoFrame() const {
    RECT frame = win::WindowRect(GetDlgItem(Hwnd(), IDC_ABOUT_LOGO));
    MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&frame), 2);
    return frame;
  }

  bool InsideLogo(LPARAM point) const {
    const RECT frame = LogoFrame();
    return logo_ && PtInRect(&frame, POINT{static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))});
  }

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
        Fill(page_);
        break;
      case IDC_ABOUT_COPY:
        Copy();
        break;
      case IDC_HELP_BUTTON:
        ShowHelp(Hwnd(), ztctrl::GetString(StringSetting::HelpFile), HELP_CONTEXT, kAboutHelpContext);
        break;
      case IDM_ABOUT_SOCKETS_CHANGED:
        if (kPages[page_].page == AboutPage::Network || kPages[page_].page == AboutPage::Counters) Fill(page_);
        break;
    }
  }

  void Fill(size_t index) {
    page_ = index;
    List(IDC_ABOUT_PAGES).Select(static_cast<int>(index));
    const PageRow& row = kPages[index];
    if (row.page == AboutPage::System)
      SetTimer(Hwnd(), kRefreshTimer, kRefreshMillis, nullptr);
    else
      KillTimer(Hwnd(), kRefreshTimer);
    const bool versions = row.page == AboutPage::Modules || row.page == AboutPage::Components;
    Item(IDC_ABOUT_DETAILS).Show(versions && HasDetails(row.page));
    const bool fixedText =
        row.page == AboutPage::Texts || row.page == AboutPage::MoreTexts || row.page == AboutPage::Credits;
    if (fixedText && refreshRequested_) return;
    const std::vector<int> tabs = TabStopsOf(row.tabStops);
    if (versions) {
      std::vector<std::string> headers;
      for (const Message header : kVersionHeaders) headers.push_back(FormatMessageString(header));
      PlaceHeaders(headers, tabs, true);
    } else {
      PlaceHeaders(row.page == AboutPage::Counters ? TransportHeaders() : std::vector<std::string>{}, tabs, false);
    }
    Show(Lines(row.page), tabs);
  }

  // Column headers above the list, which moves down below them; without headers the list has its place again. The
  // first header of the version pages stands over the names, the others over the tab stops.
  void PlaceHeaders(const std::vector<std::string>& headers, const std::vector<int>& tabs, bool overNames) {
    RECT list = listPlace_;
    const int listTop = list.top;
    if (!headers.empty()) {
      RECT below{0, 0, 0, kHeaderHeight + kListBelowHeaders};
      MapDialogRect(Hwnd(), &below);
      list.top += below.bottom;
    }
    SetWindowPos(GetDlgItem(Hwnd(), IDC_ABOUT_LIST), nullptr, list.left, list.top, win::Width(list), win::Height(list),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    const int unit = ListCharacterWidth();  // the list's tab stops count quarters of it
    std::vector<int> starts;
    for (size_t index = 0; index < headers.size(); ++index) {
      const bool name = overNames && index == 0;
      const size_t tab = overNames ? index - 1 : index;
      if (!name && tab >= tabs.size()) break;
      starts.push_back((name ? kNameHeaderIndent : tabs[tab]) * unit / 4);
    }
    RECT height{0, 0, 0, kHeaderHeight};
    MapDialogRect(Hwnd(), &height);
    for (int index = 0; index < kHeaderCount; ++index) {
      const HWND header = GetDlgItem(Hwnd(), IDC_ABOUT_FIRST_HEADER + index);
      const bool shown = static_cast<size_t>(index) < starts.size();
      if (shown) {
        const int left = listPlace_.left + starts[index];
        const int right =
            static_cast<size_t>(index + 1) < starts.size() ? listPlace_.left + starts[index + 1] : listPlace_.right;
        SetWindowTextA(header, headers[index].c_str());
        SetWindowPos(header, nullptr, left, listTop, right - left, height.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
      }
      ShowWindow(header, shown ? SW_SHOWNA : SW_HIDE);
    }
    headersShown_ = !starts.empty();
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

  std::vector<VersionItem>& Items(AboutPage page) {
    if (page == AboutPage::Components) {
      if (remembered.components.empty()) remembered.components = ComponentFiles();
      return remembered.components;
    }
    if (modules_.empty()) modules_ = ProcessModules();
    return modules_;
  }

  bool HasDetails(AboutPage page) {
    for (const VersionItem& item : Items(page))
      if (!item.detail.empty()) return true;
    return false;
  }

  std::vector<std::string> Lines(AboutPage page) {
    std::vector<std::string> lines;
    const auto addTexts = [&](std::span<const Message> texts) {
      for (const Message text : texts)
        for (std::string& piece : Pieces(FormatMessageString(text))) lines.push_back(std::move(piece));
    };
    switch (page) {
      case AboutPage::Network:
        return Pieces(BuildNetworkReport());
      case AboutPage::Counters:
        return Pieces(BuildNetworkCounterLines());
      case AboutPage::System:
        return Pieces(BuildSystemReport());
      case AboutPage::Modules:
      case AboutPage::Components: {
        const bool onlyDetails = Item(IDC_ABOUT_DETAILS).Checked();
        for (const VersionItem& item : Items(page))
          if (!onlyDetails || !item.detail.empty()) lines.push_back(item.line);
        return lines;
      }
      case AboutPage::Texts:
        addTexts(kNoticeTexts);
        break;
      case AboutPage::MoreTexts:
        addTexts(kLicenceTexts);
        break;
      case AboutPage::Credits:
        addTexts(kCreditTexts);
        break;
    }
    return lines;
  }

  void Show(const std::vector<std::string>& lines, std::vector<int> tabs) {
    const win::ListControl list = List(IDC_ABOUT_LIST);
    const int top = static_cast<int>(list.Send(LB_GETTOPINDEX));
    const int selected = list.Selection();
    list.Send(WM_SETREDRAW, FALSE);
    list.Clear();
    list.Send(LB_SETTABSTOPS, tabs.size(), reinterpret_cast<LPARAM>(tabs.data()));
    int widest = 0;
    const HDC dc = GetDC(list);
    const HGDIOBJ earlier = SelectObject(dc, reinterpret_cast<HFONT>(list.Send(WM_GETFONT)));
    std::vector<int> pixelTabs;
    for (const int tab : tabs) pixelTabs.push_back(MulDiv(tab, LOWORD(GetDialogBaseUnits()), 4));
    for (size_t index = 0; index < lines.size(); ++index) {
      list.Add(lines[index], static_cast<LPARAM>(index));
      const DWORD extent = GetTabbedTextExtentA(dc, lines[index].c_str(), static_cast<int>(lines[index].size()),
                                                static_cast<int>(pixelTabs.size()), pixelTabs.data());
      widest = std::max(widest, static_cast<int>(LOWORD(extent)));
    }
    SelectObject(dc, earlier);
    ReleaseDC(list, dc);
    list.Send(LB_SETHORIZONTALEXTENT, widest + kExtentMargin);
    if (refreshRequested_) {
      if (selected >= top) list.Select(selected);
      list.Send(LB_SETTOPINDEX, top);
    }
    list.Send(WM_SETREDRAW, TRUE);
    InvalidateRect(list, nullptr, TRUE);
    refreshRequested_ = false;
  }

  void ShowDetail() {
    const PageRow& row = kPages[page_];
    if (row.page != AboutPage::Modules && row.page != AboutPage::Components) return;
    const std::string text = List(IDC_ABOUT_LIST).ItemText(List(IDC_ABOUT_LIST).Selection());
    for (const VersionItem& item : Items(row.page))
      if (item.line == text && !item.detail.empty()) ReportNoticeMessage(Hwnd(), Message::Literal, "%s", item.detail);
  }

  // The page's title, then its lines, to the output dialog: each ended by LF for a file or the printer, and by
  // CR LF for the clipboard.
  void Copy() const {
    const win::ListControl list = List(IDC_ABOUT_LIST);
    std::vector<std::string> lines{List(IDC_ABOUT_PAGES).ItemText(List(IDC_ABOUT_PAGES).Selection())};
    if (headersShown_) {
      std::string headers;
      for (int index = 0; index < kHeaderCount; ++index) {
        const win::Control header = Item(IDC_ABOUT_FIRST_HEADER + index);
        if (IsWindowVisible(header) && !header.Text().empty()) headers += header.Text() + '\t';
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
  RECT listPlace_{};     // the list's place in the template, in client coordinates
  bool headersShown_ = false;
  size_t page_ = 0;
  bool refreshRequested_ = false;
  HWND logo_ = nullptr;
  std::vector<VersionItem> modules_;
};

std::unique_ptr<AboutBox> aboutBox;

}  // namespace

void ShowAboutBox(HWND owner) {
  if (aboutBox && IsWindow(aboutBox->Hwnd())) {
    SetForegroundWindow(aboutBox->Hwnd());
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
