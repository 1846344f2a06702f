// Members that talk to the user and start other programs: message and input boxes, sounds, help and programs.
#include <windows.h>

#include <mmsystem.h>
#include <shellapi.h>

#include <algorithm>
#include <string_view>

#include "base/text.h"
#include "base/win/files.h"
#include "base/win/module.h"
#include "terminal/automation/members/members.h"
#include "terminal/automation/object/application.h"
#include "terminal/automation/object/arguments.h"
#include "terminal/automation/object/program_header.h"
#include "terminal/common/app_state.h"
#include "terminal/companions/filk6x/names.h"
#include "terminal/companions/usek6x/message_box.h"
#include "terminal/resources/common_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"

namespace terminal::automation {
namespace {

constexpr UINT_PTR kFlashTimer = 123;
constexpr std::int64_t kSlowestFlashMs = 4000;
constexpr std::int64_t kFastestFlashMs = 50;
constexpr DWORD kWaitSliceMs = 55;
// The input boxes load the program's title into a buffer of this size.
constexpr size_t kLongestBoxTitle = 128;

// Bits of MsgBox's Type, as scripts give them.
enum MessageType : long {
  kButtonBits = 0x7,
  kIconBits = 0x70,
  kSecondDefault = 0x100,
  kThirdDefault = 0x200,
};

// The scripts' button sets and icons, which follow the platform's message box.
struct IconRow {
  long bits;
  usek::Icon icon;
};
constexpr IconRow kIcons[] = {{MB_ICONERROR, usek::Icon::Error},
                              {MB_ICONQUESTION, usek::Icon::Question},
                              {MB_ICONWARNING, usek::Icon::Warning},
                              {MB_ICONINFORMATION, usek::Icon::Information}};

std::string ProgramTitle() { return LoadLangString(IDS_PROGRAM_NAME); }

void MsgBox(Call& call) {
  const auto type = OptionalLong(call, 1, 0);
  const auto caption = OptionalText(call, 2, ProgramTitle());
  if (!type || !caption) return call.Raise(AutomationError::TypeMismatch);
  std::string text = call.Text(0);
  if (text.empty()) text = " ";
  UINT style = static_cast<UINT>(*type & kButtonBits);
  if (const auto icon = *type & kIconBits) {
    const auto row = std::ranges::find(kIcons, icon, &IconRow::bits);
    if (row != std::end(kIcons)) style |= static_cast<UINT>(row->bits);
  }
  style |= *type & kSecondDefault ? MB_DEFBUTTON2 : *type & kThirdDefault ? MB_DEFBUTTON3 : 0;
  const HWND owner = MainWindow() && IsWindowVisible(MainWindow()) ? GetLastActivePopup(MainWindow()) : nullptr;
  call.ReturnInteger(MessageBoxA(owner, text.c_str(), caption->c_str(), style | MB_SETFOREGROUND | MB_TASKMODAL));
}

void AskForText(Call& call, bool password) {
  const auto title = OptionalText(call, 1, ProgramTitle().substr(0, kLongestBoxTitle));
  const auto initial = OptionalText(call, 2);
  if (!title || !initial) return call.Raise(AutomationError::TypeMismatch);
  std::string prompt = call.Text(0);
  if (prompt.empty()) prompt = " ";
  const usek::InputRequest request{*title, prompt, initial->substr(0, 254), 254, password};
  const HWND owner = MainWindow() ? GetLastActivePopup(MainWindow()) : nullptr;
  call.ReturnText(usek::InputBox(owner, request).value_or(std::string{}));
}

void InputBox(Call& call) { AskForText(call, false); }
void PasswordBox(Call& call) { AskForText(call, true); }

void CALLBACK FlashStep(HWND window, UINT, UINT_PTR timer, DWORD) {
  if (GetActiveWindow() != window || IsIconic(window))
    ::FlashWindow(window, TRUE);
  else
    KillTimer(window, timer);
}

void FlashWindow(Call& call) {
  const auto rate = OptionalMilliseconds(call, 0, GetCaretBlinkTime());
  if (!rate) return call.Raise(AutomationError::BadTimeArgument);
  if (*rate == 0) return call.Raise(AutomationError::InvalidArgument);
  if (MainWindow())
    SetTimer(MainWindow(), kFlashTimer, static_cast<UINT>(std::clamp(*rate, kFastestFlashMs, kSlowestFlashMs)),
             FlashStep);
}

void PlaySoundMember(Call& call) {
  const auto asynchronous = OptionalBool(call, 1, false);
  if (!asynchronous) return call.Raise(AutomationError::TypeMismatch);
  char path[MAX_PATH] = "";
  if (!SearchPathA(nullptr, call.Text(0).c_str(), nullptr, MAX_PATH, path, nullptr))
    return call.Raise(AutomationError::LocalFileDoesNotExist);
  // The sound library is bound when a script first plays a sound.
  static const win::Library sounds = win::LoadSystemLibrary("winmm.dll");
  static const auto play = win::FindExport<decltype(PlaySoundA)>(sounds.Get(), "PlaySoundA");
  if (play)
    play(path, nullptr, SND_FILENAME | SND_NOWAIT | SND_NOSTOP | SND_NODEFAULT | (*asynchronous ? SND_ASYNC : 0));
}

void Help(Call& call) {
  const auto topic = OptionalText(call, 0);
  const auto file = OptionalText(call, 1, GetHelpFilePath(HelpFile::Program));
  if (!topic || !file) return call.Raise(AutomationError::TypeMismatch);
  ShowHelp(*file, HELP_KEY, reinterpret_cast<ULONG_PTR>(topic->c_str()));
}

// A name this short is taken for an extension alone, and not tested.
constexpr size_t kShortestTestedName = 5;

// What a program named ".EXE" gives Shell to raise: 0 when it may run, else file-not-found or operation-failed.
int CheckProgramFile(const std::string& path) {
  if (path.size() < kShortestTestedName || !base::EndsWithIgnoringCase(path, ".EXE")) return 0;
  const win::Handle file = win::OpenForReading(path);
  if (!file) return static_cast<int>(AutomationError::LocalFileDoesNotExist);
  std::uint8_t head[kDosHeaderBytes] = {};
  DWORD read = 0;
  if (!ReadFile(file.Get(), head, sizeof head, &read, nullptr))
    return static_cast<int>(AutomationError::OperationFailed);
  const auto header = ReadDosHeader(base::ByteSpan(head, read));
  if (!header) return static_cast<int>(AutomationError::OperationFailed);
  LARGE_INTEGER size{};
  GetFileSizeEx(file.Get(), &size);
  std::optional<std::uint32_t> signature;
  std::uint32_t bytes = 0;
  LARGE_INTEGER at{.QuadPart = header->newHeaderOffset};
  if (SetFilePointerEx(file.Get(), at, nullptr, FILE_BEGIN) &&
      ReadFile(file.Get(), &bytes, sizeof bytes, &read, nullptr) && read == sizeof bytes)
    signature = bytes;  // the file's bytes are little-endian, as this machine is
  const bool foreign = IsForeignProgram(*header, static_cast<std::uint64_t>(size.QuadPart), signature);
  return foreign ? static_cast<int>(AutomationError::OperationFailed) : 0;
}

void Shell(Call& call) {
  const std::string program = call.Text(0);
  if (program.empty()) return call.Raise(AutomationError::MissingLocalFilename);
  const auto arguments = OptionalText(call, 1);
  const auto state = OptionalInteger(call, 2, 0);
  const auto wait = OptionalBool(call, 3, false);
  if (!arguments || !state || !wait) return call.Raise(AutomationError::TypeMismatch);
  constexpr int kShows[] = {SW_SHOWNORMAL, SW_MINIMIZE, SW_SHOWMAXIMIZED};
  if (*state < 0 || *state >= static_cast<int>(std::size(kShows))) return call.Raise(AutomationError::InvalidArgument);
  // The program search tries the name as given and then with each extension of a program added; a name that it
  // does not find, such as an address, goes on as it is.
  std::string found = program;
  for (const char* extension : {"", ".EXE", ".COM", ".BAT"}) {
    if (const auto path = filk::SearchFile(program + extension)) {
      found = *path;
      break;
    }
  }
  if (const int refused = CheckProgramFile(found)) return call.Raise(refused);
  const std::string parameters = " " + *arguments;
  SHELLEXECUTEINFOA run{.cbSize = sizeof run};
  run.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  run.hwnd = MainWindow();
  run.lpFile = found.c_str();
  run.lpParameters = parameters.c_str();
  run.nShow = kShows[*state];
  if (!ShellExecuteExA(&run)) {
    const DWORD why = GetLastError();
    return call.Raise(why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND
                          ? AutomationError::LocalFileDoesNotExist
                      : why == ERROR_NOT_ENOUGH_MEMORY ? AutomationError::OutOfMemory
                                                       : AutomationError::OperationFailed);
  }
  if (*wait && run.hProcess) {
    while (WaitForSingleObject(run.hProcess, kWaitSliceMs) == WAIT_TIMEOUT && PollDuringWait(call.Object(), 0)) {
    }
  }
  if (run.hProcess) CloseHandle(run.hProcess);
}

constexpr MemberBinding kBindings[] = {
    {Member::MsgBox, MsgBox},
    {Member::InputBox, InputBox},
    {Member::PasswordBox, PasswordBox},
    {Member::FlashWindow, FlashWindow},
    {Member::PlaySound, PlaySoundMember},
    {Member::Help, Help},
    {Member::Shell, Shell},
};

}  // namespace

void BindDialogMembers() { BindMembers(kBindings); }

}  // namespace terminal::automation
