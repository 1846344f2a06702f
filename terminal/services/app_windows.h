// The program's windows, as every part of it needs them: as owners of dialogs, and for the message loop.
#pragma once

#include <windows.h>

#include <optional>

#include "base/scope_guard.h"
#include "terminal/common/app_state.h"

namespace terminal {

inline constexpr char kMainWindowClass[] = "ksWindow";

HWND MainWindow();
void SetMainWindow(HWND window);
// The main window, or the container's frame while the session is embedded.
HWND GetTopLevelWindow(bool bringToFront = false);

// The owner for a message box or dialog: the stand-in, else whichever of the program's windows is in front.
HWND DialogOwner();
[[nodiscard]] base::ScopedValue<HWND> UseDialogOwner(HWND standIn);

// A window that handles its own keys before they are translated, such as a modeless dialog. Without a filter
// IsDialogMessage is used. The registration ends with the window.
using MessageFilter = bool (*)(HWND window, MSG& message);
void AddModelessWindow(HWND window, MessageFilter filter = nullptr);
bool FilterModelessMessage(MSG& message);

// Draws what waits to be drawn, and nothing else, so that the windows stay whole during a long piece of work.
void FlushPaintMessages();

// Shows the wait cursor, in the terminal window too, for the length of a scope. At its end the window under the
// pointer sets its own cursor again.
class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();

 private:
  std::optional<ScopedFlags<AppState>> busy_;
};

}  // namespace terminal
