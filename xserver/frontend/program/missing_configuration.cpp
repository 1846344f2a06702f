#include "xserver/frontend/program/missing_configuration.h"

#include "base/text.h"
#include "base/win/dialog.h"
#include "base/win/window.h"
#include "xserver/companions/ztctrl/configurations_elsewhere.h"
#include "xserver/companions/ztctrl/settings_store.h"
#include "xserver/companions/ztctrl/user_interface.h"
#include "xserver/core/settings/settings.h"
#include "xserver/frontend/about/help.h"
#include "xserver/frontend/platform/language_dialog.h"
#include "xserver/frontend/program/missing_configuration_ids.h"
#include "xserver/frontend/reports/reporting.h"

namespace xserver {
namespace {

constexpr int kHelpContext = 1247;

Message PlaceName(ztctrl::ConfigurationPlace place) {
  switch (place) {
    case ztctrl::ConfigurationPlace::Computer:
      return Message::ConfigurationOfComputer;
    case ztctrl::ConfigurationPlace::OtherUser:
      return Message::ConfigurationOfOtherUser;
    case ztctrl::ConfigurationPlace::SystemAccount:
      return Message::ConfigurationOfSystemAccount;
  }
  return Message::ConfigurationOfOtherPlace;
}

class MissingConfigurationDialog final : public win::Dialog {
 public:
  explicit MissingConfigurationDialog(const ztctrl::ConfigurationElsewhere& found)
      : Dialog(ztctrl::LanguageLibrary(), IDD_MISSING_CONFIGURATION), found_(found) {}

 private:
  void OnInit() override {
    CenterDialogOnOwner(GetWindow(Hwnd(), GW_OWNER), Hwnd());
    Item(IDC_MISSING_CONFIGURATION_ICON).Send(STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_QUESTION)));
    const std::string place = FormatMessageString(PlaceName(found_.place));
    const std::string text = FormatMessageString(Message::AskTakeOverConfiguration, place, found_.location);
    Item(IDC_MISSING_CONFIGURATION_TEXT).SetText(text);
  }
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    const INT_PTR preset =
        ztctrl::PreProcessDialogMessage(Hwnd(), message, wParam, lParam, ztctrl::DialogKind::Question);
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) ShowWindow(Hwnd(), SW_RESTORE);
    return preset ? std::optional<LRESULT>(preset) : std::nullopt;
  }
  void OnCommand(int id, int) override {
    if (id == IDC_MISSING_CONFIGURATION_HELP)
      ShowHelp(Hwnd(), StoredSetting(StringSetting::SharedHelpFile), HELP_CONTEXT, kHelpContext);
  }

  const ztctrl::ConfigurationElsewhere& found_;
};

}  // namespace

void CheckMissingConfiguration(HWND owner) {
  const std::string name = ztctrl::CurrentConfiguration();
  if (base::ToLower(name).find(".ini") != std::string::npos || ztctrl::ConfigurationExists(name)) return;
  const std::optional<ztctrl::ConfigurationElsewhere> found = ztctrl::FindConfigurationElsewhere(name);
  if (!found) return;
  const bool ownCopy = base::EqualsIgnoringCase(found->directory, ztctrl::OwnProgramFolder());
  MissingConfigurationDialog question{*found};
  if (ownCopy || RunLanguageDialog(question, owner) == IDOK) ztctrl::TakeOverConfiguration(name, *found);
}

}  // namespace xserver
