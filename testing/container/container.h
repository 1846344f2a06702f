// A small document container for tests: it opens a document file in the program that its class names and shows it
// in place in its own frame, with the menus of both merged in the frame's menu bar and the document's status texts in
// the frame's status bar. It can also play a web browser that offers its events to the document.
#pragma once

#include <windows.h>

#include <string>

namespace testing::container {

inline constexpr char kFrameClass[] = "SuiteTestContainer";
// The container's own menu groups: File, then View in the container group, then Window.
inline constexpr const char* kOwnMenus[] = {"&File", "&View", "&Window"};

// WM_COMMANDs that a test sends to the frame. The first hands the document the command OLECMDID_PROPERTIES.
inline constexpr int kDocumentPropertiesCommand = 101;
// The view of the document is hidden or shown again, as a container does whose window is covered for a while.
inline constexpr int kHideDocumentCommand = 102;
inline constexpr int kShowDocumentCommand = 103;
// As a browser: it navigates away from the document and closes it, navigates back to it and opens it again, quits,
// or ends its event connections without quitting.
inline constexpr int kLeaveDocumentCommand = 104;
inline constexpr int kReturnToDocumentCommand = 105;
inline constexpr int kQuitBrowserCommand = 106;
inline constexpr int kDropEventSinksCommand = 107;

struct ContainerOptions {
  // When set, the container plays a web browser and logs what it sees of the document's event sink in this file.
  std::string browserLog;
  // When set, the container offers no document site: it activates the document in place as an OLE object.
  bool withoutDocumentSite = false;
};

// Runs until the frame is closed; gives the exit code: 0, or 1 when the document could not be opened.
int RunContainer(const std::string& file, const ContainerOptions& options = {});

}  // namespace testing::container
