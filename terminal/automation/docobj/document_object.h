// The terminal as a document in a container: a web browser or another document host shows the live terminal window in
// its own frame. The object is aggregated with the Application object and made when a container first asks for it.
#pragma once

#include <windows.h>

#include <ole2.h>

#include <string>

namespace terminal::automation {

// The inner unknown of a new document object whose outer object is `outer`.
HRESULT CreateDocObject(IUnknown* outer, REFIID iid, IUnknown** inner);
// Whether the interface is one of those that the document object answers.
bool IsDocumentInterface(REFIID iid);

// Called on WM_CLOSE of the main window: whether the normal close goes on. While the container shows the session the
// close is ignored; once the container has closed the document, the session returns to a window of its own when the
// user keeps it, else the close goes on.
bool DocCloseEmbedded();
void InstallDocumentCloseGuard();
// Shows the session in its container, when the focus comes to it before the container has shown it.
void DocShowInContainer();
// Shows the session in the container's window at once.
HRESULT DocShowInPlace();
// Hands the text to the status bar of the container's frame; E_FAIL when there is no document object or frame.
HRESULT DocSetContainerStatusText(const std::string& text);
// The top-level window of the container that shows the session; null without one.
HWND DocContainerTopWindow();
// Hands a command to the container, or sounds the bell when there is none to take it.
void DocContainerCommand();

}  // namespace terminal::automation
