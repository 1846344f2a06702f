// What a load has read, for the steps that wait until it is over. Section documents and older files share them.
#pragma once

#include "base/scope_guard.h"
#include "terminal/common/app_state.h"
#include "terminal/common/periphery_hooks.h"
#include "terminal/common/script_hooks.h"
#include "terminal/companions/vcomNGx/settings/connection_settings.h"
#include "terminal/settings/documents/documents.h"

namespace terminal {

struct LoadedParts {
  bool terminal = false;
  bool placement = false;
  bool toolbars = false;
  bool keyMap = false;
  bool mouseMap = false;
  bool hotspots = false;
  bool colors = false;  // the terminal is painted anew
  std::optional<vcom::ConnectionSettings> connection;
  bool connectionRefused = false;  // there was one, but it could not be read
};

// While the parts are put in, the window keeps its size, the on-screen keyboard waits and no change is recorded.
class LoadingScope {
 public:
  LoadingScope() { Periphery().UpdateKeyboardWindow(true); }
  ~LoadingScope() { Periphery().UpdateKeyboardWindow(false); }

 private:
  ScopedFlags<AppState> loading_{App().state, AppState::DocumentLoading};
  base::ScopedValue<bool> unrecorded_{Scripts().recordingSuppressed, true};
};

void ApplyLoadedDocument(DocumentKind kind, const std::string& path, LoadOptions options, const LoadedParts& parts);

DocumentResult LoadOlderDocument(DocumentKind kind, const std::string& path, base::ByteSpan bytes, LoadOptions options);
DocumentType OlderDocumentType(base::ByteSpan bytes);

}  // namespace terminal
