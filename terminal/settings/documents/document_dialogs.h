// The dialogs in which a settings document is chosen.
#pragma once

#include <windows.h>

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

// The type of the settings document that was opened last, from 1, in the order of the dialogs' type list: the type
// that it was opened as, whatever else has been loaded since.
constexpr int kSessionDocumentType = 1;
constexpr int kConnectionDocumentType = 7;
void SetCurrentDocumentType(DocumentKind kind);
int GetDocumentKind();

// An item of a file list drawn by its owner: an older settings file shows the title stored in it beside its name.
void DrawFileWithTitle(const DRAWITEMSTRUCT& item);

// A name for a new document, made from the connection and without an extension; empty when that tells nothing.
std::string DefaultDocumentName();

}  // namespace terminal
