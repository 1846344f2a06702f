/*
 * Publishes library paths, the settings file and the display number of this server in a named
 * block of shared memory, with a named mutex beside it. InitSerialLinkSupport gathers the values,
 * SerialLinkInfoBytes lays them out and CreateBlock copies them into the mapping. The handles live
 * in one file-wide object, which ReleaseSerialLinkInfo empties again.
 */
#include "xserver/frontend/program/serial_link.h"

#include <windows.h>

#include <cstring>

#include "base/byte_writer.h"
#include "base/path.h"
#include "base/win/handles.h"
#include "base/win/module.h"
#include "xserver/companions/ztctrl/settings_store.h"
#include "xserver/companions/ztctrl/user_interface.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/transport/transport.h"

namespace xserver {
namespace {

constexpr char kInfoName[] = "zyv_kolvex_info";
constexpr char kEnabledName[] = "zyv_kolvex_enabled";
constexpr char kSerialLibrary[] = "ZTSERIAL.DLL";

// Lives from its creation to the end of the process.
struct SerialLink {
  win::Handle mapping;
  win::MappedView view;
  win::Handle enabled;
  bool active = false;
};

SerialLink serialLink;

SerialLinkInfo CurrentInfo() {
  return {.libraryPath = base::JoinPath(win::ProgramFolder(), kSerialLibrary),
          .languageLibraryPath = ztctrl::LanguageLibraryPath(),
          .secondModulePath = "",  // the settings library loads no second module
          .settingsFile = ztctrl::CurrentConfiguration(),
          .displayNumber = static_cast<uint32_t>(StoredSetting(Setting::DisplayNumber))};
}

bool CreateBlock(const base::ByteVector& bytes) {
  // When the name is taken, Windows still gives a valid handle, to the existing block; only the
  // last error tells the two cases apart.
  serialLink.mapping.Reset(
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSerialLinkInfoSize, kInfoName));
  // Another server has it.
  if (!serialLink.mapping || GetLastError() == ERROR_ALREADY_EXISTS) return false;
  serialLink.view.Reset(MapViewOfFile(serialLink.mapping, FILE_MAP_WRITE, 0, 0, kSerialLinkInfoSize));
  if (!serialLink.view) return false;
  std::memcpy(serialLink.view.Get(), bytes.data(), bytes.size());
  serialLink.enabled.Reset(CreateMutexA(nullptr, FALSE, kEnabledName));
  // ERROR_INVALID_HANDLE means that an object of another kind has the name. After any other
  // failure the block stays active without the mutex.
  return serialLink.enabled || GetLastError() != ERROR_INVALID_HANDLE;
}

}  // namespace

std::optional<base::ByteVector> SerialLinkInfoBytes(const SerialLinkInfo& info) {
  // The number needs four aligned bytes, so the texts may take 780 of the 787: at 781 the number
  // would start at 784 and end at 788, and the result is nothing.
  base::ByteWriter out;
  out.CString(info.libraryPath)
      .CString(info.languageLibraryPath)
      .CString(info.secondModulePath)
      .CString(info.settingsFile)
      .Align(sizeof(uint32_t))
      .U32(info.displayNumber);
  if (out.Size() > kSerialLinkInfoSize) return std::nullopt;
  return out.Take();
}

bool InitSerialLinkSupport() {
  if (!transportStatus.Enabled(Transport::Loopback)) return false;
  const std::optional<base::ByteVector> bytes = SerialLinkInfoBytes(CurrentInfo());
  serialLink.active = bytes && CreateBlock(*bytes);
  // A failure halfway may leave the mapping open, so it is given back here. The result is true all
  // the same; IsSerialLinkActive tells whether the block exists.
  if (!serialLink.active) ReleaseSerialLinkInfo();
  return true;
}

bool IsSerialLinkActive() { return serialLink.active; }

void ReleaseSerialLinkInfo() {
  serialLink.enabled.Reset();
  serialLink.view.Reset();
  serialLink.mapping.Reset();
  serialLink.active = false;
}

}  // namespace xserver
