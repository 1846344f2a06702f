// The screen saver. Only ForceScreenSaver starts it: the times are kept and reported, no more.
#pragma once

#include "xserver/core/records/screen.h"

namespace xserver {

enum class SaverStyle : uint8_t { Blanked, NotSaved, Tiled, Black };

struct ScreenSaverSettings {
  uint32_t time = 600'000;  // ms
  uint32_t interval = 600'000;
  bool preferBlanking = true;
  bool allowExposures = true;
};

struct ScreenSaver {
  ScreenSaverSettings settings;
  bool on = false;
  SaverStyle style = SaverStyle::NotSaved;
  WindowRec* window = nullptr;
  XID windowId = kNone;
  // For an extension; true means that it has dealt with the action.
  Hook<bool(ScreenRec&, SaverAction, bool forced)> ExternalScreenSaver;
};

inline ScreenSaver screenSaver;

// The time of the last keyboard or pointer event, which the desktop notes; forcing the saver counts as one.
inline Time lastDeviceEventTime = 0;

// `mode` says what Force does.
void SaveScreens(SaverAction action, ScreenSaverMode mode = ScreenSaverMode::Reset);

void RegisterScreenSaverRequests();

}  // namespace xserver
