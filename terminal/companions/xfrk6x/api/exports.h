// The kinds of function that xfrk6x and tqlk6x export. A session runs the transfers of one protocol; the block that it
// is made with must outlive it.
#pragma once

#include "terminal/companions/xfrk6x/api/service_block.h"

namespace terminal::xfer {

class Session;

using OpenSession = Session* WINAPI(TransferServiceBlock* block);
using SessionAction = void WINAPI(Session* session);
using SessionRequest = Status WINAPI(Session* session);
// `local` may have wildcards when sending, and be a folder or empty when receiving. `remote` may be empty wherever the
// other name or the sender can supply it.
using TransferFile = Status WINAPI(Session* session, const char* local, const char* remote);
using EndServer = Status WINAPI(Session* session, BOOL logOut);
// True when it was closed with OK, or after a transfer.
using RunDialog = BOOL WINAPI(TransferServiceBlock* block);

}  // namespace terminal::xfer
