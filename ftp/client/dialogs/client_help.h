// The main frame's help: the help file's contents, and the What's This mode, in which the next click
// shows the help of the pane clicked.
#pragma once

#include <windows.h>

#include <vector>

namespace ftp {

struct HelpEntry {
  HWND window;  // a null window ends a table
  DWORD helpId;
};

class CClientHelp {
 public:
  virtual ~CClientHelp() = default;
  virtual bool HelpTopics(HWND window, UINT command, ULONG_PTR data);
  // 0 when the key is not in the table.
  virtual DWORD HelpIdOf(HWND key, const std::vector<HelpEntry>& table);
  // True when a help id was found for the window clicked.
  virtual bool WhatsThisMode(HWND frame, const std::vector<HelpEntry>& table);
};

}  // namespace ftp
