// The terminal's side of the BASIC engine, a library that is loaded when it is first needed. A result is 0 or an error
// number; with `report` a failure is shown too.
#pragma once

#include <windows.h>

#include <oaidl.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace terminal {

struct HostScript;

int NbRunScriptFile(const std::string& file, const std::string& arguments, bool report);
int NbRunScriptText(std::string_view source, bool report);
// True when the engine accepted the script; otherwise the engine's error number goes to `resultCode`.
bool NbCompileScriptFile(const std::string& file, bool report, int* resultCode = nullptr);
bool NbCompileScript(std::string_view source, bool report, int* resultCode = nullptr);
bool NbEditScript(const std::string& file);
bool NbIsEngineScript(const std::string& file);
// Gives the reply for the host.
std::string NbRunHostScript(const HostScript& script);

// The engine's requests come as the registered message of this number.
UINT NbServiceMessageId();
LRESULT NbServiceRequest(WPARAM kind, LPARAM record);

bool NbIsScriptRunning();
bool NbIsHostScriptRunning();
void NbStopScript();
bool NbStopRequested();
// An error of the engine's Application object, passed to the engine for the running script.
void NbRaiseError(int code);
// Whether the program, or with `ending` Windows, may close now. A running script is stopped, and the close follows.
bool NbQueryClose(bool ending);
void NbFreeEngine(bool ending);

// A script's array that an automation member was given (a Variant of nb::kEngineArrayType), read through the engine.
std::optional<int> NbArrayDims(const VARIANT& array);
std::optional<std::pair<LONG, LONG>> NbArrayBounds(const VARIANT& array);
// The element is a new Variant, which the caller clears.
bool NbArrayElement(const VARIANT& array, LONG index, VARIANT* element);

HWND NbGetDialogWindow();
void NbKeepDialogOnTop();
std::optional<std::string> NbGetEngineVersion();

}  // namespace terminal
