// The pages of the terminal setup sheet and the advanced terminal dialog.
#pragma once

#include "terminal/settings/dialogs/setup_page.h"

namespace terminal {

// The defaults of the terminal and keyboard pages: some follow the terminal type of the record.
void ResetTerminalPageDefaults(SettingsRecord& record, std::initializer_list<SettingId> ids);

class TerminalTypePage : public RecordPage {
 public:
  TerminalTypePage(int number, SettingsRecord& record);

 private:
  void OnInit() override;
  void OnStart() override;
  void OnCommand(int id, int code) override;
  void OnDefaults(usek::DefaultsScope) override;
};

class TerminalPage : public RecordPage {
 public:
  TerminalPage(int number, SettingsRecord& record);

 private:
  void OnStart() override;
  bool OnStore() override;
  void OnCommand(int id, int code) override;
  void OnDefaults(usek::DefaultsScope) override;
};

class KeyboardPage : public RecordPage {
 public:
  KeyboardPage(int number, SettingsRecord& record);

 private:
  void OnStart() override;
  bool OnStore() override;
  void OnDefaults(usek::DefaultsScope) override;
};

// The settings of the terminal page's advanced dialog; the dialog edits them in the record.
void ResetAdvancedTerminalDefaults(SettingsRecord& record);
// True when the user changed something.
bool RunAdvancedTerminalDialog(HWND owner, SettingsRecord& record);

}  // namespace terminal
