// What a change of each setting means for the running server, page by page: taken at once, acted on, or noted for
// the next reset or start.
#pragma once

#include <windows.h>

#include <cstdint>

#include "xserver/companions/settings_dialog/settings_dialog_messages.h"
#include "xserver/frontend/changes/pending_changes.h"

namespace xserver {

struct PageHandlers {
  SettingsPage page;
  void (*select)(HWND pageWindow);
  void (*close)(int closeCode);
  LRESULT (*command)(int id, LPARAM data);
  // The data is an int32_t* for the value, or a record of the page's own.
  LRESULT (*query)(int item, LPARAM data);
  LRESULT (*set)(int item, LPARAM data);
  // True when the page knows the setting.
  bool (*apply)(int setting);
};

// Null for a page that is not in the table.
const PageHandlers* FindPageHandlers(SettingsPage page);
const PageHandlers& FirstPageHandlers();

}  // namespace xserver
