// The About dialog of a host session: product title and version, the owner, and on request the system information,
// the module versions and two text lists, which can be copied to the clipboard.
#include <windows.h>

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/win/clipboard.h"
#include "base/win/module.h"
#include "base/win/unicode.h"
#include "hostsession/companions/framework/misc/q7misc.h"
#include "hostsession/dialog/base/text_utils.h"
#include "hostsession/dialog/framework/dialog_object.h"
#include "hostsession/dialog/q7dialog.h"
#include "hostsession/dialog/standard/ctl3d.h"
#include "hostsession/dialog/standard/module_listing.h"
#include "hostsession/dialog/standard/standard_dialogs.h"

namespace q7dlg {

namespace {

enum Control : int {
  kSelector = 33,
  kFirstList = 98,
  kSecondList = 99,
  kBitmap = 104,
  kDetails = Q7_ID_CHECK_FIRST,
  kCopy = Q7_ID_BUTTON_FIRST,
  kTitle = 460,
  kVersion = 461,
  kOwner = 463,
  kSecondText = 464,
  kHeader = 551,
  // Texts of a template that has them take the small font too.
  kSmallTextA = 420,
  kSmallTextB = 421,
};
enum Selection : int { kSystem = 61, kProgramModules = 62, kSystemModules = 63, kTextsA = 64, kTextsB = 65 };
constexpr UINT kTitleBase = 58;
constexpr UINT kEditionTitles = 35;  // the titles of the other editions follow the host session's at this distance
constexpr UINT kViewerCaption = 95;
constexpr int kHostSessionVariant = 1;
constexpr int kViewerVariant = 2;
constexpr UINT kTextsAFirst = 1240;
constexpr UINT kTextsBFirst = 1260;
constexpr int kTextsAMost = 20;
constexpr int kTextsBMost = 25;
// Tab stops of the first list, in dialog units.
constexpr INT kSystemTab = 90;
constexpr INT kTextsATab = 30;
constexpr INT kTextsBTab = 20;
constexpr UINT kHeaderText = 75;
constexpr int kHeaderIndent = 4;
constexpr int kColumnGap = 14;  // pixels between the widest entry of a column and the next column
constexpr UINT kProcessorText = 66;
constexpr UINT kMemoryText = 67;
constexpr UINT kWindowsText = 72;
constexpr UINT kScreenText = 73;
constexpr UINT kDisplayText = 74;
constexpr UINT kSpecialBuildCaption = 80;
// The system line by the platform kind of the support library: 0, 1 and any other.
constexpr UINT kSystemTextWin32s = 92;
constexpr UINT kSystemText95 = 81;
constexpr UINT kSystemTextNt = 82;
constexpr UINT kBitmap16 = 301;
constexpr UINT kBitmap256 = 300;

// The help of each control; the picture has none.
constexpr DWORD kAboutTable[] = {kBitmap,  DWORD(-1), kSelector, 1230, kFirstList, 1231, kSecondList, 1231,
                                 kDetails, 1232,      kCopy,     1233, Q7_ID_OK,   1234, 0,           0};

class AboutDialog : public DialogObject {
 public:
  using DialogObject::DialogObject;

 protected:
  void OnInitDialog(HWND window) override {
    DialogObject::OnInitDialog(window);
    const bool look = q7::MiscIsNewLook() != FALSE;
    ShowItem(look ? 1000 : 1001, false);
    ShowItem(look ? 1010 : 1011, false);
    for (int id : {kOwner, kSmallTextA, kSmallTextB}) UseSmallFont(id);
    const HDC dc = GetDC(window);
    const int bits = std::min(GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL), 24);
    ReleaseDC(window, dc);
    vcSetStyle(GetDlgItem(window, kBitmap), 0x8);
    bmCreateBitmap(GetDlgItem(window, kBitmap), resources_, (1 << bits) < 17 ? kBitmap16 : kBitmap256);
    const q7::SessionRecord* record = q7::GetSessionRecord(session_);
    // The editions other than the host session itself have titles of their own; one of them names its window too.
    const q7::ApplicationRecord* names = q7::GetApplicationRecord(session_);
    const int variant = names ? names->productVariant : kHostSessionVariant;
    const UINT edition = variant == kHostSessionVariant ? 0 : kEditionTitles;
    const UINT platform = q7::MiscPlatformKind() == UINT(q7::PlatformKind::WindowsNt) ? 0 : 1;
    SetItemText(kTitle, Text(kTitleBase + edition + platform).c_str());
    if (variant == kViewerVariant) SetWindowTextA(window, Text(kViewerCaption).c_str());
    char format[128] = "";
    GetDlgItemTextA(window, kVersion, format, sizeof format);
    char version[160] = "";
    wsprintfA(version, format, record ? record->productVersion : "");
    SetItemText(kVersion, version);
    SetItemText(kSecondText, record ? record->productName : "");
    SetItemText(kOwner, record ? record->owner : "");
    const HWND selector = GetDlgItem(window, kSelector);
    for (int id : {int(kSystem), int(kProgramModules), int(kSystemModules), int(kTextsA), int(kTextsB)}) {
      const LRESULT row = SendMessageA(selector, CB_ADDSTRING, 0, LPARAM(Text(UINT(id)).c_str()));
      SendMessageA(selector, CB_SETITEMDATA, WPARAM(row), id);
    }
    SendMessageA(selector, CB_SETCURSEL, 0, 0);
    ShowSelection();
  }

  INT_PTR OnSlot(int slot, INT_PTR a, INT_PTR b, INT_PTR c) override {
    if (slot == kOnComboSelect + (kSelector - Q7_ID_COMBO_FIRST)) ShowSelection();
    if (slot == kOnButton + (kCopy - Q7_ID_BUTTON_FIRST)) Copy();
    if (slot == kOnCheck) ShowSelection();
    return DialogObject::OnSlot(slot, a, b, c);
  }

  void OnCommand(int id) override {
    if (id == kCopy) Copy();
  }

  // The selector is no well-known combo box, so its changes come as notifications of another control.
  INT_PTR OnOtherControl(int id, int code, HWND) override {
    if (id == kSelector && code == CBN_SELCHANGE) ShowSelection();
    if (id == kSecondList && code == LBN_DBLCLK) ShowSpecialBuild();
    return 0;
  }

  // With the details box checked, the list holds only modules of a special build; choosing one shows its text.
  void ShowSpecialBuild() {
    const HWND details = GetDlgItem(window_, kDetails);
    if (!details || !IsWindowVisible(details) || IsDlgButtonChecked(window_, kDetails) != BST_CHECKED) return;
    const LRESULT row = SendDlgItemMessageA(window_, kSecondList, LB_GETCURSEL, 0, 0);
    if (row < 0 || size_t(row) >= specialBuilds_.size()) return;
    MessageBoxA(window_, specialBuilds_[size_t(row)].c_str(), Text(kSpecialBuildCaption).c_str(),
                MB_OK | MB_ICONINFORMATION);
  }

  LRESULT OnActivate(WPARAM) override { return 1; }
  const DWORD* GetHelpTable() override { return kAboutTable; }

 private:
  std::string Text(UINT id) const { return win::LoadText(resources_, id); }

  // The pixels of a tab stop's unit: a quarter of the average width of the letters in the list's font, as the list
  // box counts its stops; the header follows the list.
  static double TabUnit(HWND list) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const HDC dc = GetDC(list);
    const HGDIOBJ before = SelectObject(dc, HGDIOBJ(SendMessageA(list, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32A(dc, kLetters, int(std::size(kLetters) - 1), &size);
    SelectObject(dc, before);
    ReleaseDC(list, dc);
    // Whole pixels, as the list box itself rounds its character width.
    const int average = (int(size.cx) / 26 + 1) / 2;
    return average / 4.0;
  }

  // Each column starts where the widest entry before it ends, and never before its own stop.
  void WidenModuleColumns(HWND list) {
    moduleTabs_ = {44, 92, 124, 156};
    const double unit = TabUnit(list);
    const HDC dc = GetDC(list);
    const HGDIOBJ before = SelectObject(dc, HGDIOBJ(SendMessageA(list, WM_GETFONT, 0, 0)));
    std::vector<std::string> rows = lines_;
    rows.push_back(Text(kHeaderText));
    for (size_t column = 0; column <= moduleTabs_.size(); ++column) {
      int widest = 0;
      for (const std::string& row : rows) {
        size_t start = 0;
        for (size_t skip = 0; skip < column && start != std::string::npos; ++skip) {
          start = row.find('\t', start);
          if (start != std::string::npos) ++start;
        }
        if (start == std::string::npos) continue;
        const std::string cell = row.substr(start, row.find('\t', start) - start);
        SIZE size{};
        GetTextExtentPoint32A(dc, cell.c_str(), int(cell.size()), &size);
        widest = std::max<int>(widest, size.cx);
      }
      // Past the last stop only the list's width grows, so that the path can be scrolled to.
      if (column == moduleTabs_.size()) {
        const int extent = int(moduleTabs_.back() * unit) + widest + kColumnGap;
        SendMessageA(list, LB_SETHORIZONTALEXTENT, WPARAM(extent), 0);
        break;
      }
      const INT previous = column ? moduleTabs_[column - 1] : 0;
      const INT needed = previous + INT((widest + kColumnGap) / unit + 0.5);
      const INT shift = std::max<INT>(0, needed - moduleTabs_[column]);
      for (size_t later = column; later < moduleTabs_.size(); ++later) moduleTabs_[later] += shift;
    }
    SelectObject(dc, before);
    ReleaseDC(list, dc);
  }

  void InvalidateHeader() {
    RECT place;
    if (!HeaderPlace(place)) return;
    InvalidateRect(window_, &place, TRUE);
  }

  bool HeaderPlace(RECT& place) const {
    const HWND header = GetDlgItem(window_, kHeader);
    if (!header) return false;
    GetWindowRect(header, &place);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&place), 2);
    return true;
  }

  LRESULT OnPaint(const PAINTSTRUCT& paint) override {
    const LRESULT result = DialogObject::OnPaint(paint);
    RECT place;
    if (!headerShown_ || !HeaderPlace(place)) return result;
    const HWND list = GetDlgItem(window_, kSecondList);
    const HDC dc = paint.hdc;
    const HGDIOBJ before = SelectObject(dc, HGDIOBJ(SendMessageA(list, WM_GETFONT, 0, 0)));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    const double unit = TabUnit(list);
    INT stops[4];
    for (size_t i = 0; i < moduleTabs_.size(); ++i) stops[i] = INT(moduleTabs_[i] * unit + 0.5);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(q7::MiscIsNewLook() || Ctl3dLoaded() ? COLOR_BTNTEXT : COLOR_WINDOWTEXT));
    const std::string header = Text(kHeaderText);
    const int x = place.left + kHeaderIndent;
    TabbedTextOutA(dc, x, place.top + metrics.tmHeight / 4, header.c_str(), int(header.size()), 4, stops, x);
    SelectObject(dc, before);
    return result;
  }

  int Current() const {
    const LRESULT row = SendDlgItemMessageA(window_, kSelector, CB_GETCURSEL, 0, 0);
    return int(SendDlgItemMessageA(window_, kSelector, CB_GETITEMDATA, WPARAM(row), 0));
  }

  void ShowSelection() {
    const int selection = Current();
    const bool modules = selection == kProgramModules || selection == kSystemModules;
    const HWND list = GetDlgItem(window_, modules ? kSecondList : kFirstList);
    ShowItem(kFirstList, !modules);
    ShowItem(kSecondList, modules);
    // The header's control only marks its place; the dialog draws the header there.
    ShowItem(kHeader, false);
    headerShown_ = modules;
    InvalidateHeader();
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    lines_.clear();
    specialBuilds_.clear();
    if (selection == kSystem) {
      SystemInformation();
    } else if (modules) {
      std::vector<ModuleLine> found;
      const bool special = ListModuleVersions(selection == kSystemModules ? 1 : 0, found, UINT_PTR(session_));
      ShowItem(kDetails, special);
      const bool details = special && IsDlgButtonChecked(window_, kDetails) == BST_CHECKED;
      for (const ModuleLine& line : found) {
        if (details && line.specialBuild.empty()) continue;
        lines_.push_back(line.line);
        specialBuilds_.push_back(line.specialBuild);
      }
    } else {
      const UINT first = selection == kTextsA ? kTextsAFirst : kTextsBFirst;
      const int most = selection == kTextsA ? kTextsAMost : kTextsBMost;
      for (int i = 0; i < most; ++i) {
        const std::string text = Text(first + UINT(i));
        if (text.empty()) break;
        lines_.push_back(text);
      }
    }
    if (modules) WidenModuleColumns(list);
    const INT lineTab = selection == kSystem ? kSystemTab : selection == kTextsA ? kTextsATab : kTextsBTab;
    SendMessageA(list, LB_SETTABSTOPS, modules ? INT(moduleTabs_.size()) : 1,
                 LPARAM(modules ? moduleTabs_.data() : &lineTab));
    // The first list is drawn once, when it is full.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    for (const std::string& line : lines_) {
      // A space before each tab keeps the last letter of a cell clear of the background of the next one, which
      // the list paints from where it measured the cell to end.
      std::string shown;
      for (const char c : line) shown += c == '\t' ? std::string{" \t"} : std::string(1, c);
      SendMessageA(list, LB_ADDSTRING, 0, LPARAM(shown.c_str()));
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
  }

  // The processor as the system names its type; the later Pentium models by their level. A type the list does not
  // name, a 64-bit one among them, is unknown.
  static const char* ProcessorName() {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    switch (system.dwProcessorType) {
      case PROCESSOR_INTEL_386:
        return "80386";
      case PROCESSOR_INTEL_486:
        return "80486";
      case PROCESSOR_INTEL_PENTIUM:
        return q7::MiscProcessorLevel() > 1 ? "Pentium Pro" : "Pentium";
      case PROCESSOR_MIPS_R4000:
        return "MIPS R4000";
      case PROCESSOR_ALPHA_21064:
        return "ALPHA 21064";
      default:
        return "(unknown)";
    }
  }

  // The display adapter: from the video device's service key on the first platform kind, else from system.ini.
  static std::string DisplayAdapter() {
    if (q7::MiscPlatformKind() == UINT(q7::PlatformKind::Windows95)) {
      char service[MAX_PATH] = "";
      DWORD size = sizeof service;
      if (RegGetValueA(HKEY_LOCAL_MACHINE, "Hardware\\DeviceMap\\Video", "\\Device\\Video0", RRF_RT_REG_SZ, nullptr,
                       service, &size) != ERROR_SUCCESS)
        return {};
      // The value names the key as a registry path below the machine root.
      std::string key = service;
      constexpr std::string_view kMachineRoot = "\\Registry\\Machine\\";
      if (base::StartsWithIgnoringCase(key, kMachineRoot)) key.erase(0, kMachineRoot.size());
      wchar_t wide[256] = L"";
      size = sizeof wide;
      if (RegGetValueW(HKEY_LOCAL_MACHINE, win::ToWide(key).c_str(), L"HardwareInformation.AdapterString",
                       RRF_RT_REG_BINARY | RRF_RT_REG_SZ, nullptr, wide, &size) == ERROR_SUCCESS) {
        wide[std::size(wide) - 1] = 0;
        return win::ToAnsi(wide);
      }
      char description[256] = "";
      size = sizeof description;
      if (RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), "Device Description", RRF_RT_REG_SZ, nullptr, description,
                       &size) == ERROR_SUCCESS)
        return description;
      return {};
    }
    char driver[256] = "";
    GetPrivateProfileStringA("boot.description", "display.drv", "", driver, sizeof driver, "system.ini");
    return driver;
  }

  // The free physical memory and the free room in the page file. Windows NT counts the physical memory into the
  // page file's figure already (it is the free commit); Windows 95 gives the page file alone.
  static long FreeMemoryKb(UINT platformKind) {
    MEMORYSTATUSEX memory{sizeof memory};
    if (!GlobalMemoryStatusEx(&memory)) return 0;
    const DWORDLONG bytes = platformKind == UINT(q7::PlatformKind::WindowsNt)
                                ? memory.ullAvailPageFile
                                : memory.ullAvailPageFile + memory.ullAvailPhys;
    // The text shows a long; a larger figure is shown as the largest it can hold rather than wrapped.
    return long(std::min<DWORDLONG>(bytes / 1024, DWORDLONG(LONG_MAX)));
  }

  void SystemInformation() {
    lines_.push_back(base::Format(Text(kProcessorText).c_str(), ProcessorName()));
    OSVERSIONINFOA version{sizeof version};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExA(&version);
#pragma GCC diagnostic pop
    const UINT kind = q7::MiscPlatformKind();
    const UINT systemText = kind == 0 ? kSystemTextWin32s : kind == 1 ? kSystemText95 : kSystemTextNt;
    lines_.push_back(base::Format(Text(systemText).c_str(), int(version.dwMajorVersion), int(version.dwMinorVersion),
                                  int(version.dwBuildNumber & 0xFFFF)));
    char folder[MAX_PATH] = "";
    GetWindowsDirectoryA(folder, MAX_PATH);
    lines_.push_back(base::Format(Text(kWindowsText).c_str(), base::ToLower(folder).c_str()));
    lines_.push_back(base::Format(Text(kMemoryText).c_str(), FreeMemoryKb(kind)));
    const HDC dc = GetDC(window_);
    const int bits = std::min(GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL), 24);
    ReleaseDC(window_, dc);
    const long colours = 1L << bits;
    lines_.push_back(base::Format(Text(kScreenText).c_str(), GetSystemMetrics(SM_CXSCREEN),
                                  GetSystemMetrics(SM_CYSCREEN), colours > 1023 ? colours / 1024 : colours,
                                  colours > 1023 ? "K" : ""));
    if (const std::string adapter = DisplayAdapter(); !adapter.empty())
      lines_.push_back(base::Format(Text(kDisplayText).c_str(), adapter.c_str()));
  }

  void Copy() {
    const int selection = Current();
    const bool modules = selection == kProgramModules || selection == kSystemModules;
    const int tab = modules ? 12 : selection == kSystem ? 24 : 6;
    char entry[128] = "";
    GetDlgItemTextA(window_, kSelector, entry, sizeof entry);
    std::string text = std::string{entry} + "\r\n";
    if (modules) text += ExpandTabs(Text(kHeaderText), 512, tab) + "\r\n";
    for (const std::string& line : lines_) text += ExpandTabs(line, 512, tab) + "\r\n";
    win::SetClipboardText(window_, text);
  }

  std::vector<std::string> lines_;
  std::vector<std::string> specialBuilds_;  // of the module lines, in their order
  std::array<INT, 4> moduleTabs_{44, 92, 124, 156};
  bool headerShown_ = false;
};

}  // namespace

INT_PTR RunAboutDialog(DialogClient& client, HWND owner) {
  AboutDialog dialog{client.session, owner};
  return dialog.RunModal("Q7ABOUT");
}

extern "C" int WINAPI helpAboutVantorel(SessionId session, LPARAM) {
  DialogClient* client = ClientOf(session);
  return client ? int(RunAboutDialog(*client, client->owner)) : 0;
}

}  // namespace q7dlg
