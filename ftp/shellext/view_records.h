// One record for each browser window of this thread that shows a view of the extension. Through
// them the sessions reach the views.
#pragma once

#include <functional>
#include <optional>

#include "ftp/common/engine.h"

namespace ftp {

// What a session may ask of a view. Each of these may run the thread's messages.
class SessionView {
 public:
  virtual IUnknown* AsObject() = 0;
  virtual std::optional<std::string> CurrentRemotePath() const = 0;
  virtual void RefreshThroughBrowser() = 0;
  virtual void ShowBusy(bool busy) = 0;
  virtual void ShowConnection(bool connected) = 0;

 protected:
  ~SessionView() = default;
};

// The view takes the place of the window's earlier one. The namespace root's has no engine.
void RegisterView(HWND window, IShellBrowser* browser, SessionView& view, IFtpEngine* engine);
// Nothing happens when another view has taken its place.
void UnregisterView(SessionView& view);
bool AnyViewIsOpen();
// Every thread's records released, when the library is unloaded.
void DestroyViewRecords();

// A marked view is refreshed when the busy period ends.
void MarkExplorerViews();
// For a change in the list of sites: the root's views too, in whatever window.
void MarkSiteLists();
// Marks the engine's views of that directory, and unmarks its others.
void MarkViewsOfPath(IFtpEngine* engine, const std::string& path);
void RefreshMarkedViews();

// The engine's views, and those of the namespace root.
void ForViewsOf(IFtpEngine* engine, const std::function<void(SessionView&)>& action);
// The single-folder windows that show the engine's folders. It waits a little for each to go.
void CloseWindowsOf(IFtpEngine* engine);

}  // namespace ftp
