// Members that open and save settings documents and tell what a file is.
#include <algorithm>

#include "base/scope_guard.h"
#include "terminal/automation/members/members.h"
#include "terminal/automation/object/application.h"
#include "terminal/automation/object/arguments.h"
#include "terminal/common/app_state.h"
#include "terminal/script/basic/script_files.h"
#include "terminal/services/product_folders.h"
#include "terminal/settings/documents/documents.h"
#include "terminal/settings/format/sections.h"

namespace terminal::automation {
namespace {

// The document types that scripts name, and the kinds of document they are.
struct DocumentTypeRow {
  DocumentType type;
  DocumentKind kind;
};
constexpr DocumentTypeRow kDocumentTypes[] = {
    {DocumentType::Session, DocumentKind::Session},   {DocumentType::KeyMap, DocumentKind::KeyMap},
    {DocumentType::Toolbars, DocumentKind::Toolbars}, {DocumentType::Colors, DocumentKind::Colors},
    {DocumentType::Hotspots, DocumentKind::Hotspots}, {DocumentType::Connection, DocumentKind::Connection},
    {DocumentType::Menus, DocumentKind::Menus},
};

// What GetFileType answers for a BASIC script, beside the types of settings documents.
constexpr int kBasicScriptFile = 8;

// What SaveSettings does with a file that exists.
enum class IfFileExists { AskUser = 0, Overwrite = 1, Cancel = 4 };

std::optional<DocumentKind> KindOfType(int type) {
  const auto row = std::ranges::find(kDocumentTypes, static_cast<DocumentType>(type), &DocumentTypeRow::type);
  if (row == std::end(kDocumentTypes)) return std::nullopt;
  return row->kind;
}

void Open(Call& call, LoadOptions extra) {
  const std::string name = call.Text(0);
  const auto type = OptionalInteger(call, 1, static_cast<int>(DocumentType::Session));
  if (name.empty()) return call.Raise(AutomationError::InvalidArgument);
  if (!type) return call.Raise(AutomationError::TypeMismatch);
  const auto kind = KindOfType(*type);
  if (!kind) return call.Raise(AutomationError::InvalidArgument);
  const auto file = LocateProductFile(ProductFolder::Settings, name);
  if (!file) return call.Raise(AutomationError::LocalFileDoesNotExist);
  if (!LoadDocumentFile(*kind, *file, LoadOption::NoReport | LoadOption::Quiet | extra))
    call.Raise(AutomationError::OperationFailed);
}

void OpenSettings(Call& call) { Open(call, {}); }

void OpenSettingsExtended(Call& call) {
  const auto options = OptionalInteger(call, 2, 0);
  if (!options) return call.Raise(AutomationError::TypeMismatch);
  if (*options != 0 && *options != 1) return call.Raise(AutomationError::InvalidArgument);
  // Options 1 loads the document's connection without asking the user, and without the connect script.
  const base::ScopedValue prompting(App().connectPrompt, *options == 0);
  Open(call, {});
}

void SaveSettings(Call& call) {
  const std::string name = call.Text(0);
  const auto type = OptionalInteger(call, 1, static_cast<int>(DocumentType::Session));
  const auto exists = OptionalInteger(call, 2, static_cast<int>(IfFileExists::Cancel));
  if (name.empty()) return call.Raise(AutomationError::InvalidArgument);
  if (!type || !exists) return call.Raise(AutomationError::TypeMismatch);
  SaveOptions options = SaveOption::Quiet | SaveOption::FinalName;
  switch (static_cast<IfFileExists>(*exists)) {
    case IfFileExists::AskUser:
      options.Set(SaveOption::AskToReplace);
      break;
    case IfFileExists::Overwrite:
      break;
    case IfFileExists::Cancel:
      options.Set(SaveOption::NeverReplace);
      break;
    default:
      return call.Raise(AutomationError::InvalidArgument);
  }
  const auto kind = KindOfType(*type);
  if (!kind) return call.Raise(AutomationError::InvalidArgument);
  const DocumentResult saved = SaveDocumentFile(*kind, name, options);
  if (!saved)
    call.Raise(saved.error == DocumentError::ReplaceRefused ? AutomationError::LocalFileExists
                                                            : AutomationError::OperationFailed);
}

void GetFileType(Call& call) {
  const std::string name = call.Text(0);
  if (name.empty()) {
    call.Raise(AutomationError::InvalidArgument);
    return call.ReturnInteger(static_cast<int>(DocumentType::Unknown));
  }
  const auto file = LocateProductFile(ProductFolder::Settings, name);
  if (!file) {
    call.Raise(AutomationError::LocalFileDoesNotExist);
    return call.ReturnInteger(static_cast<int>(DocumentType::Unknown));
  }
  if (GetScriptType(*file) == ScriptKind::Basic) return call.ReturnInteger(kBasicScriptFile);
  call.ReturnInteger(static_cast<int>(CheckSettingsFile(*file)));
}

constexpr MemberBinding kBindings[] = {
    {Member::OpenSettings, OpenSettings},
    {Member::OpenSettingsExtended, OpenSettingsExtended},
    {Member::SaveSettings, SaveSettings},
    {Member::GetFileType, GetFileType},
};

}  // namespace

void BindDocumentMembers() { BindMembers(kBindings); }

}  // namespace terminal::automation
