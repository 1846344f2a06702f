#include "terminal/companions/xfrk6x/setup_sheet.h"

#include <list>
#include <memory>

#include "base/enums.h"
#include "base/win/window.h"
#include "terminal/companions/usek6x/language.h"
#include "terminal/companions/usek6x/property_sheet.h"
#include "terminal/resources/transfer_setup_ids.h"

namespace terminal::xfer {
namespace {

using Id = SettingId;

struct Field {
  int control;
  SettingId id;
};

// Each page binds those whose control it has; the control's class says how.
constexpr Field kFields[] = {
    {IDC_OPTION_PROTOCOL, Id::TransferProtocol},
    {IDC_OPTION_DISPOSITION, Id::TransferDisposition},
    {IDC_OPTION_DOWNLOAD_DIRECTORY, Id::TransferDownloadDirectory},
    {IDC_OPTION_START_TIMEOUT, Id::TransferStartTimeout},
    {IDC_OPTION_RECEIVE_TIMEOUT, Id::TransferReceiveTimeout},
    {IDC_OPTION_RETRY_LIMIT, Id::TransferRetryLimit},
    {IDC_OPTION_SPACES_PER_TAB, Id::SpacesPerTab},
    {IDC_OPTION_8_DOT3_FILENAME_CASE, Id::Transfer8Dot3FilenameCase},
    {IDC_OPTION_READ_TAB_AS_SPACES, Id::ReadTabAsSpaces},
    {IDC_OPTION_WRITE_SPACES_AS_TAB, Id::WriteSpacesAsTab},
    {IDC_OPTION_READ_CTRL_ZAS_EOF, Id::ReadCtrlZAsEof},
    {IDC_OPTION_WRITE_CTRL_ZAS_EOF, Id::WriteCtrlZAsEof},
    {IDC_OPTION_CONVERT_EOL_TO_SEPARATOR, Id::ConvertEolToSeparator},
    {IDC_OPTION_CONVERT_SEPARATOR_TO_EOL, Id::ConvertSeparatorToEol},
    {IDC_OPTION_SPACES_TO_UNDERSCORES, Id::TransferSpacesToUnderscores},
    {IDC_OPTION_UNDERSCORES_TO_SPACES, Id::TransferUnderscoresToSpaces},
    {IDC_OPTION_DELETE_TRAILING_SPACES, Id::DeleteTrailingSpaces},
    {IDC_OPTION_RECEIVE_AS8_DOT3, Id::TransferReceiveAs8Dot3},
    {IDC_OPTION_ZYV_HOST_SYSTEM, Id::ZyvHostSystem},
    {IDC_OPTION_ZYV_STARTUP_COMMAND, Id::ZyvStartupCommand},
    {IDC_OPTION_ZYV_TYPE, Id::ZyvTransferType},
    {IDC_OPTION_ZYV_LINK, Id::ZyvTransferLink},
    {IDC_OPTION_ZYV_FRAME_SIZE, Id::ZyvFrameSize},
    {IDC_OPTION_ZYV_WINDOW_SIZE, Id::ZyvWindowSize},
    {IDC_OPTION_ZYV_COMPRESSION, Id::ZyvCompression},
    {IDC_OPTION_ZYV_FAST_FILE_TRANSFER, Id::ZyvFastFileTransfer},
    {IDC_OPTION_ZYV_HOST_RECORD_SIZE, Id::ZyvHostRecordSize},
    {IDC_OPTION_ZMODEM_TYPE, Id::ZmodemTransferType},
    {IDC_OPTION_ZMODEM_PACKET_SIZE, Id::ZmodemPacketSize},
    {IDC_OPTION_ZMODEM_RECEIVE_STARTUP_COMMAND, Id::ZmodemReceiveStartupCommand},
    {IDC_OPTION_ZMODEM_SEND_STARTUP_COMMAND, Id::ZmodemSendStartupCommand},
    {IDC_OPTION_ZMODEM_AUTO_DOWNLOAD, Id::ZmodemAutoDownload},
    {IDC_OPTION_ZMODEM_DELETE_CANCELLED_RECEIVES, Id::ZmodemDeleteCancelledReceives},
    {IDC_OPTION_ZMODEM_TRANSLATE_CHARACTERS, Id::ZmodemTranslateCharacters},
    {IDC_OPTION_ZMODEM_TRANSLATE_FILENAMES, Id::ZmodemTranslateFilenames},
    {IDC_OPTION_ZMODEM_ESCAPE_CONTROL_CHARS, Id::ZmodemEscapeControlChars},
    {IDC_OPTION_KERMIT_TYPE, Id::KermitTransferType},
    {IDC_OPTION_KERMIT_CHECKSUM, Id::KermitChecksum},
    {IDC_OPTION_KERMIT_PACKET_SIZE, Id::KermitPacketSize},
    {IDC_OPTION_KERMIT_WINDOW_SIZE, Id::KermitWindowSize},
    {IDC_OPTION_KERMIT_RECEIVE_STARTUP_COMMAND, Id::KermitReceiveStartupCommand},
    {IDC_OPTION_KERMIT_SEND_STARTUP_COMMAND, Id::KermitSendStartupCommand},
    {IDC_OPTION_KERMIT_SERVER_STARTUP_COMMAND, Id::KermitServerStartupCommand},
    {IDC_OPTION_KERMIT_TRANSLATE_CHARACTERS, Id::KermitTranslateCharacters},
    {IDC_OPTION_KERMIT_TRANSLATE_FILENAMES, Id::KermitTranslateFilenames},
    {IDC_OPTION_KERMIT_AUTOMATIC_SERVER, Id::KermitAutomaticServer},
    {IDC_OPTION_XMODEM_TYPE, Id::XmodemTransferType},
    {IDC_OPTION_XMODEM_EXTENSION, Id::XmodemExtension},
    {IDC_OPTION_XMODEM_TRANSLATE_CHARACTERS, Id::XmodemTranslateCharacters},
    {IDC_OPTION_FTP_HOST_NAME, Id::FtpHostName},
    {IDC_OPTION_FTP_USER_NAME, Id::FtpUserName},
    {IDC_OPTION_FTP_PASSWORD, Id::FtpPassword},
    {IDC_OPTION_FTP_TYPE, Id::FtpTransferType},
    {IDC_OPTION_FTP_ANONYMOUS, Id::FtpAnonymous},
    {IDC_OPTION_FTP_TRANSLATE_CHARACTERS, Id::FtpTranslateCharacters},
    {IDC_OPTION_AUTO_DETECT_ASCII_LIST, Id::AutoDetectAsciiList},
    {IDC_OPTION_AUTO_DETECT_BINARY_LIST, Id::AutoDetectBinaryList},
    {IDC_OPTION_AUTO_DETECT_IMAGE_LIST, Id::AutoDetectImageList},
    {IDC_OPTION_AUTO_DETECT_SCAN_LIST, Id::AutoDetectScanList},
    {IDC_OPTION_AUTO_DETECT_DEFAULT_TYPE, Id::AutoDetectDefaultType},
};

struct PageLayout {
  int templateId;
  UINT titleId;
  Category category;
};

constexpr PageLayout kPages[] = {
    {IDD_XFER_GENERAL, IDS_XFER_GENERAL_PAGE, Category::General},
    {IDD_XFER_TEXT, IDS_XFER_TEXT_PAGE, Category::TextConversion},
    {IDD_XFER_ZYV, IDS_XFER_ZYV_PAGE, Category::BuiltIn},
    {IDD_XFER_ZMODEM, IDS_XFER_ZMODEM_PAGE, Category::Zmodem},
    {IDD_XFER_KERMIT, IDS_XFER_KERMIT_PAGE, Category::Kermit},
    {IDD_XFER_XMODEM, IDS_XFER_XMODEM_PAGE, Category::Xmodem},
    {IDD_XFER_FTP, IDS_XFER_FTP_PAGE, Category::Ftp},
    {IDD_XFER_DETECT, IDS_XFER_DETECT_PAGE, Category::BuiltIn},
};

enum class ControlKind { CheckBox, List, NumberList, Edit };

ControlKind KindOf(HWND control) {
  const std::string name = win::WindowClassName(control);
  if (base::EqualsIgnoringCase(name, "Button")) return ControlKind::CheckBox;
  if (!base::EqualsIgnoringCase(name, "ComboBox")) return ControlKind::Edit;
  const bool fixed = (GetWindowLongA(control, GWL_STYLE) & CBS_DROPDOWNLIST) == CBS_DROPDOWNLIST;
  return fixed ? ControlKind::List : ControlKind::NumberList;
}

class OptionsPage final : public usek::Page {
 public:
  OptionsPage(int number, const PageLayout& layout, TransferServiceBlock& block)
      : Page(number, layout.templateId, layout.titleId),
        category_(layout.category),
        block_(block),
        services_(*block.services) {}

 private:
  void OnStart() override {
    for (const Field& field : kFields) {
      if (Item(field.control)) Fill(field);
    }
    if (Item(IDC_OPTION_PRESET)) FillPresets();
  }

  void Fill(const Field& field) {
    TransferOption option = block_.At(field.id);
    const win::Control control = Item(field.control);
    const ControlKind kind = KindOf(control);
    control.Enable(!option.locked);
    if (kind == ControlKind::CheckBox) return control.SetChecked(option.number);
    if (kind != ControlKind::Edit && List(field.control).Count() == 0)
      services_.FillList(Hwnd(), field.control, field.id);
    if (kind == ControlKind::List) return List(field.control).Select(option.number);
    if (field.id == Id::FtpPassword) services_.UnscramblePassword(option.text);
    option.isText ? control.SetText(option.text) : control.SetNumber(option.number);
  }

  void FillPresets() {
    const win::ListControl list = List(IDC_OPTION_PRESET);
    const std::string_view current =
        block_.Ask(ServiceRequest::PresetMatches) != 0 ? block_.Text(SettingsOf(block_.Protocol()).preset) : "";
    list.Clear();
    list.Select(list.Add(usek::TextById(IDS_XFER_CUSTOM_PRESET)));
    char name[MAX_PATH];
    for (int index = 0; services_.PresetName(block_.Protocol(), index, name); ++index) {
      const bool isCurrent = current == name;
      services_.LocalizePresetName(name);
      const int item = list.Add(name);
      if (isCurrent) list.Select(item);
    }
  }

  bool OnStore() override {
    return std::ranges::all_of(kFields, [this](const Field& field) { return !Item(field.control) || Store(field); });
  }

  bool Store(const Field& field) {
    TransferOption& option = block_.At(field.id);
    const win::Control control = Item(field.control);
    const ControlKind kind = KindOf(control);
    const int before = option.number;
    if (kind == ControlKind::CheckBox) {
      option.number = control.Checked();
    } else if (kind == ControlKind::List) {
      if (const int chosen = List(field.control).Selection(); chosen >= 0) option.number = chosen;
    } else if (!services_.ValidateField(Hwnd(), field.control, field.id, block_)) {
      return false;
    } else if (option.isText) {
      base::CopyText(option.text, control.Text());
      if (field.id == Id::FtpPassword) services_.ScramblePassword(option.text);
      block_.SetText(field.id, std::string{option.text});  // keeps the fixed part in step
    } else {
      option.number = control.Number().value_or(before);
    }
    if (option.number == before) return true;
    block_.Set(field.id, option.number);  // keeps the fixed part's codes in step
    services_.ApplySideEffects(block_, field.id);
    return true;
  }

  void OnDefaults(usek::DefaultsScope) override {
    block_.Ask(ServiceRequest::ResetCategory, static_cast<std::uintptr_t>(category_));
  }

  void OnCommand(int id, int code) override {
    Page::OnCommand(id, code);
    if (code != CBN_SELCHANGE || (id != IDC_OPTION_PRESET && id != IDC_OPTION_PROTOCOL) || !OnStore()) return;
    char name[MAX_PATH];
    if (id == IDC_OPTION_PRESET && services_.PresetName(block_.Protocol(), List(id).Selection() - 1, name)) {
      block_.SetText(SettingsOf(block_.Protocol()).preset, name);
      block_.Ask(ServiceRequest::ApplyPreset);
    }
    OnStart();
  }

  const Category category_;
  TransferServiceBlock& block_;
  TransferServices& services_;
};

class SetupSheet final : public usek::TabbedSheet {
 public:
  explicit SetupSheet(TransferServiceBlock& block)
      : TabbedSheet(usek::TextById(IDS_XFER_SETUP_TITLE)),
        block_(block),
        edited_(std::make_unique<TransferServiceBlock>(block)) {
    for (const PageLayout& layout : kPages)
      Add(pages_.emplace_back(static_cast<int>(pages_.size()) + 1, layout, *edited_));
  }

 private:
  bool OnApply() override {
    block_ = *edited_;
    block_.services->StoreOptions(block_);
    return true;
  }

  void OnDefaults(usek::DefaultsScope scope) override {
    if (scope != usek::DefaultsScope::AllPages) return;
    block_.services->ResetCategory(*edited_, Category::Presets);
    for (const PageLayout& layout : kPages) block_.services->ResetCategory(*edited_, layout.category);
  }

  void OnHelp(DWORD) override { block_.services->ShowHelp(Hwnd()); }

  TransferServiceBlock& block_;
  std::unique_ptr<TransferServiceBlock> edited_;
  std::list<OptionsPage> pages_;
};

}  // namespace

bool RunSetupSheet(HWND owner, TransferServiceBlock& block) {
  block.services->ClearPendingSettings();
  const bool accepted = SetupSheet{block}.Run(owner);
  block.services->ClearPendingSettings();
  return accepted;
}

}  // namespace terminal::xfer
