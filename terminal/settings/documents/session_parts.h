// Takes the parts of the running session as the contents of sections, and puts such contents into it. A part that
// cannot be put in whole is refused, and the session keeps what it had.
#pragma once

#include "terminal/common/settings/settings.h"
#include "terminal/companions/vcomNGx/settings/connection_settings.h"
#include "terminal/settings/format/section_contents.h"

namespace terminal {

// How the values of a document are stored.
inline constexpr StoreFlags kDocumentStore = {StoreFlag::Unmarked, StoreFlag::DocumentOnly, StoreFlag::Quiet,
                                              StoreFlag::KeepSiteLocked};

void PutTerminalSettings(const SettingsRecord& record, StoreFlags flags = kDocumentStore);
// Every page scrolls whole again, without split lines.
void ResetScrollingRegion();

ConnectionContents TakeConnection();
// Nothing when the communications library refuses the texts.
std::optional<vcom::ConnectionSettings> ParseConnection(const ConnectionContents& contents);
// Ends the running connection and makes the new one, as the start-up action says; an equal one is kept.
void PutConnection(const vcom::ConnectionSettings& settings, bool connectionDocument);

KeyMapContents TakeKeyMap();
DocumentError PutKeyMap(const KeyMapContents& contents);

// Without a name, all that documents hold.
ToolbarContents TakeToolbars(const std::string& onlyName = {});
RestrictionContents TakeRestrictions();
void PutRestrictions(const RestrictionContents& contents, bool siteDefaults);
FunctionKeyContents TakeFunctionKeys();
void PutFunctionKeys(const FunctionKeyContents& contents);
TabStopContents TakeTabStops();
void PutTabStops(const std::vector<int>& columns);
void PutPlacement(WindowPlacement placement);

// Makes the session as it is now the one that a hard reset returns to, and that changes are measured against.
void NoteSettingsSaved();

}  // namespace terminal
