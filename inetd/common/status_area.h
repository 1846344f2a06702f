// How the daemon and the server manager meet: the shared memory in which the daemon publishes its servers, and the
// requests that the manager posts to it. The layout is the same at both widths. Words are written one at a time and
// without a lock, so a reader takes each on its own.
#pragma once

#include "base/win/handles.h"
#include "inetd/common/server_library.h"

namespace inetd {

inline constexpr char kStatusAreaName[] = "VqInetdSharedFile";
// Made by the manager; the daemon sets it once the area is filled.
inline constexpr char kDataReadyEventName[] = "VqInetdDataReadyEvent";
inline constexpr uint32_t kStatusMagic = 0x13579;

// The command line with which the manager starts the daemon as an ordinary program.
inline constexpr char kStartedByManager[] = "ZYV_START_FROM_SERVICE_MANAGER";

// Messages to the configuration window; wParam is the server's index.
enum Request : UINT {
  kStartServerRequest = 8985,
  kStopServerRequest = 8986,  // lParam goes to the library's stop function.
  kStartTypeRequest = 8987,   // lParam is 1 for automatic.
  kRefreshRequest = 8988,
};

#pragma pack(push, 1)

struct ServerStatusEntry {
  char libraryName[kLibraryNameSize];
  char configureName[kNameSize];
  char statusViewName[kNameSize];
  char activityLogName[kNameSize];
  char startName[kNameSize];
  char stopName[kNameSize];
  char showWindowName[kNameSize];
  char hideWindowName[kNameSize];
  char deleteWindowName[kNameSize];
  char displayName[kDisplayNameSize + 1];
  volatile uint32_t automatic;
  volatile uint32_t lastStart;  // Seconds since 1970, UTC.
  volatile uint32_t stopped;
};

struct StatusArea {
  volatile uint32_t magic;
  volatile uint32_t stopping;
  volatile int32_t configurationWindow;  // Window handles fit in 32 bits everywhere.
  volatile uint32_t serverCount;
  ServerStatusEntry servers[kMaxServers];
};

#pragma pack(pop)

static_assert(sizeof(StatusArea) == 29520);

// A running daemon's area, to read. While a view is open no other daemon can start, so keep it briefly.
class StatusView {
 public:
  StatusView()
      : mapping_(OpenFileMappingA(FILE_MAP_READ, FALSE, kStatusAreaName)),
        view_(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, sizeof(StatusArea))) {}

  explicit operator bool() const { return view_ && (*this)->magic == kStatusMagic && !(*this)->stopping; }
  const StatusArea* operator->() const { return static_cast<const StatusArea*>(view_.Get()); }

  bool Post(UINT message, WPARAM index = 0, LPARAM argument = 0) const {
    const LONG window = *this ? (*this)->configurationWindow : 0;
    return window && PostMessageA(static_cast<HWND>(LongToHandle(window)), message, index, argument);
  }

 private:
  win::Handle mapping_;
  win::MappedView view_;
};

}  // namespace inetd
