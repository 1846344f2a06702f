// Sending a file through the system's simple mail interface.
#pragma once

#include <string>

namespace terminal {

// Opens the mail program's window for a new message that has the file attached.
void SendMailWithAttachment(const std::string& path, const std::string& shownName);

}  // namespace terminal
