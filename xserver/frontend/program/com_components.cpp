#include "xserver/frontend/program/com_components.h"

#include <shellapi.h>

#include <vector>

#include "base/path.h"
#include "base/text.h"
#include "base/win/dialog.h"
#include "base/win/handles.h"
#include "base/win/module.h"
#include "base/win/registry.h"
#include "base/win/window.h"
#include "xserver/companions/ztctrl/com_refresh.h"
#include "xserver/companions/ztctrl/user_interface.h"
#include "xserver/core/settings/settings.h"
#include "xserver/frontend/about/help.h"
#include "xserver/frontend/platform/language_dialog.h"
#include "xserver/frontend/program/com_components_ids.h"
#include "xserver/frontend/reports/reporting.h"

namespace xserver {
namespace {

constexpr DWORD kRegistrationWaitMillis = 15000;
constexpr int kHelpContext = 1254;
constexpr int kTabStops[] = {50, 100};  // dialog units

ComComponent components[] = {
    {"ztstart.exe", "CLSID\\{0F4CB3CF-E27D-11D0-9C8B-00A0C922BA89}\\LocalServer32", false, false, false},
    {"Oleaut32.dll", "CLSID\\{B196B286-BAB4-101A-B69C-00AA00341D07}\\InProcServer32", true, true, true},
};

std::string ProgramDirectory() {
  static const std::string folder{base::TrimRight(win::ProgramFolder(), "\\")};
  return folder;
}

std::string PathOf(const ComComponent& component) {
  return component.systemFile ? component.file : base::Format("%s\\%s", ProgramDirectory().c_str(), component.file);
}

// A local server's value may quote the program.
bool SamePath(std::string_view value, const std::string& path) {
  value = base::Trim(value);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  if (base::EqualsIgnoringCase(value, path)) return true;
  char shortPath[MAX_PATH] = "";
  const DWORD length = GetShortPathNameA(path.c_str(), shortPath, sizeof shortPath);
  return length > 0 && length < sizeof shortPath && base::EqualsIgnoringCase(value, shortPath);
}

// A program registers itself and is waited for, so that the server can use it at once.
void RegisterComComponent(const ComComponent& component) {
  const std::string path = PathOf(component);
  if (component.isDll) {
    const win::Library library{LoadLibraryA(path.c_str())};
    if (const auto registerServer = win::FindExport<HRESULT WINAPI()>(library, "DllRegisterServer")) registerServer();
    return;
  }
  SHELLEXECUTEINFOA run{.cbSize = sizeof run,
                        .fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI,
                        .lpFile = path.c_str(),
                        .lpParameters = "-REGSERVER",
                        .nShow = SW_HIDE};
  if (!ShellExecuteExA(&run) || !run.hProcess) return;
  const win::Handle process{run.hProcess};
  WaitForSingleObject(process, kRegistrationWaitMillis);
}

class ComponentsDialog final : public win::Dialog {
 public:
  explicit ComponentsDialog(const std::vector<ComComponent*>& waiting)
      : Dialog(ztctrl::LanguageLibrary(), IDD_COM_COMPONENTS), waiting_(waiting) {}

 private:
  void OnInit() override {
    CenterDialogOnOwner(GetWindow(Hwnd(), GW_OWNER), Hwnd());
    Item(IDC_COM_COMPONENTS_ICON).Send(STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_QUESTION)));
    Item(IDC_COM_COMPONENTS_LIST).Send(LB_SETTABSTOPS, std::size(kTabStops), reinterpret_cast<LPARAM>(kTabStops));
    for (const ComComponent* component : waiting_) {
      const Message line = component->state == RegistrationState::Missing ? Message::ComponentNotRegistered
                                                                          : Message::ComponentRegisteredElsewhere;
      List(IDC_COM_COMPONENTS_LIST).Add(FormatMessageString(line, component->file));
    }
  }
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    const INT_PTR preset =
        ztctrl::PreProcessDialogMessage(Hwnd(), message, wParam, lParam, ztctrl::DialogKind::Question);
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) ShowWindow(Hwnd(), SW_RESTORE);
    return preset ? std::optional<LRESULT>(preset) : std::nullopt;
  }
  void OnCommand(int id, int) override {
    if (id == IDC_COM_COMPONENTS_HELP)
      ShowHelp(Hwnd(), StoredSetting(StringSetting::HelpFile), HELP_CONTEXT, kHelpContext);
  }
  const std::vector<ComComponent*>& waiting_;
};

}  // namespace

RegistrationState ComComponentRegistrationState(const ComComponent& component) {
  const win::RegistryKey key = win::RegistryKey::Open(HKEY_CLASSES_ROOT, component.key);
  const std::optional<std::string> value = key ? key.ReadText("") : std::nullopt;
  if (!value) return RegistrationState::Missing;
  if (!component.systemFile && !SamePath(*value, PathOf(component))) return RegistrationState::OtherCopy;
  return RegistrationState::Registered;
}

// A component that is not registered at all is registered without a question, so that a first start asks nothing;
// one that another copy of the server holds is taken over only when the user agrees.
void CheckComComponents(HINSTANCE instance) {
  std::vector<ComComponent*> waiting;
  for (ComComponent& component : components) {
    component.state = ComComponentRegistrationState(component);
    if (component.state == RegistrationState::Registered) continue;
    if (component.withoutAsking || component.state == RegistrationState::Missing) {
      RegisterComComponent(component);
    } else {
      waiting.push_back(&component);
    }
  }
  if (waiting.empty()) return;
  ComponentsDialog dialog{waiting};
  if (RunLanguageDialog(dialog, nullptr) != IDOK) return;
  for (const ComComponent* component : waiting) RegisterComComponent(*component);
  ztctrl::ForgetUnusedComServers();
  ztctrl::RefreshRegistryObject(instance);
}

void RegisterAllComComponents() {
  for (const ComComponent& component : components)
    if (!component.systemFile) RegisterComComponent(component);
}

}  // namespace xserver
