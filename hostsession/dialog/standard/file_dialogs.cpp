// The file dialogs of a host session: one table of dialog kinds, each with its title, open or save mode, flags and
// file classes, around the system's Open and Save As dialogs.
#include <windows.h>

#include <commdlg.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/win/module.h"
#include "hostsession/companions/framework/q7rom.h"
#include "hostsession/dialog/q7dialog.h"
#include "hostsession/dialog/standard/file_request.h"
#include "hostsession/dialog/standard/standard_dialogs.h"

namespace q7dlg {

namespace {

struct FileClass {
  UINT filter;
  UINT extension;
  DWORD code;
  int commandKind;  // -1 for none
  bool firstQuestion;
};

constexpr FileClass kClasses[] = {
    {10000, 10002, 1, 26, false},   {10016, 10018, 2, 27, false},   {10032, 10034, 3, 28, false},
    {10048, 10050, 4, 29, false},   {10064, 10066, 5, 30, false},   {10080, 10082, 32, 31, false},
    {10096, 10098, 8, 32, false},   {10112, 10114, 9, 33, false},   {10128, 10130, 10, 34, false},
    {10144, 10146, 31, 35, false},  {10160, 10162, 30, 36, false},  {10176, 10178, 0, -1, false},
    {10208, 10210, 0, -1, false},   {10336, 10338, 100, -1, false}, {10352, 10354, 101, -1, false},
    {10368, 10370, 102, -1, false}, {10384, 10386, 103, -1, false}, {10400, 10402, 104, -1, false},
    {10416, 10418, 0, -1, false},   {10432, 10434, 11, 37, true},   {10448, 10450, 1, 26, false},
    {10464, 10466, 0, -1, false},   {10480, 10482, 0, 21, false},   {10224, 10226, 36, 38, false},
    {10240, 10242, 35, 39, false},  {10272, 10274, 37, 40, false},  {10288, 10290, 38, 41, false},
    {10496, 10498, 41, 42, false},
};

struct Kind {
  UINT title;
  bool save;
  DWORD flags;
  std::vector<int> classes;
};

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = [] {
    std::vector<Kind> rows = {
        {9000, false, 0x1074, {0, 1, 2, 3, 4, 23}},
        {9016, true, 0x874, {0, 1, 2, 3, 4, 23}},
        {9032, false, 0x1074, {6}},
        {9048, false, 0x1074, {6}},
        {9064, true, 0x1074, {6, 7, 8}},
        {9080, true, 0x834, {9, 10}},
        {9096, false, 0x1074, {9, 10}},
        {9656, true, 0x874, {25}},
        {9112, false, 0x1074, {6}},
        {9128, false, 0x1034, {11}},
        {9144, false, 0x1034, {12}},
        {9160, false, 0x1074, {5}},
        {9176, true, 0x874, {5}},
        {9192, false, 0x1034, {16, 15, 14, 13}},
        {9208, true, 0x834, {17}},
        {9224, false, 0x1034, {0, 24}},
        {9240, true, 0x834, {18}},
        {9256, true, 0x834, {19}},
        {9272, false, 0x1034, {20, 1, 2, 3, 4, 23, 5, 6}},
        {9288, true, 0x834, {0, 1, 2, 3, 4, 5, 6}},
        {9304, false, 0x1034, {21}},
        {9320, true, 0x834, {22}},
        {9336, false, 0x1034, {26}},
        {9352, true, 0x834, {26}},
        {9368, false, 0x1074, {27}},
        {9384, true, 0x874, {27}},
    };
    const UINT singles[] = {9400, 9416, 9448, 9464, 9480, 9496, 9512, 9544, 9560, 9576, 9592};
    for (int i = 0; i < 11; ++i) rows.push_back({singles[i], true, 0x834, {i}});
    const UINT more[] = {9608, 9624, 9640, 9672, 9688, 9704};
    const int moreClasses[] = {19, 23, 24, 25, 26, 27};
    for (int i = 0; i < 6; ++i) rows.push_back({more[i], true, 0x834, {moreClasses[i]}});
    return rows;
  }();
  return kinds;
}

constexpr size_t kNameRoom = 260;
constexpr size_t kTitleRoom = 64;
constexpr size_t kPatternRoom = 80;
constexpr UINT kOverwriteGroup = 17;
constexpr UINT kReadOnlyMessage = 4033;
constexpr int kReplaceAnswer = IDYES;
constexpr int kKindCount = 47;

struct ClientMemory {
  std::array<int, kKindCount> lastFilter{};
};

std::map<const DialogClient*, ClientMemory>& Memory() {
  static std::map<const DialogClient*, ClientMemory> memory;
  return memory;
}

std::string Text(HMODULE module, UINT id) { return win::LoadText(module, id); }

}  // namespace

namespace {

// A save that would replace a file asks first; a read-only file is refused.
bool AcceptSave(const DialogClient& client, HMODULE module, const FileClass& fileClass, const std::string& name,
                DWORD& saveResult) {
  saveResult = 1;
  const DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    q7::ShowCoreMessage(client.session, client.owner,
                        q7::FormatCoreMessage(kReadOnlyMessage / 1000, kReadOnlyMessage % 1000,
                                              MB_ICONEXCLAMATION | MB_OK, 1, UINT_PTR(name.c_str()), 0));
    return false;
  }
  (void)module;
  const int answer =
      q7::ShowCoreMessage(client.session, client.owner,
                          q7::FormatCoreMessage(kOverwriteGroup, fileClass.firstQuestion ? 3 : 4,
                                                MB_ICONQUESTION | MB_YESNOCANCEL, 1, UINT_PTR(name.c_str()), 0));
  if (answer == IDCANCEL) return false;
  saveResult = answer == kReplaceAnswer ? 2 : 1;
  return true;
}

}  // namespace

int RunFileDialog(DialogClient& client, int kind, FileRequest& request) {
  const auto& kinds = Kinds();
  if (kind < 0 || kind >= int(kinds.size())) return 0;
  const Kind& row = kinds[size_t(kind)];
  const HMODULE module = q7::GetResourceModule(client.session);
  std::string filter;
  for (int index : row.classes) {
    std::string text = Text(module, kClasses[index].filter);
    if (text.empty()) text = "All files|*.*|";
    for (char& c : text) c = c == '|' ? '\0' : c;
    filter += text;
  }
  filter += '\0';
  char name[kNameRoom] = "";
  base::CopyText(name, request.fileName);
  const std::string title = Text(module, row.title).substr(0, kTitleRoom);
  ClientMemory& memory = Memory()[&client];
  OPENFILENAMEA open{};
  open.lStructSize = sizeof open;
  open.hwndOwner = client.owner ? GetLastActivePopup(client.owner) : nullptr;
  open.lpstrFilter = filter.c_str();
  open.nFilterIndex = DWORD(memory.lastFilter[size_t(kind)] + 1);
  open.lpstrFile = name;
  open.nMaxFile = sizeof name;
  open.lpstrTitle = title.empty() ? nullptr : title.c_str();
  open.Flags =
      (row.flags & ~DWORD(OFN_OVERWRITEPROMPT) & ~DWORD(OFN_ENABLETEMPLATE) & ~DWORD(OFN_ENABLEHOOK)) | OFN_EXPLORER;
  std::string extension = Text(module, kClasses[row.classes.front()].extension).substr(0, kPatternRoom);
  if (const size_t dot = extension.rfind('.'); dot != std::string::npos && extension.substr(dot + 1) != "*") {
    extension = extension.substr(dot + 1);
    open.lpstrDefExt = extension.c_str();
  }
  const LONG saved = q7::SetNumber(client.application, UINT(q7::Setting::ModalRunning), 1);
  for (;;) {
    const BOOL chosen = row.save ? GetSaveFileNameA(&open) : GetOpenFileNameA(&open);
    if (!chosen) {
      q7::SetNumber(client.application, UINT(q7::Setting::ModalRunning), saved);
      request.options[7] = 1;
      return 0;
    }
    const int filterIndex = std::clamp(int(open.nFilterIndex) - 1, 0, int(row.classes.size()) - 1);
    const FileClass& fileClass = kClasses[row.classes[size_t(filterIndex)]];
    memory.lastFilter[size_t(kind)] = filterIndex;
    if (row.save && !AcceptSave(client, module, fileClass, name, request.saveResult)) continue;
    request.classCode = fileClass.code;
    base::CopyText(request.fileName, name);
    q7::SetNumber(client.application, UINT(q7::Setting::ModalRunning), saved);
    return 1;
  }
}

extern "C" {

int WINAPI fileNameDialog(VDIALOGCLIENT* client, int kind, FileRequest* request, LPARAM) {
  if (!client || !request) return 0;
  return RunFileDialog(*client, kind, *request);
}

BOOL WINAPI getCommandFileName(VDIALOGCLIENT* client, DWORD classCode, char* buffer, DWORD* saveResult) {
  if (!client) return FALSE;
  int kind = 0;
  for (const FileClass& fileClass : kClasses) {
    if (fileClass.code == classCode) {
      kind = fileClass.commandKind >= 0 ? fileClass.commandKind : 0;
      break;
    }
  }
  FileRequest request{};
  if (buffer) base::CopyText(request.fileName, std::string_view{buffer, strnlen(buffer, kNameRoom - 1)});
  if (!RunFileDialog(*client, kind, request)) return FALSE;
  if (buffer) base::CopyText({buffer, kNameRoom}, request.fileName);
  if (saveResult) *saveResult = request.saveResult;
  return TRUE;
}

int WINAPI setLastFileClass(VDIALOGCLIENT* client, int kind, DWORD classValue) {
  const auto& kinds = Kinds();
  if (!client || kind < 0 || kind >= int(kinds.size()) || kinds[size_t(kind)].classes.empty()) return -1;
  const auto& classes = kinds[size_t(kind)].classes;
  for (int position = int(classes.size()) - 1; position >= 0; --position) {
    if (kClasses[classes[size_t(position)]].code == classValue) {
      Memory()[client].lastFilter[size_t(kind)] = position;
      return position;
    }
  }
  return -1;
}

}  // extern "C"

}  // namespace q7dlg
