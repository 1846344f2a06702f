#include <cstdlib>

#include "terminal/companions/vcomNGx/settings/settings_text.h"

using namespace terminal::vcom;

// Whatever a text has set, the text that is written for it sets again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ConnectionSettings settings;
  settings.SetText(Property::Type, size % 2 ? "TELNET" : "COM1");
  ConnectionSettings copy = settings;
  ApplySettingsText(settings, std::string(data, data + size));
  settings.SetText(Property::Password, "");
  if (ApplySettingsText(copy, FullSettingsText(settings)) != Error::None || !copy.SameSettings(settings)) std::abort();
  return 0;
}
