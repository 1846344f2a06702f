#include "xserver/companions/ztstart/definition_editor.h"

#include <commdlg.h>

#include "base/path.h"
#include "base/text.h"
#include "base/win/dialog.h"
#include "xserver/companions/definitions/client_definition.h"
#include "xserver/companions/definitions/message_text.h"
#include "xserver/companions/definitions/password_scrambler.h"
#include "xserver/companions/definitions/path_parts.h"
#include "xserver/companions/definitions/start_methods.h"
#include "xserver/companions/definitions/xdm_definition.h"
#include "xserver/companions/ztctrl/settings_store.h"
#include "xserver/companions/ztstart/script_editor.h"
#include "xserver/companions/ztstart/ztstart_ids.h"

namespace ztstart {
namespace {

using namespace xserver::definitions;
using xserver::Message;

constexpr size_t kLongestField = 255;
constexpr size_t kLongestValue = 260;
constexpr char kDefinitionExtension[] = "ztc";

struct XdmcpChoice {
  XdmcpMethod method;
  const char* text;
};

constexpr XdmcpChoice kXdmcpChoices[] = {
    {XdmcpMethod::Direct, "Direct query"},
    {XdmcpMethod::Indirect, "Indirect query"},
    {XdmcpMethod::Broadcast, "Broadcast"},
};

int TemplateOf(DefinitionType type) {
  switch (type) {
    case DefinitionType::RemoteClient:
      return IDD_EDIT_CLIENT;
    case DefinitionType::XdmcpSession:
      return IDD_EDIT_XDMCP;
    case DefinitionType::TerminalSession:
      return IDD_EDIT_TERMINAL;
  }
  return IDD_EDIT_CLIENT;
}

std::optional<std::string> AskFileName(HWND owner, bool forSaving, const std::string& suggested) {
  char path[MAX_PATH] = "";
  base::CopyText(path, suggested);
  const std::string folder = ztctrl::GetString(xserver::StringSetting::UserDirectory);
  char filter[MAX_PATH] = "";
  DefinitionTexts().FormatList(filter, Message::DefinitionFileFilter);
  OPENFILENAMEA dialog{sizeof dialog};
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter;
  dialog.lpstrFile = path;
  dialog.nMaxFile = sizeof path;
  dialog.lpstrInitialDir = folder.c_str();
  dialog.lpstrDefExt = kDefinitionExtension;
  dialog.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | (forSaving ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  const BOOL chosen = forSaving ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog);
  if (!chosen) return std::nullopt;
  return std::string(path);
}

class DefinitionEditor final : public win::Dialog {
 public:
  explicit DefinitionEditor(DefinitionBase& definition)
      : Dialog(GetModuleHandleA(nullptr), TemplateOf(definition.GetType())), definition_(definition) {}

  EditOutcome Outcome() const { return outcome_; }

 private:
  void OnInit() override {
    Item(IDC_DEF_FILE)
        .SetText(definition_.HasNoFileName() ? definition_.GetString(Attribute::Name) : definition_.GetFileName());
    Show(IDC_DEF_DESCRIPTION, Attribute::Description);
    switch (definition_.GetType()) {
      case DefinitionType::RemoteClient:
        return InitRemoteClient();
      case DefinitionType::XdmcpSession:
        return InitXdmcpSession();
      case DefinitionType::TerminalSession:
        Show(IDC_DEF_PROGRAM, Attribute::ExeFile);
        Show(IDC_DEF_SETTINGS, Attribute::SettingsFile);
        Show(IDC_DEF_SCRIPT, Attribute::ScriptFile);
        return;
    }
  }

  void InitRemoteClient() {
    Show(IDC_DEF_HOST, Attribute::Host);
    Show(IDC_DEF_USER, Attribute::UserName);
    Show(IDC_DEF_PASSWORD, Attribute::Password, kLongestScrambledPassword);
    Show(IDC_DEF_COMMAND, Attribute::Command, kLongestField);
    ShowNumber(IDC_DEF_RESPONSE_TIMEOUT, Attribute::ResponseTimeout);
    ShowNumber(IDC_DEF_RECEIVE_TIMEOUT, Attribute::ReceiveTimeout);
    Item(IDC_DEF_NEVER_CLOSE).SetChecked(definition_.GetInt(Attribute::NeverCloseConnection) != 0);
    const win::ListControl methods = List(IDC_DEF_METHOD);
    for (const StartMethodEntry& entry : StartMethods()) methods.Add(entry.name, static_cast<LPARAM>(entry.code));
    if (!methods.SelectData(definition_.GetInt(Attribute::Method))) methods.Select(0);
  }

  void InitXdmcpSession() {
    Show(IDC_DEF_HOST, Attribute::Host);
    Show(IDC_DEF_BROADCAST, Attribute::BroadcastAddressMask, kLongestField);
    ShowNumber(IDC_DEF_TIMEOUT, Attribute::Timeout);
    Item(IDC_DEF_FIRST_HOST).SetChecked(definition_.GetInt(Attribute::SelectFirstRespondingHost) != 0);
    Item(IDC_DEF_KEEP_SESSION).SetChecked(definition_.GetInt(Attribute::AlwaysMaintainOneSession) != 0);
    const win::ListControl methods = List(IDC_DEF_METHOD);
    for (const auto& [method, text] : kXdmcpChoices) methods.Add(text, static_cast<LPARAM>(method));
    if (!methods.SelectData(definition_.GetInt(Attribute::Method))) methods.Select(0);
  }

  void Show(int control, Attribute id, size_t limit = kLongestValue) {
    Item(control).LimitText(limit);
    Item(control).SetText(definition_.GetString(id));
  }

  void ShowNumber(int control, Attribute id) {
    Item(control).LimitText(5);
    Item(control).SetNumber(definition_.GetInt(id));
  }

  // Only what the user changed, so that a value left alone makes no script line of its own.
  void Take(int control, Attribute id) {
    const std::string text = Item(control).Text();
    if (text != definition_.GetString(id)) definition_.SetString(id, text, true);
  }

  void TakeNumber(int control, Attribute id) {
    if (const auto number = Item(control).Number()) definition_.SetInt(id, *number, true);
  }

  void TakeCheck(int control, Attribute id) { definition_.SetInt(id, Item(control).Checked() ? 1 : 0, true); }

  void TakeMethod() {
    if (const auto method = List(IDC_DEF_METHOD).SelectedData())
      definition_.SetInt(Attribute::Method, static_cast<int32_t>(*method), true);
  }

  // A description that the user wrote is kept as written; one left as it was goes on following the other values. The
  // dialog then shows the description that they give, so that a later look at it does not take the earlier one for
  // the user's own.
  void TakeControls() {
    const std::string description = Item(IDC_DEF_DESCRIPTION).Text();
    if (description != definition_.GetString(Attribute::Description)) {
      definition_.SetInt(Attribute::AutoDescription, 0, true);
      definition_.SetString(Attribute::Description, description, true);
    }
    TakeValues();
    Item(IDC_DEF_DESCRIPTION).SetText(definition_.GetString(Attribute::Description));
  }

  void TakeValues() {
    switch (definition_.GetType()) {
      case DefinitionType::RemoteClient:
        Take(IDC_DEF_HOST, Attribute::Host);
        TakeMethod();
        Take(IDC_DEF_USER, Attribute::UserName);
        Take(IDC_DEF_PASSWORD, Attribute::Password);
        Take(IDC_DEF_COMMAND, Attribute::Command);
        TakeNumber(IDC_DEF_RESPONSE_TIMEOUT, Attribute::ResponseTimeout);
        TakeNumber(IDC_DEF_RECEIVE_TIMEOUT, Attribute::ReceiveTimeout);
        TakeCheck(IDC_DEF_NEVER_CLOSE, Attribute::NeverCloseConnection);
        return;
      case DefinitionType::XdmcpSession:
        // The method first: it sets the two switches, which the user's own choice then overrides.
        TakeMethod();
        Take(IDC_DEF_HOST, Attribute::Host);
        Take(IDC_DEF_BROADCAST, Attribute::BroadcastAddressMask);
        TakeNumber(IDC_DEF_TIMEOUT, Attribute::Timeout);
        TakeCheck(IDC_DEF_FIRST_HOST, Attribute::SelectFirstRespondingHost);
        TakeCheck(IDC_DEF_KEEP_SESSION, Attribute::AlwaysMaintainOneSession);
        return;
      case DefinitionType::TerminalSession:
        Take(IDC_DEF_PROGRAM, Attribute::ExeFile);
        Take(IDC_DEF_SETTINGS, Attribute::SettingsFile);
        Take(IDC_DEF_SCRIPT, Attribute::ScriptFile);
        return;
    }
  }

  bool Save() {
    TakeControls();
    if (definition_.HasNoFileName()) {
      const auto path = AskFileName(Hwnd(), true, definition_.GetString(Attribute::Name));
      if (!path) return false;
      definition_.SetFileName(*path);
    }
    if (definition_.SaveToFile()) return true;
    DefinitionTexts().ShowError(Hwnd(), Message::DefinitionNotSaved, definition_.GetFileName());
    return false;
  }

  bool OnOk() override {
    if (!Save()) return false;
    outcome_.saved = true;
    return true;
  }

  // What the dialog shows is started as it stands; a definition that differs from its file goes as a temporary copy,
  // which leaves the file as it is.
  void OnCommand(int id, int code) override {
    if (id == IDC_DEF_LOGIN_SCRIPT && code == BN_CLICKED) return EditScript();
    if (id != IDC_DEF_START || code != BN_CLICKED) return;
    TakeControls();
    if (const ValidationResult invalid = definition_.Validate()) {
      const Message why = ValidationMessage(invalid);
      DefinitionTexts().ShowError(Hwnd(), Message::Literal, "%s (ZT%d)", definition_.FormatMessageText(why),
                                  static_cast<int>(why));
      return;
    }
    if (!definition_.HasNoFileName() && !definition_.IsAnyModified()) {
      outcome_.start = definition_.GetFileName();
    } else {
      PathParts parts;
      parts.SetFolder(ztctrl::GetString(xserver::StringSetting::UserDirectory));
      if (!definition_.SaveTemporary(parts)) {
        DefinitionTexts().ShowError(Hwnd(), Message::DefinitionNotSaved, parts.FullPath());
        return;
      }
      outcome_.start = parts.FullPath();
    }
    End(IDOK);
  }

  // The script holds the user name, the password and the command of the fields above, which show what it then holds.
  void EditScript() {
    auto& client = static_cast<ClientDefinition&>(definition_);
    TakeValues();
    std::vector<ScriptLine> script = client.Script();
    if (!EditLoginScript(Hwnd(), script)) return;
    client.SetScript(std::move(script));
    Item(IDC_DEF_USER).SetText(client.GetString(Attribute::UserName));
    Item(IDC_DEF_PASSWORD).SetText(client.GetString(Attribute::Password));
    Item(IDC_DEF_COMMAND).SetText(client.GetString(Attribute::Command));
  }

  DefinitionBase& definition_;
  EditOutcome outcome_;
};

}  // namespace

EditOutcome EditDefinition(HWND owner, DefinitionBase& definition) {
  DefinitionEditor editor{definition};
  editor.RunModal(owner);
  return editor.Outcome();
}

std::optional<std::string> ChooseDefinitionFile(HWND owner) { return AskFileName(owner, false, ""); }

}  // namespace ztstart
