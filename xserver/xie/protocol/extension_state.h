// The extension's state in one server generation: the server's interface, the numbers that the
// extension registry gave, the clients' protocol state, and the counters of live blocks and strips
// that a reset reports as leaks.
#pragma once

#include <array>
#include <cstdint>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "xserver/xie/protocol/core_interface.h"

namespace xserver::xie {

inline constexpr int kMaxClients = 128;

struct XieClientState {
  uint32_t resourceId = 0;  // 0: the client has no state yet
  uint16_t version = 0;     // the minor version granted; recorded, not otherwise used
};

struct ExtensionState {
  CoreInterface* core = nullptr;
  uint8_t eventBase = 0;
  uint8_t errorBase = 0;
  std::array<XieClientState, kMaxClients> clients{};
};

inline ExtensionState xieState;

// Never reset, so that a leak of one generation still shows at the next reset.
inline int32_t xieAllocCount = 0;
inline int32_t xieStripCount = 0;
inline int32_t xieStripBytes = 0;

inline CoreInterface& Core() { return *xieState.core; }

// A base for every record that the extension allocates, so that the live ones are counted.
struct Counted {
  Counted() { ++xieAllocCount; }
  Counted(const Counted&) { ++xieAllocCount; }
  Counted& operator=(const Counted&) = default;
  ~Counted() { --xieAllocCount; }
};

inline constexpr base::ByteOrder kServerOrder = base::ByteOrder::Little;

inline base::ByteOrder ClientOrder(const CoreClient& client) {
  return Core().Swapped(client) ? base::ByteOrder::Big : base::ByteOrder::Little;
}

// Builds a packet for the trace in the server's byte order, when a trace runs, and again for the
// client in its own order, and writes it. `fill` writes the packet into the ByteWriter it is given.
template <class Fill>
void SendToClient(CoreClient& client, TracedAs kind, Fill&& fill) {
  if (Core().Tracing()) {
    base::ByteWriter traced{kServerOrder};
    fill(traced);
    Core().Trace(client, kind, traced.View());
  }
  base::ByteWriter out{ClientOrder(client)};
  fill(out);
  Core().Write(client, out.View());
}

// Zero padding up to a multiple of 4 bytes.
inline void PadTo4(base::ByteWriter& out) { out.Align(4); }

}  // namespace xserver::xie
