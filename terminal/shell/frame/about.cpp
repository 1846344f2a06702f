#include "terminal/shell/frame/about.h"

#include "base/path.h"
#include "base/text.h"
#include "base/win/clipboard.h"
#include "base/win/files.h"
#include "base/win/module.h"
#include "terminal/common/automation_hooks.h"
#include "terminal/common/script_hooks.h"
#include "terminal/common/settings/settings.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/engine/window/font_files.h"
#include "terminal/engine/window/fonts.h"
#include "terminal/input/model/command_table.h"
#include "terminal/resources/frame_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"
#include "terminal/services/module_files.h"
#include "terminal/services/product_folders.h"
#include "terminal/shell/frame/title.h"

namespace terminal {
namespace {

constexpr const char* kModulePatterns[] = {"KESTA*.exe", "KESTA*.NLR", "*k6x.dll", "NB230EX.dll", "vlocate.dll"};

constexpr const char* kSystemModules[] = {"USER32.DLL", "COMCTL32.DLL", "COMDLG32.DLL", "WSOCK32.DLL"};

// A module without a version text is shown by the numbers of its fixed version information.
std::string VersionOf(const std::string& path) {
  std::string text = win::FileVersionText(path, "FileVersion");
  if (!text.empty()) return text;
  std::uint32_t low = 0;
  const std::uint32_t high = Scripts().GetFileVersionNumber(path, low);
  if (high == 0 && low == 0) return text;
  return base::Format("%u.%u.%u.%u", HIWORD(high), LOWORD(high), HIWORD(low), LOWORD(low));
}

std::string VersionLine(const std::string& name, const std::string& path) {
  return base::Format("  %s  %s\r\n", name.c_str(), VersionOf(path).c_str());
}

std::string ModuleVersions() {
  std::string lines;
  for (const char* pattern : kModulePatterns) {
    for (const WIN32_FIND_DATAA& file : win::FindFiles(base::JoinPath(win::ProgramFolder(), pattern))) {
      lines += VersionLine(file.cFileName, base::JoinPath(win::ProgramFolder(), file.cFileName));
    }
  }
  for (const char* name : kSystemModules) {
    ModuleFileStatus status;
    if (const auto file = LocateModuleFile(name, &status))
      lines += VersionLine(file->inPlace ? name : file->path, file->path);
  }
  std::string typeLibrary;
  unsigned version = 0;
  bool inUse = false;
  if (Automation().RegisteredTypeLib(typeLibrary, version, inUse))
    lines += base::Format("  %s  %u.%u\r\n", typeLibrary.c_str(), version >> 16, version & 0xFFFF);
  const std::string face = GetSettingString(SettingId::FontName);
  return lines + base::Format("  %s  %s\r\n", InstalledFaceFor(face).c_str(), GetFontVersion(face).c_str());
}

std::string RestrictionsLine() {
  const Restrictions restrictions = CountChangedSettings();
  if (restrictions == Restrictions::None) return {};
  return LoadLangString(restrictions == Restrictions::BySite ? IDS_RESTRICTED_BY_SITE : IDS_RESTRICTED_BY_USER);
}

std::string WindowsVersion() {
  OSVERSIONINFOA version{.dwOSVersionInfoSize = sizeof version};
  GetVersionExA(&version);
  return base::Format("%lu.%lu.%lu %s", version.dwMajorVersion, version.dwMinorVersion, version.dwBuildNumber,
                      version.szCSDVersion);
}

bool CopyToClipboard() { return win::SetClipboardText(MainWindow(), SupportReport()); }

class AboutDialog : public HelpedDialog {
 public:
  AboutDialog() : HelpedDialog(IDD_ABOUT, 0) {}

  // Asked before it runs: the dialog copies its report and ends at once, before it is shown.
  bool copyAndClose = false;
  bool copied = false;

 private:
  void OnInit() override {
    if (copyAndClose) {
      copyAndClose = false;
      copied = CopyToClipboard();
      return End(IDOK);
    }
    Item(IDC_ABOUT_VERSION).SetText(LoadLangString(IDS_VERSION, {kProgramVersion}));
    Item(IDC_ABOUT_REPORT).SetText(SupportReport());
    // The report comes first in the tab order, but opens unselected at its top, with OK taking Enter.
    Item(IDOK).Focus();
  }

  void OnCommand(int id, int) override {
    if (id == IDC_ABOUT_COPY) CopyToClipboard();
  }
};

}  // namespace

std::unique_ptr<win::Dialog> ShowSplashWindow() {
  auto splash = std::make_unique<win::Dialog>(GetLangInstance(), IDD_SPLASH);
  if (!splash->CreateModeless(nullptr)) return nullptr;
  SetWindowPos(splash->Hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(splash->Hwnd());
  return splash;
}

std::string SupportReport() {
  return LoadLangString(IDS_SUPPORT_REPORT,
                        {LoadLangString(IDS_PROGRAM_NAME), kProgramVersion, WindowsVersion(), win::ModulePath(),
                         GetUserDirectory(), App().settingsFile, GetSettingString(SettingId::TerminalType),
                         CurrentConnection().Description(), ModuleVersions()}) +
         RestrictionsLine();
}

bool CopySupportReport() {
  AboutDialog dialog;
  dialog.copyAndClose = true;
  dialog.RunModal(MainWindow());
  return dialog.copied;
}

void ShowSupportInfo() { AboutDialog().Run(); }

}  // namespace terminal
