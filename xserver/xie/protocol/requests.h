// The extension's requests by minor opcode, and the entry points through which the server reaches
// the extension: start-up, the request procedures, client close-down and reset.
#pragma once

#include <cstdint>
#include <span>

#include "xserver/xie/protocol/core_interface.h"

namespace xserver::xie {

enum class Minor : uint8_t {
  QueryImageExtension = 1,
  QueryTechniques = 2,
  CreateColorList = 3,
  DestroyColorList = 4,
  PurgeColorList = 5,
  QueryColorList = 6,
  CreateLUT = 7,
  DestroyLUT = 8,
  CreatePhotomap = 9,
  DestroyPhotomap = 10,
  QueryPhotomap = 11,
  CreateROI = 12,
  DestroyROI = 13,
  CreatePhotospace = 14,
  DestroyPhotospace = 15,
  ExecuteImmediate = 16,
  CreatePhotoflo = 17,
  DestroyPhotoflo = 18,
  ExecutePhotoflo = 19,
  ModifyPhotoflo = 20,
  RedefinePhotoflo = 21,
  PutClientData = 22,
  GetClientData = 23,
  QueryPhotoflo = 24,
  Await = 25,
  Abort = 26,
};
inline constexpr uint8_t kLastMinor = 26;

// The extension's version, as QueryImageExtension grants it.
inline constexpr uint16_t kMajorVersion = 5;
inline constexpr uint16_t kMinorVersion = 0;

// Called once per server generation, after the server has registered the extension with these
// first event and error numbers. Ends the server when the technique table is unusable.
void XieStart(CoreInterface& core, uint8_t eventBase, uint8_t errorBase);
// The reset procedure: forgets the clients and reports what is still allocated.
void XieReset();

// The request procedures. A client of the other byte order has its request's fixed fields turned
// into the server's order by XieSwapRequest first; the element lists and client data keep the
// client's order and are read as such.
XStatus ProcXieDispatch(CoreClient& client);
XStatus XieSwapRequest(CoreClient& client);

// The client is closing: every photoflo forgets it.
void XieClientGone(CoreClient& client);
void DeleteXieClientState(uint32_t id);

}  // namespace xserver::xie
