// Saving and opening one part of the settings through the File menu's dialogs, as a user does.
#pragma once

#include <string>

#include "terminal/resources/documents_ids.h"
#include "terminal/testing/terminal_test.h"

namespace terminal {

// `type` is a word of the file type to choose; an opened file can stay linked to the session.
inline void DocumentThroughFileMenu(const TerminalProgram& terminal, CommandId command, const std::string& type,
                                    const std::string& name, bool link) {
  constexpr int kFileTypeList = 0x470;
  constexpr int kWmCommand = 0x111;
  constexpr int kSelectionEndOk = 9;
  terminal.Run(command);
  const Window dialog = Desktop::WaitForDialog(command == CommandId::FileOpen ? "Open" : "Save");
  const Window types = dialog.Item(kFileTypeList);
  for (const std::string& offered : types.Items()) {
    if (offered.find(type) == std::string::npos) continue;
    types.Select(offered);
    types.Parent().Send(kWmCommand, (kSelectionEndOk << 16) | kFileTypeList, types.Handle());
  }
  if (link) dialog.Item(IDC_OPEN_LINK).SetChecked(true);
  dialog.Child({.className = "Edit"}).SetText(name);
  dialog.Command(testing::kIdOk);
  dialog.WaitUntilGone();
}

}  // namespace terminal
