// The base of the setup pages that edit a working copy of the settings, and the resets they share.
#pragma once

#include <initializer_list>

#include "terminal/companions/usek6x/property_sheet.h"
#include "terminal/services/setting_controls.h"

namespace terminal {

class RecordPage : public usek::Page {
 public:
  RecordPage(int number, int templateId, UINT titleId, DWORD helpContext, SettingsRecord& record)
      : Page(number, templateId, titleId, helpContext), record_(record) {}

 protected:
  SettingControls Controls() const { return SettingControls(Hwnd(), record_); }
  // Greys each control whose setting the user may not change.
  void DisableLocked(std::initializer_list<std::pair<int, SettingId>> controls) const;
  // Greys a group box when every control in it is grey.
  void GreyGroupUnlessAny(int group, std::initializer_list<int> controls) const;

  SettingsRecord& record_;
};

// Each setting that may be changed goes back to the site's default; locked ones keep their value.
void ResetUnlocked(SettingsRecord& record, std::initializer_list<SettingId> ids);

}  // namespace terminal
