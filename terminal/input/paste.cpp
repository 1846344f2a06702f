/*
 * Holds one pending paste and feeds it to TypeText in pieces. Starting a paste replaces the
 * pending text and tries to send the first piece at once; repeated ContinuePaste calls send the
 * rest, each piece moving the position on and setting the time the next is due. Empty text means
 * that nothing is waiting, the state that cancelling and finishing both leave.
 */
#include "terminal/input/paste.h"

#include <string>

#include "base/text.h"
#include "base/win/clipboard.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/ticks.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/engine/window/bell.h"
#include "terminal/input/executor.h"
#include "terminal/input/key_output.h"
#include "terminal/services/app_windows.h"

namespace terminal {
namespace {

struct PendingPaste {
  std::string text;  // with CR for every line end
  size_t position = 0;
  int64_t dueAt = 0;
};

PendingPaste paste;

}  // namespace

void StartPaste(std::string_view localText) {
  // CR LF is replaced first, so "a\r\nb" becomes "a\rb"; the other order would leave two CRs.
  // Position and due time return to 0.
  paste = {base::ReplaceAll(base::ReplaceAll(localText, "\r\n", "\r"), "\n", "\r")};
  ContinuePaste();
}

void PasteClipboard() {
  const auto text = win::ClipboardText(MainWindow());
  text ? StartPaste(*text) : TerminalBeep();
}

void CancelPaste() { paste = {}; }

// With a delay each line is a piece of its own, which gives the host time to take it.
bool ContinuePaste() {
  if (KeysGoToHost() && !paste.text.empty() && !IsConnected()) CancelPaste();
  if (paste.position == paste.text.size()) return false;
  if (NowMilliseconds() < paste.dueAt || IsSettingOn(SettingId::KeyboardLocked)) return true;

  const int delay = GetSetting(SettingId::PasteDelay);
  std::string piece = paste.text.substr(paste.position, GetSetting(SettingId::PasteBufferSize));
  if (const size_t lineEnd = piece.find('\r'); delay > 0 && lineEnd != piece.npos) piece.resize(lineEnd + 1);
  paste.position += piece.size();
  paste.dueAt = NowMilliseconds() + delay;
  // The piece is a copy, so clearing the paste here leaves it intact for TypeText and makes the
  // result false.
  if (paste.position == paste.text.size()) CancelPaste();

  const bool dataGeneral = GetSettingAs<TerminalType>(SettingId::TerminalType) == TerminalType::Dg215;
  TypeText(base::ReplaceAll(piece, "\r",
                            dataGeneral                            ? "\n"
                            : IsSettingOn(SettingId::AutoLineFeed) ? "\r\n"
                                                                   : "\r"),
           KeySource::Program);
  return !paste.text.empty();
}

}  // namespace terminal
