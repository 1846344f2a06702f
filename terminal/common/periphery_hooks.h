// What the change handlers of settings and the settings documents ask of printing, the on-screen keyboard, hotspots
// and colour schemes. Each of these installs its own entries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "terminal/common/hook.h"

namespace terminal {

enum class SettingId : std::int16_t;

struct PeripheryHooks {
  // `force` also closes a job that is to be closed by hand.
  Hook<void(bool force)> ClosePrinterOutput;
  // The printer's rows or columns have changed while a job is open.
  Hook<void()> PrinterPageSizeChanged;
  // Another printer has been named.
  Hook<void()> PrinterChanged;
  // The main window is going: the printer's DEVMODE and DEVNAMES are freed.
  Hook<void()> FreePrinterDevMode;
  Hook<void()> ValidatePrinterIfPending;
  // For scripts; each is false after a failure. The text is in the local character set, and is a job of its own.
  Hook<bool()> ValidatePrinterSelection;
  Hook<bool(std::string_view text)> PrintText;
  Hook<bool(const std::string& path)> PrintTextFile;
  Hook<bool()> PrintAll;
  Hook<void(int orientation)> SetPrinterOrientation;

  // One of the on-screen keyboard's settings has changed, or the flat look that it follows.
  Hook<void(SettingId)> KeyboardWindowSettingChanged;
  // Keeps it from being redrawn while many settings change.
  Hook<void(bool hold)> UpdateKeyboardWindow;
  // Stores the names of the keyboards that suit the machine into the built-in defaults.
  Hook<void()> StoreKeyboardNameDefaults;

  // The header and the records, as a document holds them; an empty item tells that one could not be made.
  Hook<std::vector<base::ByteVector>()> SaveHotspots;
  // False, with nothing changed, when an item is damaged.
  Hook<bool(const std::vector<base::ByteVector>&, bool siteDefaults)> LoadHotspots;
  Hook<void()> CreateDefaultHotspots;
  // Installed by the document reader: loads the site defaults' hotspots; false when its document holds none.
  Hook<bool()> LoadSiteHotspots;
};

inline PeripheryHooks& Periphery() {
  static constinit PeripheryHooks hooks;
  return hooks;
}

}  // namespace terminal
