// The commands of the File menu that concern settings documents.
#pragma once

#include <string>

#include "terminal/common/settings/modified_parts.h"

namespace terminal {

// Each is true when a document was loaded, or handed to another session.
bool OpenDocumentCommand();
// While this session is connected, a session document opens in a new one.
bool OpenDocumentFile(const std::string& path, DocumentKind kind = DocumentKind::Session);

// A part goes to its linked document when it has one; otherwise the whole session is saved.
bool SaveDocument(DocumentKind kind = DocumentKind::Session);
bool SaveDocumentDialog();
// Saves a copy: the session keeps its document and its modified state.
bool SaveDocumentAs();

// Offers to save what has changed; false when the user cancels or the save fails.
bool AskSaveChanges(DocumentKind kind = DocumentKind::Session);
bool AskSaveChangesBeforeReset();

// Gives the file commands their functions, and the lower layers their file dialogs.
void InstallDocuments();

}  // namespace terminal
