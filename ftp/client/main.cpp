// vFtpC.exe, the FTP client.
#include <windows.h>

#include "base/command_line.h"
#include "ftp/client/application.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
  ftp::CVFtpCApp application;
  std::vector<std::string> words = base::SplitCommandLine(GetCommandLineA());
  if (!words.empty()) words.erase(words.begin());
  const int result = application.InitInstance(words, showCommand) ? application.Run() : 0;
  application.ExitInstance();
  return result;
}
