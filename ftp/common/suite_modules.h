// How the programs of the FTP suite find each other's files and create the engine's objects.
#pragma once

#include <optional>
#include <string>

#include "base/com/ptr.h"
#include "base/win/handles.h"

namespace ftp {

enum class SuiteModule { Client, Dialogs, ShellExtension, Engine, EventReports, Socks, WindowsSockets };

// Looks beside `module` first, and never in the current folder.
std::optional<std::string> LocateSuiteModule(HMODULE module, SuiteModule wanted);
win::Library LoadSuiteModule(HMODULE module, SuiteModule wanted);

// Registers the engine once if need be. When that does not help, it shows the module's string
// `textId` and the interface's id.
bool CreateComObject(HMODULE module, UINT textId, UINT captionId, REFCLSID classId, REFIID interfaceId, void** object);
// True when the engine's registration was called.
bool RegisterEngineServer(HMODULE module);

// Loads the event-report library for the rest of the process.
bool BindReportEvent(HMODULE module);
inline bool BindReportEventForModule(HMODULE module) { return BindReportEvent(module); }

}  // namespace ftp
