// The Windows side of the test driver.
#include <windows.h>

#include <psapi.h>
#include <tlhelp32.h>

#include <map>

#include "base/text.h"
#include "base/win/clipboard.h"
#include "base/win/process.h"
#include "base/win/registry.h"
#include "base/win/window.h"
#include "testing/agent/probe_link.h"
#include "testing/keys.h"

namespace testing::agent {
namespace {

constexpr UINT kAnswerTimeoutMs = 20'000;
constexpr UINT kKilledExitCode = 137;

std::map<DWORD, win::Handle> startedPrograms;

void Kill(HANDLE process) {
  if (TerminateProcess(process, kKilledExitCode)) WaitForSingleObject(process, kAnswerTimeoutMs);
}

std::vector<PROCESSENTRY32> RunningProcesses() {
  const win::Handle snapshot{CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)};
  std::vector<PROCESSENTRY32> processes;
  PROCESSENTRY32 entry{.dwSize = sizeof entry};
  for (bool found = Process32First(snapshot, &entry); found; found = Process32Next(snapshot, &entry))
    processes.push_back(entry);
  return processes;
}

// The prefix is this test program's own, so whatever runs in it, apart from Wine itself, was started by its tests.
void EndProgramsUnderTest() {
  for (const auto& [id, process] : std::exchange(startedPrograms, {})) Kill(process);
  for (const PROCESSENTRY32& entry : RunningProcesses()) {
    const win::Handle process{OpenProcess(PROCESS_ALL_ACCESS, FALSE, entry.th32ProcessID)};
    char path[MAX_PATH];
    DWORD length = sizeof path;
    if (entry.th32ProcessID != GetCurrentProcessId() && QueryFullProcessImageNameA(process, 0, path, &length) &&
        !base::StartsWithIgnoringCase(path, "C:\\windows\\"))
      Kill(process);
  }
}

void Reset() {
  EndProgramsUnderTest();
  for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) win::DeleteRegistryTree(root, "Software\\Vantorel");
  if (const win::Clipboard clipboard{nullptr}) EmptyClipboard();
}

Packet Start(const std::string& commandLine, const std::string& folder) {
  // Wine now and then fails to start a process on a loaded machine with an internal error; that start is tried again.
  constexpr int kTries = 3;
  auto process = win::StartCommandLine(commandLine, {.folder = folder});
  for (int tried = 1; !process && GetLastError() == ERROR_INTERNAL_ERROR && tried < kTries; ++tried) {
    Sleep(500);
    process = win::StartCommandLine(commandLine, {.folder = folder});
  }
  if (!process) return {{}, {"error " + std::to_string(GetLastError())}};
  startedPrograms[process->id] = std::move(process->handle);
  return {{process->id}};
}

Packet ExitCode(HANDLE process) {
  DWORD code = 0;
  if (WaitForSingleObject(process, 0) != WAIT_OBJECT_0 || !GetExitCodeProcess(process, &code)) return {};
  return {{code}};
}

Packet Usage(DWORD id) {
  constexpr int64_t kTicksPerMs = 10'000;
  const win::Handle process{OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id)};
  PROCESS_MEMORY_COUNTERS memory{};
  GetProcessMemoryInfo(process, &memory, sizeof memory);
  FILETIME created{}, ended{}, kernel{}, user{};
  GetProcessTimes(process, &created, &ended, &kernel, &user);
  const int64_t ticks = std::bit_cast<int64_t>(kernel) + std::bit_cast<int64_t>(user);
  DWORD threads = 0;
  for (const PROCESSENTRY32& entry : RunningProcesses())
    if (entry.th32ProcessID == id) threads = entry.cntThreads;
  return {{static_cast<int64_t>(memory.WorkingSetSize), ticks / kTicksPerMs, threads}};
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM answer) {
  win::FromParam<Packet>(answer)->numbers.push_back(win::ToParam(window));
  return TRUE;
}

Packet ListWindows(HWND parent) {
  Packet answer;
  if (parent) {
    EnumChildWindows(parent, CollectWindow, win::ToParam(&answer));
  } else {
    EnumWindows(CollectWindow, win::ToParam(&answer));
  }
  return answer;
}

Packet Describe(HWND window) {
  WINDOWINFO info{.cbSize = sizeof info};
  DWORD process = 0;
  if (!GetWindowThreadProcessId(window, &process) || !GetWindowInfo(window, &info)) return {};
  Packet answer{{GetDlgCtrlID(window), info.dwStyle, IsWindowVisible(window), process, win::ToParam(GetParent(window))},
                {win::WindowClassName(window)}};
  for (const RECT& area : {info.rcWindow, info.rcClient})
    answer.numbers.insert(answer.numbers.end(), {area.left, area.top, win::Width(area), win::Height(area)});
  return answer;
}

std::optional<LRESULT> Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, kAnswerTimeoutMs, &result))
    return std::nullopt;
  return result;
}

std::string Text(HWND window) {
  // A caption can be read even while its program is busy.
  if (!(GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) {
    char caption[1024];
    return {caption, static_cast<size_t>(GetWindowTextA(window, caption, sizeof caption))};
  }
  std::string text(Send(window, WM_GETTEXTLENGTH, 0, 0).value_or(0) + 1, '\0');
  text.resize(Send(window, WM_GETTEXT, text.size(), win::ToParam(text.data())).value_or(0));
  return text;
}

Packet SendRequested(HWND window, const Packet& request) {
  const LPARAM lParam = request.texts.empty() ? request.numbers[3] : win::ToParam(request.texts[0].c_str());
  if (const auto result = Send(window, request.numbers[1], request.numbers[2], lParam)) return {{*result}};
  return {};
}

HWND FocusedWindow() {
  GUITHREADINFO info{.cbSize = sizeof info};
  GetGUIThreadInfo(0, &info);
  return info.hwndFocus;
}

void KeyEvent(int key, bool down) {
  const bool extended = (key >= VK_PRIOR && key <= VK_DOWN) || key == VK_INSERT || key == VK_DELETE ||
                        key == VK_DIVIDE || key == VK_NUMLOCK || key == VK_RCONTROL || key == VK_RMENU;
  keybd_event(key, MapVirtualKeyA(key, MAPVK_VK_TO_VSC),
              (extended ? KEYEVENTF_EXTENDEDKEY : 0) | (down ? 0 : KEYEVENTF_KEYUP), 0);
}

void TypeCharacter(char character) {
  constexpr int kNeedsShift = 0x100;
  constexpr int kNeedsControl = 0x200;
  const int chord = VkKeyScanA(character == '\n' ? '\r' : character);
  if (chord & kNeedsShift) KeyEvent(VK_SHIFT, true);
  if (chord & kNeedsControl) KeyEvent(VK_CONTROL, true);
  KeyEvent(LOBYTE(chord), true);
  KeyEvent(LOBYTE(chord), false);
  if (chord & kNeedsControl) KeyEvent(VK_CONTROL, false);
  if (chord & kNeedsShift) KeyEvent(VK_SHIFT, false);
}

void MoveMouse(int x, int y) {
  // Absolute positions are in 65536ths of the screen.
  const auto scale = [](int pixel, int metric) { return (pixel * 0x10000 + 0x8000) / GetSystemMetrics(metric); };
  mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, scale(x, SM_CXSCREEN), scale(y, SM_CYSCREEN), 0, 0);
}

void ButtonEvent(Button button, bool down) {
  constexpr DWORD kEvents[][2] = {{MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN},
                                  {MOUSEEVENTF_MIDDLEUP, MOUSEEVENTF_MIDDLEDOWN},
                                  {MOUSEEVENTF_RIGHTUP, MOUSEEVENTF_RIGHTDOWN}};
  mouse_event(kEvents[static_cast<int>(button)][down], 0, 0, 0, 0);
}

// Splits "HKCU\path" or "HKLM\path".
std::pair<HKEY, std::string> RegistryPlace(const std::string& key) {
  return {key.starts_with("HKLM") ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, key.substr(key.find('\\') + 1)};
}

Packet ReadRegistry(const std::string& path, const std::string& name) {
  const auto [root, below] = RegistryPlace(path);
  const auto key = win::RegistryKey::Open(root, below);
  if (const auto number = key.ReadNumber(name)) return {{}, {std::to_string(*number)}};
  if (const auto text = key.ReadText(name)) return {{}, {*text}};
  if (const auto value = key.Read(name)) return {{}, {std::string{base::AsText(value->bytes)}}};
  return {};
}

void WriteRegistry(const Packet& request) {
  const auto [root, below] = RegistryPlace(request.texts[0]);
  const auto key = win::RegistryKey::Create(root, below);
  if (request.numbers.empty()) {
    key.WriteText(request.texts[1], request.texts[2]);
  } else if (request.numbers.size() > 1 && request.numbers[1] != 0) {
    const auto number = static_cast<uint32_t>(request.numbers[0]);
    const uint8_t bytes[] = {static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8),
                             static_cast<uint8_t>(number >> 16), static_cast<uint8_t>(number >> 24)};
    key.WriteBinary(request.texts[1], bytes);
  } else {
    key.WriteNumber(request.texts[1], request.numbers[0]);
  }
}

}  // namespace

Packet Execute(const Packet& request) {
  const auto& numbers = request.numbers;
  const auto& texts = request.texts;
  const HWND window = numbers.empty() ? nullptr : win::FromParam<HWND__>(numbers[0]);
  switch (request.verb) {
    case Verb::Start:
      return Start(texts[0], texts[1]);
    case Verb::ExitCode:
      return ExitCode(startedPrograms[numbers[0]]);
    case Verb::Usage:
      return Usage(numbers[0]);
    case Verb::ListWindows:
      return ListWindows(window);
    case Verb::Describe:
      return Describe(window);
    case Verb::Text:
      return {{}, {Text(window)}};
    case Verb::Send:
      return SendRequested(window, request);
    case Verb::Focused:
      return {{win::ToParam(FocusedWindow())}};
    case Verb::ReadRegistry:
      return ReadRegistry(texts[0], texts[1]);
    case Verb::GetClipboard:
      if (const auto text = win::ClipboardText(nullptr)) return {{}, {*text}};
      break;
    case Verb::Pixels:
    case Verb::Items:
    case Verb::Select:
    case Verb::MenuItems:
    case Verb::ItemPlace:
      return AskProbe(window, request);

    case Verb::Reset:
      Reset();
      break;
    case Verb::Kill:
      Kill(startedPrograms[numbers[0]]);
      break;
    case Verb::Post:
      PostMessageA(window, numbers[1], numbers[2], numbers[3]);
      break;
    case Verb::Activate:
      SetForegroundWindow(window);
      // Windows raises the window too; Wine leaves that to a window manager.
      SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
      break;
    case Verb::Move:
      MoveWindow(window, numbers[1], numbers[2], numbers[3], numbers[4], TRUE);
      break;
    case Verb::KeyEvent:
      KeyEvent(numbers[0], numbers[1]);
      break;
    case Verb::Type:
      for (const char character : texts[0]) TypeCharacter(character);
      break;
    case Verb::MoveMouse:
      MoveMouse(numbers[0], numbers[1]);
      break;
    case Verb::ButtonEvent:
      ButtonEvent(static_cast<Button>(numbers[0]), numbers[1]);
      break;
    case Verb::Wheel:
      mouse_event(MOUSEEVENTF_WHEEL, 0, 0, numbers[0] * WHEEL_DELTA, 0);
      break;
    case Verb::SetClipboard:
      win::SetClipboardText(nullptr, texts[0]);
      break;
    case Verb::WriteRegistry:
      WriteRegistry(request);
      break;
  }
  return {};
}

}  // namespace testing::agent
