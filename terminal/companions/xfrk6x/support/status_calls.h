// What the exports of both transfer libraries share: the answers about a status object, the progress window, and
// the names of the files that a caller gives.
#pragma once

#include "terminal/companions/xfrk6x/support/session.h"

namespace terminal::xfer {

// For a failure before there is a session to hold it.
StatusObject* FailureWithoutSession(Status status);

UINT_PTR StatusCode(const StatusObject* object);
// The text of the status, cut to fit `size` with its terminating zero; gives its length.
UINT_PTR StatusText(const StatusObject* object, char* buffer, UINT_PTR size);
// The status again when the host or the system said more about it, else 0.
UINT_PTR ExtendedStatusCode(const StatusObject* object);
UINT_PTR ExtendedStatusText(const StatusObject* object, char* buffer, UINT_PTR size);

// A name without a folder of its own is in `folder`; no name at all is the folder itself.
std::string InFolder(const char* folder, const char* name);

// The progress of a transfer in the user-interface library's progress window.
void ShowInProgressWindow(HWND window, StatusEvent event, const StatusReport* report);

}  // namespace terminal::xfer
