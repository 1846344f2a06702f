// The front end's side of report.h: message texts, the log, and the boxes of warnings, errors and questions.
#pragma once

#include <windows.h>

#include <string>

#include "xserver/core/report/report.h"

namespace xserver {

// May be called again to change the destination. False when that could not be opened.
bool InitMessageReporting(HWND owner, const std::string& destination);
void CloseMessageReporting();

// As it stands in the language library; empty when it is missing.
std::string LoadMessageString(Message message);
std::string MessageCaption();
// The given owner, or else the one that reporting was started with, if that is still a window.
HWND MessageBoxOwner(HWND owner);

bool IsUdpLogging();
// Empty unless the log is a file.
std::string LogFilePath();

// Logs every setting, when forced or while Shift is held. Secrets are masked.
void LogAllSettings(bool force);

}  // namespace xserver
