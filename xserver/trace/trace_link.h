// What the protocol trace asks of the server's front end, which fills these at start: the settings library's defaults,
// configuration and dialog services, and a progress dialog for a long conversion. Unfilled, a default is 0 or empty,
// no message is taken before the dialogs, and a conversion shows no progress.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "xserver/core/settings/setting_table.h"
#include "xserver/core/support/hook.h"

namespace xserver::trace {

// A progress dialog with a bar of `steps` steps and two labelled lines of text; its Cancel button calls `cancel`.
struct ProgressRequest {
  HINSTANCE instance;
  std::string title;
  std::string firstLabel;
  std::string firstText;
  std::string secondLabel;
  std::string secondText;
  std::string cancelCaption;
  int steps;
  void (*cancel)();
};

class ProgressView {
 public:
  virtual ~ProgressView() = default;
  virtual void Update(int step) = 0;
};

// The numbers by which the settings library tells the trace's dialogs apart.
enum class StoreDialogKind : int { FilterOrFile = 2, Trace = 3, WindowPick = 9 };

struct TraceLink {
  Hook<int32_t(Setting)> NumericDefault;
  Hook<std::string(StringSetting)> StringDefault;
  Hook<std::string()> CurrentConfiguration;
  Hook<HINSTANCE()> LanguageLibrary;
  Hook<void(HWND)> RegisterModelessDialog;
  // Sees every message of the trace's dialogs and of their file dialogs first; what it gives is the dialog
  // procedure's result for a message that the dialog does not answer itself.
  Hook<INT_PTR(HWND, UINT, WPARAM, LPARAM, StoreDialogKind)> DialogMessage;
  // True when the message has been handled for a dialog and goes no further.
  Hook<bool(MSG&)> PreFilterMessage;
  // At most limit - 1 characters: the drive and the file name, and "..." for the folders that do not fit.
  Hook<std::string(const std::string&, size_t limit)> ShortenDisplayPath;
  // The editor that the settings choose, else the system's; reports when none starts.
  Hook<void(HWND, const std::string&)> OpenTextFileInEditor;
  // Shown at once; gone when the view is.
  Hook<std::unique_ptr<ProgressView>(const ProgressRequest&)> OpenProgress;
};

inline TraceLink traceLink;

}  // namespace xserver::trace
