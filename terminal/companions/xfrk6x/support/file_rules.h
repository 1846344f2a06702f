// What the settings say about a transferred file: its name on the other side, whether it is text, whether it takes
// part.
#pragma once

#include "terminal/companions/filk6x/file.h"
#include "terminal/companions/usek6x/message_box.h"
#include "terminal/companions/xfrk6x/support/session.h"

namespace terminal::xfer {

// A plain name that stays inside the folder it is joined to; nothing for a device, or a name with nothing left of it.
std::optional<std::string> LocalNameFor(const Session& session, std::string_view hostName);
std::string HostNameFor(const Session& session, std::string_view localPath);

// `localPath`, when the file is here, is looked into if its extension does not tell.
bool IsTextFile(const Session& session, std::string_view name, const std::string& localPath = {});
void ApplyTextRules(const Session& session, filk::File& file, Direction direction);
bool PassesFilter(const RecordD& filter, std::string_view name, std::optional<int64_t> modified);

Disposition DispositionOf(const Session& session);
// Gives Cancel when nobody is there to answer, and AskUser when the user cancels.
Disposition AskAboutExistingFile(const Session& session, unsigned textId, const std::string& name,
                                 usek::Buttons buttons);

int64_t ToSeconds(FILETIME time);
FILETIME ToFileTime(int64_t seconds);

}  // namespace terminal::xfer
