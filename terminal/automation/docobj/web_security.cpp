/*
 * Decides whether a settings file from the browser's cache may be loaded. IsInBrowserCache
 * recognises such a file by its path, and MayLoadDownloadedFile answers from the WebSecurity
 * setting or, for any value but Always and Never, from a modal dialog. The dialog can write the
 * user's answer back to that setting, so that later calls no longer ask.
 */
#include "terminal/automation/docobj/web_security.h"

#include <windows.h>

#include "base/text.h"
#include "base/win/registry.h"
#include "terminal/common/settings/setting_table.h"
#include "terminal/common/settings/setting_values.h"
#include "terminal/common/settings/settings.h"
#include "terminal/resources/automation_ids.h"
#include "terminal/services/help.h"

namespace terminal::automation {
namespace {

struct CacheFolderName {
  HKEY root;
  const char* key;
  const char* value;
};
const CacheFolderName kCacheFolderNames[] = {
    {HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Cache\\Paths", "Directory"},
    {HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Cache"},
};

class WebSecurityDialog : public HelpedDialog {
 public:
  explicit WebSecurityDialog(const std::string& file) : HelpedDialog(IDD_WEB_SECURITY, IDD_WEB_SECURITY), file_(file) {}

  bool Load() const { return load_; }

 private:
  void OnInit() override {
    Item(IDC_WEB_SECURITY_FILE).SetText(file_);
    Item(IDC_WEB_SECURITY_LOAD).SetChecked(true);
    Item(IDC_WEB_SECURITY_KEEP_ASKING).SetChecked(true);
    // When the setting may not be changed, the box stays checked and disabled, so OnOk leaves the
    // setting alone.
    Item(IDC_WEB_SECURITY_KEEP_ASKING).Enable(IsSettingModifiable(SettingId::WebSecurity));
  }

  bool OnOk() override {
    load_ = Item(IDC_WEB_SECURITY_LOAD).Checked();
    if (!Item(IDC_WEB_SECURITY_KEEP_ASKING).Checked())
      SetSetting(SettingId::WebSecurity, static_cast<int>(load_ ? WebSecurity::Always : WebSecurity::Never));
    return true;
  }

  const std::string& file_;
  bool load_ = false;
};

}  // namespace

bool IsInBrowserCache(const std::string& file) {
  for (const CacheFolderName& name : kCacheFolderNames) {
    const auto folder = win::RegistryKey::Open(name.root, name.key).ReadText(name.value);
    // An empty folder name is passed over, because every path starts with the empty string.
    if (folder && !folder->empty() && base::StartsWithIgnoringCase(file, *folder)) return true;
  }
  return false;
}

bool MayLoadDownloadedFile(const std::string& file) {
  switch (static_cast<WebSecurity>(GetSetting(SettingId::WebSecurity))) {
    case WebSecurity::Always:
      return true;
    case WebSecurity::Never:
      return false;
    default: {
      // The question has no owner but the desktop: the container's window may not be shown yet.
      WebSecurityDialog dialog(file);
      // load_ can turn true only in OnOk, so closing the dialog any other way refuses the file.
      return dialog.RunModal(GetDesktopWindow()) == IDOK && dialog.Load();
    }
  }
}

}  // namespace terminal::automation
