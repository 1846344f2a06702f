// The framework's component libraries of a session: loaded beside the program, created in their fixed order, told
// of what concerns them, and deleted again.
#pragma once

#include <windows.h>

#include <array>

#include "base/win/handles.h"
#include "hostsession/companions/components/component.h"

namespace hostsession::shell {

using components::Component;

using ComponentId = components::ComponentKind;
using ComponentOrdinal = components::ComponentOrdinal;
inline constexpr size_t kComponentCount = 16;

class Components {
 public:
  Components();

  // Stops at the first component that cannot be made; false then. The DDE component is made only when asked.
  bool Create(DWORD instance, HWND mainWindow, UINT startupMessage, bool withDde);
  // Every component, also those never made, in the order that the libraries need.
  void Delete();

  Component* Handle(ComponentId id) const { return handles_[size_t(id)]; }

  // A forwarded operation of the library that owns the concern; null when the library lacks it.
  template <class Function>
  Function* Operation(ComponentId id, components::ComponentOrdinal ordinal) const {
    const HMODULE library = libraries_[size_t(id)];
    return reinterpret_cast<Function*>(
        reinterpret_cast<void (*)()>(library ? GetProcAddress(library, MAKEINTRESOURCEA(WORD(ordinal))) : nullptr));
  }

 private:
  std::array<win::Library, kComponentCount> libraries_;
  std::array<Component*, kComponentCount> handles_{};
};

// The BASIC-engine server, made only for a session whose record asks for it.
class BasicServer {
 public:
  BasicServer();
  bool Create(DWORD instance, HWND mainWindow, IDispatch* automation);
  void Delete();
  UINT Message() const { return message_; }
  LRESULT Dispatch(WPARAM wParam, LPARAM lParam) const;
  void Activated(HWND mainWindow) const;
  void ReportError(DWORD instance, int error) const;
  void AbortScript(DWORD instance) const;
  void Signal(DWORD instance, int signal, int code) const;

 private:
  template <class Function>
  Function* Operation(components::BasicOrdinal ordinal) const {
    return reinterpret_cast<Function*>(
        reinterpret_cast<void (*)()>(library_ ? GetProcAddress(library_, MAKEINTRESOURCEA(WORD(ordinal))) : nullptr));
  }

  win::Library library_;
  Component* client_ = nullptr;
  UINT message_ = 0;
};

}  // namespace hostsession::shell
