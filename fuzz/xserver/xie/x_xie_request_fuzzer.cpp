// A stream of image-extension requests from two clients, one of each byte order, with stand-in
// elements so that photoflo graphs are built and run. Whatever the bytes, nothing may outlive the
// clients, and no strip either.
#include <algorithm>
#include <cstdlib>

#include "base/byte_reader.h"
#include "xserver/xie/tests/stand_in_elements.h"
#include "xserver/xie/tests/standalone_core.h"

namespace {

using namespace xserver::xie;

constexpr size_t kHeaderSize = 4;
constexpr uint8_t kSwappedClient = 1;
constexpr uint8_t kCloseClient = 2;

// The request's bytes from the minor opcode on become a request with a header of the right length.
void LoadRequest(CoreClient& client, base::ByteSpan body) {
  client.request.assign(kHeaderSize, 0);
  client.request[0] = testing::kMajor;
  if (!body.empty()) {
    client.request[1] = body[0];
    client.request.insert(client.request.end(), body.begin() + 1, body.end());
  }
  client.request.resize((client.request.size() + 3) / 4 * 4);
  const auto length = static_cast<uint16_t>(client.request.size() / 4);
  client.request[2] = static_cast<uint8_t>(client.swapped ? length >> 8 : length);
  client.request[3] = static_cast<uint8_t>(client.swapped ? length : length >> 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int32_t allocsBefore = xieAllocCount;
  testing::FakeCore core;
  XieStart(core, testing::kEventBase, testing::kErrorBase);
  testing::InstallStandIns();
  testing::InstallFlowStandIns();
  CoreClient clients[2];
  clients[1].index = 2;
  clients[1].swapped = true;

  // Each request: a byte that chooses the client (or closes it), its length in 4-byte units, and
  // its bytes from the minor opcode on.
  base::ByteReader in{{data, size}};
  while (!in.AtEnd()) {
    const uint8_t which = in.U8();
    const uint8_t words = in.U8();
    const int slot = which & kSwappedClient;
    CoreClient& client = clients[slot];
    if (which & kCloseClient) {
      core.CloseClient(client);
      client = CoreClient{.index = slot + 1, .swapped = slot == 1};
      continue;
    }
    LoadRequest(client, in.Bytes(std::min<size_t>(in.Remaining(), size_t{words} * 4)));
    ++client.sequence;
    client.output.clear();
    if (!client.swapped || XieSwapRequest(client) == XStatus::Success) ProcXieDispatch(client);
  }
  for (CoreClient& client : clients) core.CloseClient(client);
  XieReset();
  elementTable = {};
  if (xieAllocCount != allocsBefore || xieStripCount != 0 || xieStripBytes != 0) std::abort();
  return 0;
}
