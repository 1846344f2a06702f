// The program as a whole: its profile in the registry, its main window and its message loop, which
// gives idle time to the program between messages.
#pragma once

#include <string>
#include <vector>

#include "ftp/framework/app/command_target.h"

namespace ftp {

class Application : public CommandTarget {
 public:
  Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  ~Application() override;

  // The one application of the process; null before it is made and after it is gone.
  static Application* Current();

  // The profile lives under HKCU\Software\<key><application name>.
  void SetRegistryKey(const std::string& key, const std::string& applicationName);
  int GetProfileInt(const std::string& section, const std::string& name, int fallback) const;
  std::string GetProfileString(const std::string& section, const std::string& name,
                               const std::string& fallback = {}) const;
  bool WriteProfileInt(const std::string& section, const std::string& name, int value) const;
  bool WriteProfileString(const std::string& section, const std::string& name, const std::string& value) const;
  // The standard settings of the profile: the list of recently used files, at most `recentFiles`
  // long, most recent first ("Recent File List", "File1" and on).
  void LoadStandardProfileSettings(size_t recentFiles);
  // Puts the file at the head of the list, once; the profile keeps the list at once.
  void AddRecentFile(const std::string& path);
  const std::vector<std::string>& RecentFiles() const { return recentFiles_; }

  HWND MainWindow() const { return mainWindow_; }
  void SetMainWindow(HWND window) { mainWindow_ = window; }
  int ShowCommand() const { return showCommand_; }
  void SetShowCommand(int command) { showCommand_ = command; }
  // Translated by the loop before each message of the main window's thread is dispatched.
  void SetAccelerators(HACCEL accelerators) { accelerators_ = accelerators; }

  // Whether the end of the main window may end the program; a program that still serves other
  // programs says no, and ends itself when it has served them.
  virtual bool CanExit() const { return true; }

  // Runs until WM_QUIT and gives its code.
  int Run();
  // Dispatches what is waiting, without idle time. False when WM_QUIT was among it.
  bool PumpWaitingMessages();

 protected:
  // True while more idle work is wanted; `count` starts at 0 after each message.
  virtual bool OnIdle(int count);
  virtual bool PreTranslateMessage(MSG& message);

 private:
  std::string profileKey_;
  std::vector<std::string> recentFiles_;
  size_t recentLimit_ = 0;
  HWND mainWindow_ = nullptr;
  HACCEL accelerators_ = nullptr;
  int showCommand_ = SW_SHOWNORMAL;
};

}  // namespace ftp
