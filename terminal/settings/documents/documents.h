// The ways into and out of settings documents: a whole session, or one separable part of it.
#pragma once

#include <string>

#include "terminal/common/flags.h"
#include "terminal/settings/format/section_contents.h"

namespace terminal {

struct DocumentResult {
  bool done = false;
  DocumentError error = DocumentError::None;  // none, too, when the user has declined
  unsigned long systemError = 0;              // of the open, read or write that failed; 0 when none did

  explicit operator bool() const { return done; }
};

enum class LoadOption : unsigned {
  NoReport = 0x02,  // an older file still reports its errors
  Quiet = 0x04,     // nothing is reported
  SkipConnection = 0x200,
  SiteDefaults = 0x800,  // the terminal settings become the site's, and the restrictions cannot be lifted
};
TERMINAL_FLAGS(LoadOptions, LoadOption);

// Asked for a session, it loads a part document as what that is. A document whose framing is damaged changes nothing;
// in a session document a damaged section is reported and left out.
DocumentResult LoadDocumentFile(DocumentKind kind, const std::string& path, LoadOptions options = {});
DocumentType CheckSettingsFile(const std::string& path);
// The menus of a session or menu document, without installing them.
std::optional<MenuContents> ReadDocumentMenus(const std::string& path);
// The kind of the document that was loaded last, or is being loaded.
DocumentKind LoadedDocumentKind();

enum class SaveOption : unsigned {
  ColorsToSettings = 0x01,  // the colour texts also go into the session's settings
  FinalName = 0x02,         // no extension is added, an existing file is checked, and only that is reported
  Quiet = 0x04,
  Troubleshooting = 0x40,  // the toolbars will load as the troubleshooting toolbar
  AskToReplace = 0x80,     // with FinalName
  NeverReplace = 0x100,    // with FinalName
  KeepDocumentName = 0x800,
  Copy = 0x1000,  // the session stays as it is, modified or not
};
TERMINAL_FLAGS(SaveOptions, SaveOption);

// What a part document is to hold instead of the session's whole part.
struct SaveChoice {
  std::optional<ColorContents> colors = {};
  std::string toolbarName = {};
};

DocumentResult SaveDocumentFile(DocumentKind kind, const std::string& path, SaveOptions options = {},
                                const SaveChoice& choice = {});
// The name is in `folder`; an empty folder stands for the user's own.
DocumentResult SaveDocumentFile(DocumentKind kind, const std::string& folder, const std::string& name,
                                SaveOptions options, const SaveChoice& choice = {});
bool IsLinkedFileName(const std::string& path);

}  // namespace terminal
