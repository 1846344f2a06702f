#include "xserver/frontend/program/text_editor.h"

#include <optional>
#include <vector>

#include "base/text.h"
#include "base/win/module.h"
#include "base/win/process.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/frontend/platform/launch_program.h"
#include "xserver/frontend/program/server_hooks.h"
#include "xserver/frontend/text/file_extension.h"

namespace xserver {
namespace {

// The usual editor of each platform comes first.
std::vector<std::string> Editors() {
  const std::string chosen{base::Trim(StoredSetting(StringSetting::TextEditor))};
  if (!chosen.empty()) return {chosen};
  switch (GetWindowsPlatform()) {
    case WindowsPlatform::NT:
      return {"notepad.exe", "write.exe"};
    case WindowsPlatform::Windows95:
      return {"wordpad.exe", "notepad.exe"};
    default:
      return {"write.exe", "notepad.exe"};
  }
}

// A name without a leading backslash is looked for along the search path.
std::string Located(const std::string& editor) {
  if (editor.starts_with('\\')) return editor;
  char found[MAX_PATH] = "";
  const DWORD length = SearchPathA(nullptr, editor.c_str(), nullptr, sizeof found, found, nullptr);
  return length > 0 && length < sizeof found ? std::string(found) : editor;
}

}  // namespace

void OpenTextFileInEditor(HWND owner, const std::string& path) {
  // Without an extension, the editor would add its own to the name.
  const std::string argument = '"' + path + '"' + (FindFileExtension(path) ? "" : ".");
  const std::vector<std::string> editors = Editors();
  for (const std::string& editor : editors)
    if (LaunchProgram(Located(editor), argument, std::nullopt, false).result == LaunchResult::Started) return;
  ReportErrorMessage(owner, Message::EditorNotStarted, editors.back(), path);
}

}  // namespace xserver
