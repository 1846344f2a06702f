// What the GDI layer reads of the desktop integration's state, and what it calls there. The desktop integration keeps
// the one up to date and fills the other.
#pragma once

#include <windows.h>

#include "base/win/handles.h"
#include "xserver/core/records/window.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/support/hook.h"

namespace xserver {

struct DesktopWindowState {
  HWND screenWindow = nullptr;
  // The whole X screen is one Windows window. Fixed for a generation, when the screen is made.
  bool screenWindowMode = false;
  // In desktop mode: the screen window, which is normally hidden, stands in for the Windows desktop.
  bool screenWindowShown = false;
  WindowRec* backdrop = nullptr;  // the top-level window that covers the whole screen
  Offset scroll;                  // the root's point in the corner of the screen window

  int pointerRelayCount = 0;   // the pointer is over another program's window
  bool pointerWarped = false;  // the next motion message is the echo of a warp

  Offset ScrollPosition() const { return SettingOn(Setting::FramedScreenWindow) ? Offset{} : scroll; }
};

// Defined once: the copies of an inline variable, one in each object, may be given different alignments where the
// compiler vectorises the stores to it.
extern DesktopWindowState desktopState;

struct GdiHooks {
  // The region, in client coordinates, is to be invalidated when Windows has finished moving or sizing.
  Hook<void(HWND, win::Region)> QueueDeferredInvalidate;
  Hook<PropertyRec*(Atom, WindowRec&)> FindToplevelProperty;
  Hook<void(HWND, bool enable)> EnableIme;
  Hook<Time()> NextEventTime;
  Hook<uint32_t(uint32_t)> JisToSjis;
  Hook<void(KeyCode first, int count)> KeyboardRemapped;  // by a client
  Hook<int()> FreeGdiResourcesPercent{100};               // asked on Windows 95 and 98 only
  // Around a change of the window tree that moves or sizes Windows windows of the desktop. Brackets may nest.
  Hook<void()> BeginWindowTreeWork;
  Hook<void()> EndWindowTreeWork;
  // After a client has become a selection's owner.
  Hook<void(Atom selection)> ClipboardSelectionOwnerHook;
  // The screen is closed: what the clipboard bridge noted for importing the Windows clipboard is stale.
  Hook<void()> ClearClipboardImportState;
};

inline GdiHooks gdiHooks;

}  // namespace xserver
