/*
 * Reads sectioned settings documents and puts their parts into the running session.
 * LoadDocumentFile opens a Document, which checks the framing, then a Loader reads its sections
 * and puts most of them straight into the session. What has to wait, such as the connection, is
 * noted in LoadedParts and handled by ApplyLoadedDocument once the Loader's LoadingScope has
 * ended. Files in the older format leave this path early for LoadOlderDocument, which comes back
 * to ApplyLoadedDocument with parts of its own. CheckSettingsFile and ReadDocumentMenus use
 * Document alone and put nothing into the session.
 */
#include <algorithm>

#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "terminal/companions/filk6x/names.h"
#include "terminal/connect/connection/connect_commands.h"
#include "terminal/connect/connection/connection_items.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/input/model/command_table.h"
#include "terminal/resources/documents_ids.h"
#include "terminal/services/messages.h"
#include "terminal/settings/documents/document_file.h"
#include "terminal/settings/documents/loaded_parts.h"
#include "terminal/settings/documents/session_colors.h"
#include "terminal/settings/documents/session_defaults.h"
#include "terminal/settings/documents/session_parts.h"
#include "terminal/shell/frame/command_states.h"
#include "terminal/shell/frame/layout.h"
#include "terminal/shell/frame/menus.h"
#include "terminal/shell/frame/title.h"
#include "terminal/shell/frame/toolbars.h"

namespace terminal {
namespace {

constexpr auto kNoError = DocumentError::None;

// Written after a sectioned document has loaded, but not for site defaults. A load that fails
// leaves the earlier value.
DocumentKind loadedKind = DocumentKind::Session;

// A document in memory, with its framing checked.
struct Document {
  // Has to be spelled out, because declaring the deleted copy constructor suppresses the implicit
  // default one.
  Document() = default;
  Document(const Document&) = delete;

  // What was read before a failure stays in the members, and callers count on it: after
  // OlderFormat they hand bytes on to the older reader, and CheckSettingsFile reads header.type.
  DocumentError Open(const std::string& path, DocumentKind asked) {
    if (const DocumentError error = ReadDocumentBytes(path, bytes, &systemError); error != kNoError) return error;
    base::ByteReader in(bytes);
    if (const DocumentError error = ReadFileHeader(in, header); error != kNoError) return error;
    // Asking for a session accepts whatever type the header names, so a key map file opened that
    // way becomes a KeyMap document and loads as a part. Any other kind asked for is kept, and the
    // signature is checked against it.
    kind = asked == DocumentKind::Session ? KindOfType(header.type) : asked;
    if (const DocumentError error = CheckFileSignature(kind, header); error != kNoError) return error;
    auto all = ReadSections(in);
    if (!all) return kind == DocumentKind::Session ? DocumentError::BadSectionHeader : DocumentError::Damaged;
    sections = std::move(*all);
    return kNoError;
  }

  // The section that a part document is read for.
  const Section* Part() const {
    // Mouse maps have no section kind of their own here and are looked up as KeyMap. The other
    // kinds are cast, so the values of DocumentKind and SectionKind must stay in step. The pointer
    // returned points into sections and is good only while this document lives.
    const auto wanted = kind == DocumentKind::MouseMap ? SectionKind::KeyMap : static_cast<SectionKind>(kind);
    const auto found = std::ranges::find(sections, wanted, &Section::kind);
    return found == sections.end() ? nullptr : &*found;
  }

  base::ByteVector bytes;
  DWORD systemError = ERROR_SUCCESS;
  FileHeader header;
  DocumentKind kind = DocumentKind::Session;
  std::vector<Section> sections;
};

// Reads a section whole before any of it reaches the session.
template <class Contents, class Put>
DocumentError ReadAndPut(const Section& section, Put put) {
  const auto contents = std::make_unique<Contents>();
  if (const DocumentError error = ReadContents(section, *contents); error != kNoError) return error;
  // A put step that returns nothing counts as successful; one that can refuse the contents returns
  // its own DocumentError.
  if constexpr (std::is_void_v<decltype(put(*contents))>) {
    put(*contents);
    return kNoError;
  } else {
    return put(*contents);
  }
}

// Carries one load through its sections. A session survives sections that fail, while a part
// document fails with its single section.
class Loader {
 public:
  Loader(const std::string& path, LoadOptions options) : path_(path), options_(options) {}

  DocumentError Load(const Document& document) {
    const LoadingScope loading;
    generation_ = document.header.generation;
    const bool bringsToolbars = document.kind == DocumentKind::Session || document.kind == DocumentKind::Toolbars;
    // Asked before ClearSettingsPartFiles and before any section is put in, so the answer concerns
    // the toolbars of the session as it was until now.
    if (bringsToolbars && IsSettingsPartLinked(SettingsPart::Toolbars)) TbDestroyExtra();
    if (document.kind != DocumentKind::Session) return LoadPart(document);
    if (!Site()) ClearSettingsPartFiles(SettingsPart::All);
    for (const Section& section : document.sections) {
      // A failed section is reported unless the load is quiet, and the rest still load. The
      // session as a whole then counts as loaded.
      if (LoadSection(section) == kNoError) continue;
      // Keeps ApplyLoadedConnection from taking a damaged connection section for a missing one and
      // resetting the current connection.
      parts.connectionRefused |= section.kind == SectionKind::Connection;
      if (!Quiet()) ShowMessage(IDS_SECTION_FAILED, kWarning, {std::string(SectionName(section.kind))});
    }
    return kNoError;
  }

  LoadedParts parts;

 private:
  bool Site() const { return options_.Has(LoadOption::SiteDefaults); }
  bool Quiet() const { return options_.HasAny(LoadOption::NoReport | LoadOption::Quiet); }

  DocumentError LoadPart(const Document& document) {
    const Section* section = document.Part();
    if (!section) return DocumentError::SectionNotFound;
    if (LoadSection(*section) != kNoError) return DocumentError::SectionFailed;
    // A linked section is left out because LoadLinked has just stored the linked file's path for
    // this part.
    if (!Site() && !section->linked) ClearSettingsPartFiles(DocumentKindToSettingsPart(document.kind));
    return kNoError;
  }

  DocumentError LoadLinked(const Section& section, SettingId fileSetting) {
    std::string name;
    if (const DocumentError error = ReadLink(section, name); error != kNoError) return error;
    // The links of a linked document are not followed.
    if (name.empty() || inLinked_) return kNoError;
    const auto found = filk::FullNameOfExisting(base::FolderOf(path_), name);
    if (!found) return DocumentError::LinkMissing;
    const std::string& path = *found;
    // Only a link straight back to the outer file needs this test. If A links to B and B to A, the
    // loop already ends in B, where inLinked_ is set.
    if (base::EqualsIgnoringCase(path, path_)) return DocumentError::CircularLink;
    // Restored on every return, so the next linked section of the same session is followed again.
    const base::ScopedValue linked(inLinked_, true);
    Document document;
    DocumentError error = document.Open(path, static_cast<DocumentKind>(section.kind));
    if (error == kNoError) error = LoadPart(document);
    // LoadPart never returns OlderFormat, so this error comes from Open, and bytes still holds the
    // file. LoadOlderDocument takes only session, toolbar and key map kinds; for others the error
    // stands. It applies what it reads itself, so nothing is added to parts here.
    if (error == DocumentError::OlderFormat &&
        LoadOlderDocument(static_cast<DocumentKind>(section.kind), path, document.bytes, LoadOption::Quiet)) {
      error = kNoError;
    }
    // Must follow LoadPart, which calls ClearSettingsPartFiles for the same part when the linked
    // file holds the contents itself.
    if (error == kNoError && !Site()) SetSettingText(fileSetting, path);
    return error;
  }

  DocumentError LoadSection(const Section& section) {
    // Skipping counts as success, so there is no warning and connectionRefused stays false.
    if (section.kind == SectionKind::Connection && options_.Has(LoadOption::SkipConnection)) return kNoError;
    const SettingId fileSetting =
        SettingsPartFileSetting(DocumentKindToSettingsPart(static_cast<DocumentKind>(section.kind)));
    if (section.linked && fileSetting != SettingId::None) return LoadLinked(section, fileSetting);
    switch (section.kind) {
      case SectionKind::Terminal:
        return LoadTerminal(section);
      case SectionKind::Connection:
        return ReadAndPut<ConnectionContents>(section, [&](const auto& contents) {
          // The assignment is also the test: settings that cannot be parsed leave parts.connection
          // empty and make the section fail.
          return (parts.connection = ParseConnection(contents)) ? kNoError : DocumentError::Damaged;
        });
      case SectionKind::Colors:
        return ReadAndPut<ColorContents>(section, PutColors);
      case SectionKind::WindowPlacement:
        // Site defaults never move the window. Otherwise parts.placement tells ApplyLoadedDocument
        // whether to lay out the window from the placement or from the size setting.
        return Site() ? kNoError : ReadAndPut<PlacementContents>(section, [&](const auto& contents) {
          if ((parts.placement = contents.placement.has_value())) PutPlacement(*contents.placement);
        });
      case SectionKind::Toolbars:
        return ReadAndPut<ToolbarContents>(section, [&](const auto& contents) {
          std::ranges::for_each(contents.toolbars, PutToolbar);
          parts.toolbars = !contents.toolbars.empty();
        });
      case SectionKind::KeyMap:
        return ReadAndPut<KeyMapContents>(section, [&](const auto& contents) {
          const DocumentError error = PutKeyMap(contents);
          // Set only once PutKeyMap has succeeded, since for site defaults these flags end up in
          // SiteParts.
          parts.keyMap = error == kNoError && contents.keys.has_value();
          parts.mouseMap = error == kNoError && contents.mouseMapRead;
          return error;
        });
      case SectionKind::Hotspots:
        return ReadAndPut<HotspotContents>(section, [&](const auto& contents) {
          parts.hotspots = !contents.items.empty();
          return contents.items.empty() || Periphery().LoadHotspots(contents.items, Site()) ? kNoError
                                                                                            : DocumentError::Damaged;
        });
      case SectionKind::Restrictions:
        return ReadAndPut<RestrictionContents>(section,
                                               [&](const auto& contents) { PutRestrictions(contents, Site()); });
      case SectionKind::FunctionKeys:
        return ReadAndPut<FunctionKeyContents>(section, PutFunctionKeys);
      case SectionKind::Menus:
        return ReadAndPut<MenuContents>(section, [](const auto& contents) {
          SetMenuModel(MenuKind::Main, contents.main);
          SetMenuModel(MenuKind::Context, contents.context);
        });
      case SectionKind::TabStops:
        return ReadAndPut<TabStopContents>(section, [](const auto& contents) {
          if (contents.columns) PutTabStops(*contents.columns);
        });
      // Section kinds without a case are passed over as loaded, so they raise no warning.
      default:
        return kNoError;
    }
  }

  DocumentError LoadTerminal(const Section& section) {
    if (section.version < 0) {
      ShowMessage(IDS_OBSOLETE_TERMINAL_SECTION, kWarning);
      return DocumentError::Damaged;
    }
    // ReadAndPut hands over the record as non-const, which lets it be adjusted here before it
    // reaches the session.
    const DocumentError error = ReadAndPut<SettingsRecord>(section, [&](SettingsRecord& record) {
      StoreFlags flags = kDocumentStore;
      if (Site() && SiteDefaultsRecord()) {
        flags.Clear(StoreFlag::KeepSiteLocked);
        CopySettingsRecord(*SiteDefaultsRecord(), record, flags);
        CopySettingsRecord(*SiteDefaultsRecord(), record, flags);
      } else if (generation_ == FileHeader::kWithoutTerminalId) {
        // Replaces the terminal id in the record before it is put in, so whatever a file of this
        // generation yielded for it is not used.
        ResetSettingToDefault(SettingId::TerminalId, record, DefaultSet::Site, StoreFlag::Internal);
      }
      // The site's values are in force as well, since the settings that it locks could not be given them otherwise.
      PutTerminalSettings(record, flags);
      parts.terminal = true;
    });
    // The settings as last saved or read are no longer known.
    if (error != kNoError) SavedSettingsRecord().reset();
    return error;
  }

  // A reference, so the caller's string must outlive the Loader; a temporary would dangle.
  const std::string& path_;
  LoadOptions options_;
  int generation_ = 0;
  bool inLinked_ = false;
};

// Settings that were read are put in at once. Without any, only session and connection documents
// go on: a start-up action of Open brings up the connection setup, except while the program is
// starting. Failing that, a refused section leaves the current connection alone, and a missing one
// resets it.
void ApplyLoadedConnection(DocumentKind kind, LoadOptions options, const LoadedParts& parts) {
  if (parts.connection) return PutConnection(*parts.connection, kind == DocumentKind::Connection);
  if ((kind != DocumentKind::Session && kind != DocumentKind::Connection) || options.Has(LoadOption::SkipConnection))
    return;
  if (GetSettingAs<StartupAction>(SettingId::StartupAction) == StartupAction::Open &&
      !App().state.Has(AppState::Starting)) {
    return RunConnectionSetup(ConnectionSetupKind::ConnectionDirectory);
  }
  if (parts.connectionRefused) return;
  CurrentConnection().ResetSettings();
  ApplyConnectionSettingChange();
}

}  // namespace

void ApplyLoadedDocument(DocumentKind kind, const std::string& path, LoadOptions options, const LoadedParts& parts) {
  if (kind == DocumentKind::Session && !options.Has(LoadOption::SiteDefaults)) App().settingsFile = path;
  if (kind == DocumentKind::Session && options.Has(LoadOption::SiteDefaults)) {
    // Assigns the whole structure, so flags from an earlier site file do not linger.
    SiteParts() = {.keyMap = parts.keyMap, .mouseMap = parts.mouseMap, .hotspots = parts.hotspots};
  }
  if (kind == DocumentKind::Toolbars && parts.toolbars) App().toolbarFile = path;
  if (parts.placement) {
    ApplyFullScreenLayout();
  } else if (kind != DocumentKind::Toolbars) {
    ApplyWindowSizeSetting();
  }
  if (!options.Has(LoadOption::SiteDefaults)) UpdateWindowTitle();
  UpdateFrameMenus();
  UpdateSystemMenuClose();
  const WindowPlacement& placement = SessionPlacement();
  if (placement.commandWindowOpen && placement.commandWindow.state == ShowState::Normal &&
      !App().state.Has(AppState::Starting) && FindCommandDescriptor(CommandId::CommandWindow).switchedOn) {
    Scripts().CreateCommandWindow();
  }
  if (parts.terminal) {
    Periphery().ValidatePrinterIfPending();
    NoteSettingsSaved();
  }
  if (parts.colors) InvalidateTerminal();
  ApplyLoadedConnection(kind, options, parts);
  // Comes last so that modified marks left by the steps above, the connection's included, are
  // cleared as well.
  if (!options.Has(LoadOption::SiteDefaults)) ClearSettingsModified(DocumentKindToSettingsPart(kind));
}

DocumentResult LoadDocumentFile(DocumentKind kind, const std::string& name, LoadOptions options) {
  // The full path is what gets stored as the settings file, what links are compared with, and what
  // their folder is taken from.
  const std::string path = win::FullPath(name);
  const bool site = options.Has(LoadOption::SiteDefaults);
  // A connection given on the command line wins over the document's. Set before the older-format
  // branch, so it holds there too.
  if (App().connectionOnCommandLine) options.Set(LoadOption::SkipConnection);
  Document document;
  DocumentError error = document.Open(path, kind);
  // Site defaults in the older format are not converted; they fall through to the error report.
  if (error == DocumentError::OlderFormat && !site) return LoadOlderDocument(kind, path, document.bytes, options);
  if (error == kNoError && site && document.header.type != DocumentType::Session)
    error = DocumentError::NotSiteDefaults;
  Loader loader(path, options);
  if (error == kNoError) error = loader.Load(document);
  if (error != kNoError) {
    ReportSettingsFileError(path, options.HasAny(LoadOption::NoReport | LoadOption::Quiet), error);
    return {false, error, document.systemError};
  }
  if (!site) loadedKind = document.kind;
  ApplyLoadedDocument(document.kind, path, options, loader.parts);
  return {true};
}

// The result comes from the header even if a later check fails. For a file that could not be read,
// it is the type of a default FileHeader.
DocumentType CheckSettingsFile(const std::string& path) {
  Document document;
  const DocumentError error = document.Open(path, DocumentKind::Session);
  return error == DocumentError::OlderFormat ? OlderDocumentType(document.bytes) : document.header.type;
}

std::optional<MenuContents> ReadDocumentMenus(const std::string& path) {
  Document document;
  const Section* section = document.Open(path, DocumentKind::Menus) == kNoError ? document.Part() : nullptr;
  std::string linkedFile;
  // Declared out here because section may come to point into it and is still read in the return
  // statement.
  Document linked;
  if (section && section->linked && ReadLink(*section, linkedFile) == kNoError) {
    section = linked.Open(linkedFile, DocumentKind::Menus) == kNoError ? linked.Part() : nullptr;
  }
  MenuContents contents;
  return section && ReadContents(*section, contents) == kNoError ? std::optional(contents) : std::nullopt;
}

DocumentKind LoadedDocumentKind() { return loadedKind; }

}  // namespace terminal
