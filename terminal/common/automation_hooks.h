// What the lower layers of the terminal ask of the automation object, the document object and the DDE server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "terminal/common/hook.h"
#include "terminal/common/suite_program.h"

namespace terminal {

enum class SettingId : std::int16_t;

struct AutomationHooks {
  Hook<void()> RegisterInRot;
  // Ends the DDE server's conversations; when the server is switched off and when the main window closes.
  Hook<void()> DdeServerShutdown;
  // Ends the conversations of the program's own DDE client; when the main window closes.
  Hook<void()> DdeClientTerminateAll;
  // The constant by which scripts name one value of an enumerated setting, such as "vcUNIX".
  Hook<std::string(SettingId, int value)> ScriptValueName;
  // The setting's automation property and the script's text of one value; empty for a setting that is no property.
  Hook<std::string(SettingId, int value)> DescribeSettingForScript;
  // The terminal programs of the suite that the product locator knows.
  Hook<std::vector<SuiteProgram>()> LocateSuitePrograms;
  // The product locator object (an ILocator), created on first need; null without one.
  Hook<void*()> LocatorObject;
  // The registered type library's path and version, and whether the automation object uses it; false without one.
  Hook<bool(std::string& path, unsigned& version, bool& inUse)> RegisteredTypeLib;
  // Makes the product locator's second interface ready for a session that a browser starts.
  Hook<void()> CreateLocatorObject2;
  // Forwards a command to the container of an embedded session.
  Hook<void(int commandId)> DocContainerCommand;
  // Shows a text in the status bar of the container of an embedded session.
  Hook<void(const std::string& text)> DocSetContainerStatusText;
  // The top-level window of the container that shows an embedded session, as a window handle; null without one.
  Hook<void*()> DocContainerTopWindow;
};

// Out of line, so that the table has one definition: the copies of an inline function's table, one in each object,
// may be given different alignments where the compiler vectorises the stores to it.
AutomationHooks& Automation();

}  // namespace terminal
