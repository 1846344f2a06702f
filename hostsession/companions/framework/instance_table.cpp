#include "hostsession/companions/framework/instance_table.h"

#include <cstdint>

#include "base/win/handles.h"

namespace q7 {

namespace {

constexpr char kMappingName[] = "Q7SessionInstances";
constexpr char kMutexName[] = "Q7SessionInstancesMutex";
constexpr int kSlots = 64;

// The shared layout; windows are kept as 64-bit numbers so that both widths read one table.
struct Slot {
  uint32_t process;
  uint32_t kind;
  uint64_t window;
};

class TableView {
 public:
  TableView()
      : mutex_(CreateMutexA(nullptr, FALSE, kMutexName)),
        mapping_(
            CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Slot) * kSlots, kMappingName)),
        view_(mapping_ ? MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 0) : nullptr) {
    locked_ = mutex_ && WaitForSingleObject(mutex_, 5000) != WAIT_TIMEOUT;
  }
  ~TableView() {
    if (locked_) ReleaseMutex(mutex_);
  }
  Slot* begin() { return view_ && locked_ ? static_cast<Slot*>(view_.Get()) : nullptr; }
  Slot* end() { return begin() ? begin() + kSlots : nullptr; }

 private:
  win::Handle mutex_;
  win::Handle mapping_;
  win::MappedView view_;
  bool locked_ = false;
};

bool IsAlive(DWORD process) {
  win::Handle handle{OpenProcess(SYNCHRONIZE, FALSE, process)};
  return handle && WaitForSingleObject(handle, 0) == WAIT_TIMEOUT;
}

}  // namespace

void AddInstance(DWORD process, UINT kind) {
  TableView table;
  Slot* free = nullptr;
  for (Slot& slot : table) {
    if (slot.process == process) {
      slot.kind = kind;
      return;
    }
    if (!free && (slot.process == 0 || !IsAlive(slot.process))) free = &slot;
  }
  if (free) *free = Slot{process, kind, 0};
}

void SetInstanceWindow(DWORD process, HWND window) {
  TableView table;
  for (Slot& slot : table) {
    if (slot.process == process) slot.window = reinterpret_cast<uintptr_t>(window);
  }
}

void RemoveInstance(DWORD process) {
  TableView table;
  for (Slot& slot : table) {
    if (slot.process == process) slot = Slot{};
  }
}

std::vector<InstanceEntry> OtherInstances(DWORD self, UINT kind) {
  std::vector<InstanceEntry> found;
  TableView table;
  for (const Slot& slot : table) {
    if (slot.process == 0 || slot.process == self || (kind != kAnyKind && slot.kind != kind)) continue;
    if (!IsAlive(slot.process)) continue;
    found.push_back({slot.process, slot.kind, reinterpret_cast<HWND>(uintptr_t(slot.window))});
  }
  return found;
}

}  // namespace q7
