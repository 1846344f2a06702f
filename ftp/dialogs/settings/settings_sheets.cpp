// The sheets with their General and Preferences pages.
#include "ftp/dialogs/settings/settings_sheets.h"

#include "base/win/files.h"
#include "ftp/dialogs/settings/about_page.h"
#include "ftp/dialogs/settings/file_types_page.h"
#include "ftp/dialogs/settings/folder_browser.h"
#include "ftp/resources/dialogs/ids.h"

namespace ftp {
namespace {

constexpr Choice<SaveType> kSaveTypes[] = {
    {IDC_SAVE_ASK, SaveType::Ask}, {IDC_SAVE_ALWAYS, SaveType::Automatically}, {IDC_SAVE_NEVER, SaveType::Never}};

class CFtpGeneralPage final : public CHelpPropertyPage {
 public:
  explicit CFtpGeneralPage(CFtpSettings& settings) : CHelpPropertyPage(IDD_FTP_GENERAL), settings_(settings) {}

 private:
  // No download directory means the desktop.
  void Exchange(DataExchange& data) override {
    data.Text(IDC_EMAIL_ADDRESS, settings_.emailAddress);
    data.Check(IDC_SHOW_DIRECTORY, settings_.showDirOnConnect);
    data.Check(IDC_AUTO_REFRESH, settings_.autoHostUpdate);
    data.Check(IDC_CONVERT_DATES, settings_.hostDateLikeDos);
    std::string folder = settings_.downloadDirectory.IsEmpty() ? desktop_ : settings_.downloadDirectory.String();
    data.Text(IDC_DOWNLOAD_DIRECTORY, folder);
    if (!data.Saving()) return;
    if (folder == desktop_) folder.clear();
    if (!folder.empty() && !win::FolderExists(folder))
      return data.Fail(IDC_DOWNLOAD_DIRECTORY, UiText(IDS_NO_SUCH_PATH, {folder}));
    settings_.downloadDirectory = folder;
  }

  void OnSetActive() override { LoadControls(); }

  // The browser starts at the stored folder: what was typed into the folder's edit since is replaced. The
  // page's other controls keep what the user typed.
  void OnCommand(int id, int) override {
    if (id != IDC_BROWSE) return;
    ShowFolder();
    const auto chosen =
        BrowseForFolder(Hwnd(), UiText(IDS_SELECT_DOWNLOAD_FOLDER), settings_.downloadDirectory.String());
    if (!chosen) return;
    settings_.downloadDirectory = *chosen;
    ShowFolder();
    SetModified();
  }

  void ShowFolder() const {
    Item(IDC_DOWNLOAD_DIRECTORY)
        .SetText(settings_.downloadDirectory.IsEmpty() ? desktop_ : settings_.downloadDirectory.String());
  }

  CFtpSettings& settings_;
  const std::string desktop_ = UiText(IDS_DESKTOP);
};

class CPreferencesPage final : public CHelpPropertyPage {
 public:
  explicit CPreferencesPage(CClientViewSettings& view) : CHelpPropertyPage(IDD_PREFERENCES), view_(view) {}

 private:
  void Exchange(DataExchange& data) override {
    if (data.Saving()) view_.saveType = SaveType::Never;
    data.Radios(kSaveTypes, view_.saveType);
    data.Check(IDC_CONFIRM_DELETE, view_.confirmDelete);
    data.Check(IDC_HIDE_PROGRESS, view_.quietStatus);
  }

  CClientViewSettings& view_;
};

// Every sheet of these settings, the About sheet among them, carries the engine's settings.
class CBaseSheet : public CPropertySheet {
 public:
  CBaseSheet(IFtpEngine* engine, int captionId) : engine_(engine), captionId_(captionId) {
    if (engine) engine->GetFtpSettings(&settings_);
  }

  bool Show() { return Run(UiText(captionId_)); }

 protected:
  // A store that fails is told once, for OK applies each page that was shown. The engine takes the
  // settings all the same, and the sheet counts as applied.
  void Store(bool saved) {
    if (saved || storeFailureTold_) return;
    storeFailureTold_ = true;
    ShowMessage(Hwnd(), UiText(IDS_SETTINGS_NOT_SAVED));
  }

  IFtpEngine* engine_;
  CFtpSettings settings_;

 private:
  int captionId_;
  bool storeFailureTold_ = false;
};

class CFtpPropSheet final : public CBaseSheet {
 public:
  explicit CFtpPropSheet(IFtpEngine* engine) : CBaseSheet(engine, IDS_FTP_PROPERTIES), about_(engine) {
    AddPage(general_);
    AddPage(fileTypes_);
    AddPage(about_);
  }

 private:
  bool Apply() override {
    Store(settings_.Save());
    if (engine_) engine_->SetFtpSettings(&settings_);
    return true;
  }

  CFtpGeneralPage general_{settings_};
  CFileTypesPage fileTypes_{settings_.smartTypes};
  CAboutPage about_;
};

class CAppPropSheet final : public CBaseSheet {
 public:
  explicit CAppPropSheet(IFtpEngine* engine) : CBaseSheet(engine, IDS_OPTIONS) {
    if (engine) engine->GetClientViewSettings(&view_);
    AddPage(general_);
    AddPage(fileTypes_);
    AddPage(preferences_);
  }

 private:
  bool Apply() override {
    const bool settingsSaved = settings_.Save();
    Store(view_.Save() && settingsSaved);
    if (!engine_) return true;
    engine_->SetFtpSettings(&settings_);
    engine_->SetClientViewSettings(&view_);
    return true;
  }

  CFtpGeneralPage general_{settings_};
  CFileTypesPage fileTypes_{settings_.smartTypes};
  CClientViewSettings view_;
  CPreferencesPage preferences_{view_};
};

class CAbtPropSheet final : public CBaseSheet {
 public:
  explicit CAbtPropSheet(IFtpEngine* engine) : CBaseSheet(engine, IDS_ABOUT), about_(engine) { AddPage(about_); }

 private:
  CAboutPage about_;
};

}  // namespace

bool ShowFtpProperties(IFtpEngine* engine) { return CFtpPropSheet{engine}.Show(); }

bool ShowApplicationProperties(IFtpEngine* engine) { return CAppPropSheet{engine}.Show(); }

void ShowAbout(IFtpEngine* engine) { CAbtPropSheet{engine}.Show(); }

}  // namespace ftp
