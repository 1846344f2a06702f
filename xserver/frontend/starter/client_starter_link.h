// The COM link between the server and the client starter: the server creates the client starter's object, registers
// with it and tells it of its windows and state; the client starter asks the server to start definitions, open
// dialogs and report its state through a sink. Without the client starter every call does nothing.
#pragma once

#include <windows.h>

#include <string>

namespace xserver {

// True when the client starter's object exists afterwards; one whose process died is made again.
bool ConnectClientStarter(HINSTANCE instance);
// The link that start-up makes, made from the message loop once the server answers its clients, or earlier when a
// request needs the client starter.
void ConnectClientStarterWhenServing();
void ClientStarterRequestLoopStarted();
// Makes that link now when it is still to be made; true when the link exists.
bool LinkClientStarterIfWanted();
// Registration and the sink's connections; true when both succeeded.
bool RegisterWithClientStarter();
HWND GetClientStarterHandle();
void ReleaseClientStarter();

void OpenInClientStarter(const std::string& path);
void ClientStarterUpdateWindow(long code, LONG_PTR value);
void ClientStarterUpdateState(long code, LONG_PTR value);
void RequestClientStarterTerminalSession();

void InstallClientStarterLink();

}  // namespace xserver
