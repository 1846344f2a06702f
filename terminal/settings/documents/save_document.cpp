#include <algorithm>

#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "terminal/common/periphery_hooks.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"
#include "terminal/services/product_folders.h"
#include "terminal/services/setting_controls.h"
#include "terminal/settings/documents/document_file.h"
#include "terminal/settings/documents/documents.h"
#include "terminal/settings/documents/session_colors.h"
#include "terminal/settings/documents/session_parts.h"
#include "terminal/shell/frame/layout.h"
#include "terminal/shell/frame/menus.h"
#include "terminal/shell/frame/title.h"

namespace terminal {
namespace {

constexpr DocumentKind kLinkableKinds[] = {DocumentKind::Toolbars, DocumentKind::KeyMap,   DocumentKind::Menus,
                                           DocumentKind::Colors,   DocumentKind::Hotspots, DocumentKind::Connection};

const std::string& LinkedFileOf(DocumentKind kind) {
  return CurrentSettings().Text(SettingsPartFileSetting(DocumentKindToSettingsPart(kind)));
}

class Saver {
 public:
  Saver(DocumentKind kind, SaveOptions options, const SaveChoice& choice)
      : kind_(kind), options_(options), choice_(choice), out_(TypeOfKind(kind)) {}

  std::optional<base::ByteVector> Write() {
    kind_ == DocumentKind::Session ? WriteSession() : WritePart(kind_);
    return out_.Finish();
  }

 private:
  void WriteSession() {
    WriteContents(out_, CurrentSettings());
    WritePartOrLink(DocumentKind::Connection);
    WritePartOrLink(DocumentKind::Colors);
    WriteContents(out_, PlacementContents{PlacementToStore()});
    WritePartOrLink(DocumentKind::Toolbars);
    WritePartOrLink(DocumentKind::KeyMap);
    WritePartOrLink(DocumentKind::Hotspots);
    WriteContents(out_, TakeRestrictions());
    WriteContents(out_, TakeFunctionKeys());
    WritePartOrLink(DocumentKind::Menus);
    WriteContents(out_, TakeTabStops());
  }

  void WritePartOrLink(DocumentKind kind) {
    if (LinkedFileOf(kind).empty()) return WritePart(kind);
    out_.WriteLinkSection(static_cast<SectionKind>(kind), LinkedFileOf(kind));
  }

  void WritePart(DocumentKind kind) {
    switch (kind) {
      case DocumentKind::Connection:
        return WriteContents(out_, TakeConnection());
      case DocumentKind::Colors:
        return WriteColors();
      case DocumentKind::Toolbars:
        return WriteToolbars();
      case DocumentKind::Hotspots:
        return WriteContents(out_, HotspotContents{Periphery().SaveHotspots()});
      case DocumentKind::Menus:
        return WriteContents(out_, MenuContents{CustomMenuModel(MenuKind::Main), CustomMenuModel(MenuKind::Context)});
      default:
        return WriteContents(out_, TakeKeyMap());
    }
  }

  void WriteColors() {
    ColorContents colors = choice_.colors ? *choice_.colors : TakeColors();
    colors.schemeName = GetSettingString(SettingId::ColorSchemeName);
    if (!choice_.colors && options_.Has(SaveOption::ColorsToSettings)) SaveModeValuesSetting();
    WriteContents(out_, colors);
  }

  void WriteToolbars() {
    ToolbarContents contents = TakeToolbars(choice_.toolbarName);
    for (ToolbarData& toolbar : contents.toolbars) {
      if (options_.Has(SaveOption::Troubleshooting)) toolbar.description.flags |= ToolbarDescription::kTroubleshooting;
    }
    WriteContents(out_, contents);
  }

  DocumentKind kind_;
  SaveOptions options_;
  const SaveChoice& choice_;
  DocumentWriter out_;
};

// Nothing when the save may go on.
std::optional<DocumentError> CheckExistingFile(const std::string& path, SaveOptions options) {
  if (!options.Has(SaveOption::FinalName) || !win::FileExists(path)) return std::nullopt;
  if (options.Has(SaveOption::NeverReplace)) return DocumentError::ReplaceRefused;
  if (options.Has(SaveOption::AskToReplace) && !ConfirmOverwrite(DialogOwner(), path)) return DocumentError::None;
  if (!(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY)) return std::nullopt;
  if (!options.Has(SaveOption::Quiet)) ShowMessage(IDS_FILE_READ_ONLY, kInformation, {path});
  App().commandErrorStatus = CommandStatus::ReadOnlyFile;
  return DocumentError::ReadOnly;
}

DocumentError WriteDocument(DocumentKind kind, const std::string& path, SaveOptions options, const SaveChoice& choice,
                            DWORD& systemError) {
  if (DocumentExtension(kind).empty()) return DocumentError::KindNotWritable;
  const ScopedFlags saving(App().state, AppState::DocumentSaving);
  const std::string earlierScheme = GetSettingString(SettingId::ColorSchemeName);
  if (kind == DocumentKind::Colors) SetSettingText(SettingId::ColorSchemeName, base::StemOf(path));
  const auto bytes = Saver(kind, options, choice).Write();
  const DocumentError error = bytes ? WriteDocumentBytes(path, *bytes, &systemError) : DocumentError::WriteFailed;
  if (error != DocumentError::None) SetSettingText(SettingId::ColorSchemeName, earlierScheme);
  return error;
}

void AdoptDocument(const std::string& path, SaveOptions options) {
  if (!options.Has(SaveOption::KeepDocumentName)) {
    App().settingsFile = path;
    UpdateWindowTitle();
  }
  NoteSettingsSaved();
  ClearSettingsModified(SettingsPart::All);
}

}  // namespace

bool IsLinkedFileName(const std::string& path) {
  return std::ranges::any_of(kLinkableKinds, [&](DocumentKind kind) {
    return !LinkedFileOf(kind).empty() && base::EqualsIgnoringCase(win::LongPath(win::FullPath(LinkedFileOf(kind))),
                                                                   win::LongPath(win::FullPath(path)));
  });
}

DocumentResult SaveDocumentFile(DocumentKind kind, const std::string& name, SaveOptions options,
                                const SaveChoice& choice) {
  const bool needsExtension = !options.Has(SaveOption::FinalName) && base::ExtensionOf(name).empty();
  const std::string path = win::FullPath(needsExtension ? name + std::string(DocumentExtension(kind)) : name);
  const bool circular = kind == DocumentKind::Session && IsLinkedFileName(path);
  if (const auto refusal = circular ? std::nullopt : CheckExistingFile(path, options)) return {false, *refusal};

  DWORD systemError = ERROR_SUCCESS;
  const DocumentError error =
      circular ? DocumentError::CircularLink : WriteDocument(kind, path, options, choice, systemError);
  if (error != DocumentError::None) {
    ReportSettingsFileError(path, options.HasAny(SaveOption::FinalName | SaveOption::Quiet), error);
    return {false, error, systemError};
  }
  if (kind == DocumentKind::Session && !options.Has(SaveOption::Copy)) AdoptDocument(path, options);
  return {true};
}

DocumentResult SaveDocumentFile(DocumentKind kind, const std::string& folder, const std::string& name,
                                SaveOptions options, const SaveChoice& choice) {
  return SaveDocumentFile(kind, base::JoinPath(folder.empty() ? GetUserDirectory() : folder, name), options, choice);
}

}  // namespace terminal
