// The ways in which a session comes to be connected: the commands of the Connection menu, start-up, and scripts.
#pragma once

#include "terminal/companions/vcomNGx/connection.h"

namespace terminal {

// The Connect command.
void ConnectSession();
// The Disconnect command, which asks first.
void CloseConnectionCommand();
// Asks whether the connection may be ended, and beeps instead while leaving is disabled.
bool RequestDisconnect(bool ask);

enum class ConnectionSetupKind { StartupAction, Setup, ConnectionDirectory, PhoneDirectory, OpenSettings };

void RunConnectionSetup(ConnectionSetupKind kind);
// Resumes the next suspended connection; false when there is none.
bool PollConnections();

enum class ConnectRequest { CurrentSettings, ByName };

// The connect of start-up, documents and scripts, with the connect script. It does nothing, and gives no error, when
// the session is not to connect now. An error has been reported.
vcom::Error CheckConnectAllowed(ConnectRequest request = ConnectRequest::CurrentSettings);
vcom::Error ConnectTransport(ConnectRequest request);
vcom::Interaction InteractionLevel();

// For each step of the main loop: notices a lost connection, transmits what is queued and ends a break.
void RunConnectionIdleStep();
// For the outermost loop: repeats a request that had to wait for the host's output or for the window to be restored.
void RunDeferredConnectionRequests();

}  // namespace terminal
