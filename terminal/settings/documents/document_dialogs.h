// The dialogs in which a settings document is chosen.
#pragma once

#include <optional>
#include <string>

#include "terminal/common/settings/modified_parts.h"

namespace terminal {

struct DocumentToOpen {
  std::string path;
  DocumentKind kind = DocumentKind::Session;
  bool newWindow = false;
  bool link = false;
  bool connect = true;
};

struct DocumentToSave {
  std::string path;
  DocumentKind kind;
  bool shortcut;
};

std::optional<DocumentToOpen> AskDocumentToOpen();
std::optional<DocumentToSave> AskDocumentToSave();

// A name for a new document, made from the connection and without an extension; empty when that tells nothing.
std::string DefaultDocumentName();

}  // namespace terminal
