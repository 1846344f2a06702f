// The client starter's COM object: the X server registers with it, tells it of its windows and state, and connects
// the sinks through which the client starter asks things of the server.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <string>

#include "base/com/object.h"
#include "xserver/companions/ztstart_link/client_starter_link.h"
#include "xserver/companions/ztstart_link/connection_point.h"

namespace ztstart {

// What the object hands on to the client starter's window.
struct StarterEvents {
  std::function<void(const std::string& note)> Note;
  std::function<HWND()> Window;
  // The process of the server that has registered.
  std::function<void(DWORD processId)> Registered;
  // No display manager has answered, and the user wants a terminal session instead.
  std::function<void()> TerminalSessionWanted;
  // The server asks for a definition file to be edited.
  std::function<void(const std::string& path)> EditWanted;
};

class StarterObject final : public com::Object<IZtClientStarter, IConnectionPointContainer> {
 public:
  explicit StarterObject(StarterEvents events);
  ~StarterObject() override;

  STDMETHODIMP Register(long processId, LONGLONG instance, BSTR programPath, BSTR commandLine, BSTR profileFile,
                        BSTR profileText, long version) override;
  STDMETHODIMP GetWindow(LONGLONG* window) override;
  STDMETHODIMP OpenDefinition(BSTR path) override;
  STDMETHODIMP UpdateWindow(long code, LONGLONG value) override;
  STDMETHODIMP UpdateState(long code, LONGLONG value) override;
  STDMETHODIMP RequestTerminalSession() override;

  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override;
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

  // The server's sinks; null while it has none connected.
  com::Ptr<IZtClientStarterNotify> Notify() const;
  com::Ptr<IZtToolsNotify> Tools() const;
  com::Ptr<IZtViewNotify> View() const;
  void DisconnectAll();

  HWND ScreenWindow() const { return screenWindow_; }

 private:
  StarterEvents events_;
  std::array<com::Ptr<ConnectionPoint>, 4> points_;
  HWND screenWindow_ = nullptr;
};

}  // namespace ztstart
