#include "terminal/shell/frame/session_table.h"

#include <algorithm>
#include <span>

#include "base/win/guards.h"
#include "base/win/handles.h"
#include "terminal/services/app_windows.h"

namespace terminal {
namespace {

constexpr char kTableName[] = "VantorelSessionTable";
constexpr char kMutexName[] = "VantorelSessionMutex";
constexpr size_t kSlots = 16;
constexpr DWORD kLockPatienceMs = 5000;

// The same in 32-bit and 64-bit processes; a window handle has 32 significant bits in both.
struct Slot {
  std::uint32_t process;
  std::uint32_t window;
  std::uint8_t reserved[48];

  HWND Window() const { return static_cast<HWND>(LongToHandle(static_cast<LONG>(window))); }

  // A session that crashed has left its slot behind.
  bool IsLive() const {
    DWORD owner = 0;
    return process != 0 && GetWindowThreadProcessId(Window(), &owner) != 0 && owner == process;
  }
};
static_assert(sizeof(Slot) * kSlots == 896);

struct SharedTable {
  win::Handle mutex{CreateMutexA(nullptr, FALSE, kMutexName)};
  win::Handle mapping{
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Slot) * kSlots, kTableName)};
  win::MappedView view{MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(Slot) * kSlots)};
};

template <class Use>
void WithSlots(Use use) {
  static const SharedTable table;
  const win::MutexLock lock(table.mutex, kLockPatienceMs);
  if (lock && table.view) use(std::span(static_cast<Slot*>(table.view.Get()), kSlots));
}

}  // namespace

void JoinSessionTable(HWND window) {
  WithSlots([&](std::span<Slot> slots) {
    const auto free = std::ranges::find(slots, false, &Slot::IsLive);
    if (free != slots.end()) *free = {GetCurrentProcessId(), static_cast<std::uint32_t>(HandleToLong(window)), {}};
  });
}

void LeaveSessionTable() {
  WithSlots([](std::span<Slot> slots) {
    for (Slot& slot : slots) {
      if (slot.process == GetCurrentProcessId()) slot = {};
    }
  });
}

std::vector<HWND> SessionWindows() {
  std::vector<HWND> windows;
  WithSlots([&](std::span<Slot> slots) {
    for (const Slot& slot : slots) {
      if (slot.IsLive() && (slot.Window() == MainWindow() || IsWindowVisible(slot.Window())))
        windows.push_back(slot.Window());
    }
  });
  return windows;
}

void ActivateSessionWindow(HWND window) {
  const HWND top = GetAncestor(window, GA_ROOT);
  if (IsIconic(top)) ShowWindowAsync(top, SW_RESTORE);
  SetForegroundWindow(GetLastActivePopup(top));
}

void ActivateNeighbourSession(int step) {
  const std::vector<HWND> windows = SessionWindows();
  if (windows.empty()) return;
  const auto count = std::ssize(windows);
  const auto own = std::ranges::find(windows, MainWindow()) - windows.begin();
  ActivateSessionWindow(windows[static_cast<size_t>((own + step + count) % count)]);
}

}  // namespace terminal
