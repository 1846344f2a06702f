// The screen setup and window options pages of the display setup sheet. Both edit the sheet's working copy.
#pragma once

#include "terminal/settings/dialogs/setup_page.h"

namespace terminal {

void ResetScreenSetup(SettingsRecord& record);
void ResetWindowOptions(SettingsRecord& record);

class ScreenSetupPage : public RecordPage {
 public:
  // `warningAccepted` belongs to the sheet: fewer pages are questioned once per run.
  ScreenSetupPage(int number, SettingsRecord& record, bool& warningAccepted);

 private:
  void OnStart() override;
  bool OnStore() override;
  void OnCommand(int id, int code) override;
  void OnDefaults(usek::DefaultsScope) override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  void ShowColumns();
  void ShowOtherWidth(int width);
  void EnableJumpAmount();
  void Step(int field, int by);

  bool& warningAccepted_;
  bool widthFilled_ = false;
};

class WindowOptionsPage : public RecordPage {
 public:
  WindowOptionsPage(int number, SettingsRecord& record);

 private:
  void OnStart() override;
  bool OnStore() override;
  void OnCommand(int id, int code) override;
  void OnDefaults(usek::DefaultsScope) override;
};

}  // namespace terminal
