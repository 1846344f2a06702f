// The command language of the command window and of scripts.
#pragma once

#include "ftp/companions/vFtpCom/session/session.h"

namespace ftp {

// Words are separated by blanks. Double quotes enclose a word with blanks, and inside them two
// stand for one. A line that begins with ";" is a comment.
HRESULT RunCommandLine(Session& session, std::string_view line, CommandSource source, std::string& errorText);

}  // namespace ftp
