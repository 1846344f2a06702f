// A small document container for tests: it opens a document file in the program that its class names and shows it
// in place in its own frame, with the menus of both merged in the frame's menu bar and the document's status texts in
// the frame's status bar.
#pragma once

#include <windows.h>

#include <string>

namespace testing::container {

inline constexpr char kFrameClass[] = "SuiteTestContainer";
// The container's own menu groups: File, then View in the container group, then Window.
inline constexpr const char* kOwnMenus[] = {"&File", "&View", "&Window"};

// A WM_COMMAND that the frame hands to the document as its command OLECMDID_PROPERTIES.
inline constexpr int kDocumentPropertiesCommand = 101;

// Runs until the frame is closed; gives the exit code: 0, or 1 when the document could not be opened.
int RunContainer(const std::string& file);

}  // namespace testing::container
