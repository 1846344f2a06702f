// What the core and the graphics layers need of the desktop integration, which fills the table.
#pragma once

#include <span>

#include "xserver/core/protocol/events.h"
#include "xserver/core/support/hook.h"

namespace xserver {

struct ClientRec;
struct DeviceIntRec;
struct DrawableRec;
struct GCRec;
struct PropertyRec;
struct WindowRec;

struct DesktopHooks {
  // Each generation, in the order of the calls.
  Hook<void()> SettingsLoaded;
  Hook<bool()> RegisterClientWindowClass{true};
  Hook<void()> InitOutput;  // fills screenInfo and calls AddScreen
  Hook<void()> InitInput;
  Hook<void()> ClearIconicWindows;
  Hook<void()> InitSelectionAtoms;
  Hook<void()> FreeGenerationData;  // keyboard maps, selection atoms; the screen is gone by then
  Hook<void()> UnregisterClientWindowClass;

  // Input.
  Hook<uint32_t()> TimeSinceLastInputEvent;
  Hook<bool(KeyCode, DeviceIntRec&)> LegalModifier{true};  // whether the key may be a modifier

  // Clients.
  Hook<void(ClientRec&)> HandleLastClientGone;
  Hook<bool()> LocalWindowManagerActive;  // the detected window manager is the server's own

  // Drawing: true when it drew the segments as rectangles.
  Hook<bool(DrawableRec&, GCRec&, std::span<const Segment>)> MergeWideSegments;
};

inline DesktopHooks desktopHooks;

}  // namespace xserver
