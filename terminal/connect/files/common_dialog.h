// The system's open and save dialogs as connections and transfers use them: centred, with help, in the newer style
// where the shell has it.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <string>

namespace terminal {

struct CommonFileDialog {
  bool save = false;
  std::string name;  // the proposal, then the choice
  std::string folder;
  std::string title;
  std::string button;
  UINT filterId = 0;  // pairs of a description and its patterns, each ended by the text's last character
  int filterIndex = 1;
  std::string fallbackName;  // proposed instead of a name that the dialog refuses
  DWORD flags = 0;
  DWORD helpContext = 0;  // 0: help on the title
  // Takes wildcards and lists of names too; `name` is then their folder followed by what was typed.
  bool keepTypedText = false;

  bool Run(HWND owner);
};

}  // namespace terminal
