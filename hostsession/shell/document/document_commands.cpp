// The container's standard commands, the data object that offers nothing, and the loading of settings files.
#include <cwchar>
#include <utility>

#include "base/path.h"
#include "base/text.h"
#include "base/win/unicode.h"
#include "hostsession/shell/document/automation_document.h"

namespace hostsession::document {
namespace {

using shell::CommandMode;
using shell::CommandOrigin;
using shell::Setting;

// Ties one of the container's command identifiers to the session's own command number and to the
// help topic that Exec shows for it.
struct StandardCommand {
  OLECMDID id;
  int command;
  int helpTopic;
};

constexpr StandardCommand kStandardCommands[] = {
    {OLECMDID_OPEN, 61, 101},       {OLECMDID_NEW, 57, 100},   {OLECMDID_SAVE, 91, 551},
    {OLECMDID_SAVEAS, 90, 102},     {OLECMDID_PRINT, 74, 128}, {OLECMDID_PAGESETUP, 76, 129},
    {OLECMDID_PROPERTIES, 28, 560},
};

// The forms that run without asking the user.
constexpr int kSaveUnderName = 89;
constexpr int kPrintWithoutPrompt = 73;
// The core's download folder.
constexpr int kDownloadFolder = 17;
enum class DownloadPolicy { Open = 0, Refuse = 1 };
// QueryStatus answers 2 alone for an enabled command.
constexpr DWORD kEnabledAnswer = OLECMDF_ENABLED;
constexpr DWORD kListedAnswer = OLECMDF_SUPPORTED;
constexpr size_t kFileNameSize = 262;

// Null means that the container's command has no counterpart here; QueryStatus then answers 0 and
// Exec refuses it.
const StandardCommand* FindStandard(DWORD id) {
  for (const StandardCommand& row : kStandardCommands) {
    if (row.id == static_cast<OLECMDID>(id)) return &row;
  }
  return nullptr;
}

// In wide characters, which have no limit of the path's length.
std::string FullPath(const std::string& path) {
  const std::wstring wide = win::ToWide(path);
  // The first call gives the size with the terminator, the second the length without it. For C:\a
  // that is 5 and then 4. A length that is not below the size means that the path grew between the
  // calls, and the result is empty.
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return {};
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return {};
  full.resize(length);
  return win::ToAnsi(full);
}

// Whether the path lies inside the folder: compared whole, at a separator, after both are made canonical.
bool InsideFolder(const std::string& path, const std::string& folder) {
  std::string base = FullPath(folder);
  const std::string candidate = FullPath(path);
  if (base.empty() || candidate.empty()) return false;
  while (!base.empty() && (base.back() == '\\' || base.back() == '/')) base.pop_back();
  return candidate.size() > base.size() + 1 && base::StartsWithIgnoringCase(candidate, base) &&
         (candidate[base.size()] == '\\' || candidate[base.size()] == '/');
}

}  // namespace

STDMETHODIMP AutomationDocument::QueryStatus(const GUID* group, ULONG count, OLECMD* commands, OLECMDTEXT* text) {
  if (group) return OLECMDERR_E_UNKNOWNGROUP;
  if (!commands && count) return E_POINTER;
  for (ULONG i = 0; i < count; ++i) {
    const StandardCommand* row = FindStandard(commands[i].cmdID);
    commands[i].cmdf = !row ? 0 : core_.CommandEnabled(row->command) ? kEnabledAnswer : kListedAnswer;
  }
  if (text && text->cmdtextf != OLECMDTEXTF_NONE) {
    const wchar_t* words = text->cmdtextf == OLECMDTEXTF_NAME ? L"Command Name" : L"Command Status";
    const ULONG length = static_cast<ULONG>(std::wcslen(words));
    // The length is reported even when the words do not fit. "Command Name" has 12 characters and
    // needs a buffer of at least 13 for the terminator; a smaller buffer is left untouched.
    text->cwActual = length;
    if (length < text->cwBuf) std::wcscpy(text->rgwz, words);
  }
  return S_OK;
}

STDMETHODIMP AutomationDocument::Exec(const GUID* group, DWORD id, DWORD option, VARIANT*, VARIANT*) {
  if (group) return OLECMDERR_E_UNKNOWNGROUP;
  const StandardCommand* row = FindStandard(id);
  if (!row) return OLECMDERR_E_NOTSUPPORTED;
  if (option == OLECMDEXECOPT_SHOWHELP) {
    core_.ShowHelpTopic(row->helpTopic);
    return S_OK;
  }
  if (option == OLECMDEXECOPT_DONTPROMPTUSER && row->id == OLECMDID_SAVE) {
    char name[kFileNameSize] = {};
    // Without a file name the user would have to be asked for one, which this option forbids, so
    // the command is reported as disabled.
    if (!core_.GetString(static_cast<int>(Setting::SettingsFileName), name) || !name[0]) {
      return OLECMDERR_E_DISABLED;
    }
    intptr_t words[automation::kArgumentWords] = {1, 1, reinterpret_cast<intptr_t>(KeepCommandText(name))};
    core_.RunCommand(kSaveUnderName, CommandOrigin::Window, CommandMode::Queued, words);
    return S_OK;
  }
  if (option == OLECMDEXECOPT_DONTPROMPTUSER && row->id == OLECMDID_PRINT) {
    intptr_t words[automation::kArgumentWords] = {0, 1};
    core_.RunCommand(kPrintWithoutPrompt, CommandOrigin::Window, CommandMode::Queued, words);
    return S_OK;
  }
  // Commands that have no form without questions come here even with OLECMDEXECOPT_DONTPROMPTUSER.
  // S_OK says that the command was handed to the core, not that it succeeded.
  core_.RunCommand(row->command, CommandOrigin::Window, CommandMode::Queued, {});
  return S_OK;
}

STDMETHODIMP AutomationDocument::EnumFormatEtc(DWORD, IEnumFORMATETC** out) {
  if (!out) return E_POINTER;
  // The document serves as its own enumerator, so the caller gets a reference of its own. Next
  // then ends the list at once with nothing fetched.
  AddRef();
  *out = static_cast<IEnumFORMATETC*>(this);
  return S_OK;
}

STDMETHODIMP AutomationDocument::Next(ULONG, FORMATETC*, ULONG* fetched) {
  if (fetched) *fetched = 0;
  return S_FALSE;
}

STDMETHODIMP AutomationDocument::Load(LPCOLESTR name, DWORD) {
  // While browser events are connected nothing is opened here, and only the hold and the flag at
  // the end change.
  if (!adviseCookie_ && name) {
    // The whole name: a cut one would name another file or its folder.
    const std::string path = win::ToAnsi(name);
    const int policy = core_.GetNumber(static_cast<int>(Setting::DownloadPolicy));
    bool open = true;
    const std::string downloads = core_.CoreDirectory(kDownloadFolder);
    // The policy matters only for files inside the download folder; a file elsewhere is opened
    // under each policy. Inside it, 0 opens, 1 refuses without asking, and another value leaves
    // the choice to the user through the prompt.
    if (policy != static_cast<int>(DownloadPolicy::Open) && !downloads.empty() && InsideFolder(path, downloads)) {
      open = policy != static_cast<int>(DownloadPolicy::Refuse) &&
             core_.BrowserDownloadPrompt(GetDesktopWindow(), path.c_str());
    }
    if (open) {
      intptr_t words[automation::kArgumentWords] = {1, reinterpret_cast<intptr_t>(KeepCommandText(path))};
      core_.RunCommand(core_.Commands().openFile, CommandOrigin::Window, CommandMode::Queued, words);
      core_.ChangeCurrentDirectory(core_.DirectoryPart(path));
    }
  }
  // Done even when the file was refused. loaded_ records that the hold is to be set again, which
  // SetDocumentState does from Shown upward, or EndDocumentMode if the document did not get that
  // far.
  core_.SetProcessorHold(false);
  loaded_ = true;
  return S_OK;
}

// Queued commands receive only a pointer and may read it after the caller has returned, so the
// document stores the text and hands out the address of the stored copy. A pointer to the caller's
// own buffer would dangle by then.
const char* AutomationDocument::KeepCommandText(std::string text) {
  return commandTexts_.emplace_back(std::move(text)).c_str();
}

STDMETHODIMP AutomationDocument::Save(LPCOLESTR, BOOL) {
  // The session's own settings file is saved, whatever name is given; a failure is the caller's to know.
  return Exec(nullptr, OLECMDID_SAVE, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr);
}

}  // namespace hostsession::document
