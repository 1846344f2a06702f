// The login script of a remote X client definition, line by line: the prompt that each line waits for, the response
// that answers it and its flags.
#pragma once

#include <windows.h>

#include <vector>

#include "xserver/companions/ztstart/script/login_script.h"

namespace ztstart {

// True when the user has changed the script and chosen OK; the script then holds the lines as edited.
bool EditLoginScript(HWND owner, std::vector<ScriptLine>& script);

}  // namespace ztstart
