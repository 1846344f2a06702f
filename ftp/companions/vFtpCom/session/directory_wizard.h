// The engine's side of the directory-definition wizard, whose pages are in vFtpLLib.dll.
#pragma once

#include "ftp/companions/vFtpCom/session/session.h"

namespace ftp {

// Lets the user define the listing of the current directory. S_OK when the rule has changed.
HRESULT RunDirectoryDefinition(Session& session);

}  // namespace ftp
