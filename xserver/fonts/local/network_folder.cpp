#include "xserver/fonts/local/network_folder.h"

#include <windows.h>

#include <winnetwk.h>

#include <optional>
#include <span>
#include <vector>

#include "base/text.h"
#include "base/win/handles.h"

namespace xserver {
namespace {

constexpr size_t kEnumerationBufferSize = 8192;
constexpr size_t kServerNameStart = 2;  // behind the two backslashes
constexpr int kMaxBusyAnswers = 10;

// None when the connections cannot be listed.
std::optional<bool> IsConnected(const std::string& folder) {
  win::Owner<HANDLE, WNetCloseEnum> connections;
  if (WNetOpenEnumA(RESOURCE_CONNECTED, RESOURCETYPE_DISK, 0, nullptr, connections.Put()) != NO_ERROR)
    return std::nullopt;
  std::vector<NETRESOURCEA> buffer(kEnumerationBufferSize / sizeof(NETRESOURCEA));
  for (;;) {
    DWORD count = MAXDWORD;
    auto size = static_cast<DWORD>(std::span(buffer).size_bytes());
    const DWORD result = WNetEnumResourceA(connections, &count, buffer.data(), &size);
    if (result == ERROR_NO_MORE_ITEMS) return false;
    if (result != NO_ERROR) return std::nullopt;
    for (const NETRESOURCEA& resource : std::span(buffer).first(count)) {
      if (resource.lpRemoteName && base::StartsWithIgnoringCase(folder, resource.lpRemoteName)) return true;
    }
  }
}

std::optional<std::string> HighestFreeDrive() {
  for (char letter = 'Z'; letter >= 'A'; --letter) {
    const std::string drive{letter, ':'};
    if (GetDriveTypeA((drive + '\\').c_str()) <= DRIVE_NO_ROOT_DIR) return drive;
  }
  return std::nullopt;
}

// Some networks share a deeper folder only, so ever longer beginnings of the name are tried.
bool ConnectDrive(std::string drive, const std::string& folder, size_t serverEnd) {
  int busyAnswers = 0;
  for (size_t end = serverEnd; end != folder.npos && busyAnswers < kMaxBusyAnswers;) {
    end = folder.find('\\', end + 1);
    std::string share = folder.substr(0, end);
    NETRESOURCEA resource{.dwType = RESOURCETYPE_DISK, .lpLocalName = drive.data(), .lpRemoteName = share.data()};
    const DWORD result = WNetAddConnection2A(&resource, nullptr, nullptr, 0);
    if (result == NO_ERROR) return true;
    if (result == ERROR_BUSY) ++busyAnswers;
  }
  return false;
}

}  // namespace

bool ReconnectNetworkFolder(const std::string& folder) {
  const size_t serverEnd = folder.find('\\', kServerNameStart);
  if (!folder.starts_with(R"(\\)") || serverEnd == kServerNameStart || serverEnd == folder.npos) return true;
  const auto connected = IsConnected(folder);
  if (!connected || *connected) return connected.has_value();
  const auto drive = HighestFreeDrive();
  return drive && ConnectDrive(*drive, folder, serverEnd);
}

}  // namespace xserver
