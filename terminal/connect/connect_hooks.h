// What connections, channels and transfers ask of the layers above them: file dialogs, settings documents, commands.
#pragma once

#include <windows.h>

#include <string>

#include "terminal/common/hook.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/companions/vcomNGx/settings/connection_settings.h"
#include "terminal/connect/files/file_request.h"

namespace terminal {

// The commands that this layer names, by their ids in the command table.
enum class ConnectCommand {
  ConnectionDirectory = 99,
  ConnectionSetup = 100,
  FileTransferSetup = 394,
  FileNewSession = 402,
};

struct ConnectHooks {
  // False when the user cancels.
  Hook<bool(FileRequest&)> RunOpenFileDialog;
  Hook<bool(FileRequest&)> RunSaveFileDialog;

  // Asks for a settings document and opens it.
  Hook<void()> OpenDocumentCommand;
  // Whether the document that was opened last holds only connection settings.
  Hook<bool()> IsConnectionDocument;
  // Loads a session document without its connection.
  Hook<bool(const std::string& path)> LoadSessionDocument;
  Hook<bool(DocumentKind, const std::string& path)> SaveDocumentFile;

  // Whether the command is switched off, as opposed to being locked for the moment.
  Hook<bool(ConnectCommand)> IsCommandDisabled;
  Hook<void(ConnectCommand)> RunCommand;
  // The session list gains a session of the connection's kind: a new session that takes the connection.
  Hook<void(HWND owner, const vcom::ConnectionSettings&)> FillSessionList;
  // The command window, when it exists.
  Hook<HWND()> CommandWindow;
};

inline ConnectHooks& ConnectUp() {
  static constinit ConnectHooks hooks;
  return hooks;
}

}  // namespace terminal
