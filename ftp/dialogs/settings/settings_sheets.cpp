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

  void OnCommand(int id, int) override {
    if (id != IDC_BROWSE) return;
    const std::string typed = Item(IDC_DOWNLOAD_DIRECTORY).Text();
    const auto chosen = BrowseForFolder(Hwnd(), UiText(IDS_SELECT_DOWNLOAD_FOLDER), typed == desktop_ ? "" : typed);
    if (chosen) Item(IDC_DOWNLOAD_DIRECTORY).SetText(*chosen);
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

// Holds the engine's settings, with the two pages that edit them.
class CBaseSheet : public CPropertySheet {
 public:
  explicit CBaseSheet(IFtpEngine* engine) : engine_(engine) {
    if (engine) engine->GetFtpSettings(&settings_);
    AddPage(general_);
    AddPage(fileTypes_);
  }

 protected:
  bool Apply() override {
    if (!Stored(settings_.Save())) return false;
    if (engine_) engine_->SetFtpSettings(&settings_);
    return true;
  }

  bool Stored(bool saved) const {
    if (!saved) ShowMessage(Hwnd(), UiText(IDS_SETTINGS_NOT_SAVED));
    return saved;
  }

  IFtpEngine* engine_;

 private:
  CFtpSettings settings_;
  CFtpGeneralPage general_{settings_};
  CFileTypesPage fileTypes_{settings_.smartTypes};
};

class CFtpPropSheet final : public CBaseSheet {
 public:
  explicit CFtpPropSheet(IFtpEngine* engine) : CBaseSheet(engine), about_(engine) { AddPage(about_); }

 private:
  CAboutPage about_;
};

class CAppPropSheet final : public CBaseSheet {
 public:
  explicit CAppPropSheet(IFtpEngine* engine) : CBaseSheet(engine) {
    if (engine) engine->GetClientViewSettings(&view_);
    AddPage(preferences_);
  }

 private:
  bool Apply() override {
    if (!CBaseSheet::Apply() || !Stored(view_.Save())) return false;
    if (engine_) engine_->SetClientViewSettings(&view_);
    return true;
  }

  CClientViewSettings view_;
  CPreferencesPage preferences_{view_};
};

class CAbtPropSheet final : public CPropertySheet {
 public:
  explicit CAbtPropSheet(IFtpEngine* engine) : about_(engine) { AddPage(about_); }

 private:
  CAboutPage about_;
};

}  // namespace

bool ShowFtpProperties(IFtpEngine* engine) { return CFtpPropSheet{engine}.Run(UiText(IDS_FTP_PROPERTIES)); }

bool ShowApplicationProperties(IFtpEngine* engine) { return CAppPropSheet{engine}.Run(UiText(IDS_OPTIONS)); }

void ShowAbout(IFtpEngine* engine) { CAbtPropSheet{engine}.Run(UiText(IDS_ABOUT)); }

}  // namespace ftp
