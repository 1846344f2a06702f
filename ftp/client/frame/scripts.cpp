// The communication log, recording a script, and running one line by line.
#include <fstream>

#include "base/text.h"
#include "base/win/handles.h"
#include "ftp/client/application.h"
#include "ftp/client/dialogs/path_utilities.h"
#include "ftp/client/document.h"
#include "ftp/client/frame/main_frame.h"
#include "ftp/client/paths/path_parts.h"
#include "ftp/client/text/dialogue_text.h"
#include "ftp/client/views/command_view.h"
#include "ftp/framework/messages.h"
#include "ftp/resources/client/ids.h"

namespace ftp {
namespace {

// Relative names are the start-up directory's, not the download directory's.
std::string StartupPath(const std::string& name) {
  if (GetPathRoot(name, nullptr, nullptr) > 0 || name.starts_with('\\')) return name;
  return GetFullDirectory(TheApp().startupDirectory.c_str()).value_or("") + name;
}

}  // namespace

bool CMainFrame::StartLog(const std::string& name) {
  // A log must not be written into the script that is about to run.
  const std::string path = StartupPath(name);
  const std::string script = TheApp().scriptFile.empty() ? std::string{} : StartupPath(TheApp().scriptFile);
  log_.Reset();
  if (!script.empty() && base::EqualsIgnoringCase(path, script)) {
    ShowMessage(Hwnd(), UiText(IDS_CANNOT_OPEN_LOG), MB_OK);
    return false;
  }
  // Others may read the log while it is kept, but not write into it.
  log_.Reset(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!log_ || !SetFilePointerEx(log_.Get(), LARGE_INTEGER{}, nullptr, FILE_END)) {
    log_.Reset();
    ShowMessage(Hwnd(), UiText(IDS_CANNOT_OPEN_LOG), MB_OK);
    return false;
  }
  logFileName_ = name;
  statusBar_.SetStateFlag(kStateLogging, true);
  return true;
}

void CMainFrame::StopLog() {
  log_.Reset();
  statusBar_.SetStateFlag(kStateLogging, false);
}

void CMainFrame::LogText(const std::string& text) {
  if (!(statusBar_.GetStateFlags() & kStateLogging) || !log_) return;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // A text file: every line ends in a carriage return and a line feed.
  std::string lines;
  for (const char c : FormatLogLines({now.wMonth, now.wDay, now.wYear, now.wHour, now.wMinute, now.wSecond}, text))
    c == '\n' ? lines += "\r\n" : lines += c;
  DWORD written = 0;
  WriteFile(log_.Get(), lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
}

void CMainFrame::RecordLine(const std::string& text) {
  if (Recording()) recorded_.push_back(text);
}

void CMainFrame::StopRecording() {
  std::string name = document_.scriptFile;
  if (BrowseForFile(false, IDS_SAVE_SCRIPT, IDS_SCRIPT_EXTENSION, IDS_SCRIPT_FILTER,
                    OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, name)) {
    // Nobody else writes into the script while it is written; reading it meanwhile is allowed.
    const win::Handle file{CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr)};
    bool saved = static_cast<bool>(file);
    for (const std::string& entry : recorded_) {
      DWORD written = 0;
      saved = saved && WriteFile(file.Get(), entry.data(), static_cast<DWORD>(entry.size()), &written, nullptr) &&
              written == entry.size();
    }
    if (!saved) ShowMessage(Hwnd(), UiText(IDS_CANNOT_SAVE_SCRIPT), MB_OK);
  }
  statusBar_.SetStateFlag(kStateRecording, false);
}

void CMainFrame::RunScript(const std::string& name) {
  CVFtpCApp& app = TheApp();
  for (bool repeat = false;;) {
    std::ifstream file{StartupPath(name)};
    if (!file) {
      ShowMessage(Hwnd(), UiText(IDS_CANNOT_OPEN_SCRIPT), MB_OK);
      return;
    }
    statusBar_.SetStateFlag(kStateScriptRunning, true);
    CCommandView* view = document_.GetCommandView();
    stopScript_ = false;
    bool executed = false;
    for (std::string line; !stopScript_ && std::getline(file, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      ScriptErrorMode mode = ScriptErrorMode::Continue;
      app.Engine1()->GetScriptErrorMode(&mode);
      if (line.empty()) continue;
      if (IsRepeatWord(line)) {
        repeat = true;
        continue;
      }
      app.deferred = 0;
      const bool done = view ? view->SendCommandLine(line, CommandSource::Program) : false;
      if (!done && mode == ScriptErrorMode::Stop) {
        stopScript_ = true;
        repeat = false;
      }
      executed = true;
      app.PumpWaitingMessages();
      RunDeferredActions();
    }
    statusBar_.SetStateFlag(kStateScriptRunning, false);
    // A script without a line to run is not repeated, so that it cannot lock the window.
    if (!repeat || stopScript_ || !executed) return;
  }
}

}  // namespace ftp
