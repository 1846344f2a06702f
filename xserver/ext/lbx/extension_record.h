// The proxy's view of the extensions: LBX keeps a list of its own, fed by the core's registry as it registers each
// extension and alias, so that LBX QueryExtension can tell a proxy also which requests of an extension answer with a
// reply and which with an event.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace xserver::lbx {

struct LbxExtensionRecord {
  std::string name;
  std::vector<std::string> aliases;
  int index = 0;  // the position in the list
  int opcode = 0;
  int eventBase = 0;
  int errorBase = 0;
  int requestCount = 0;  // of the masks; 0 without them
  // Bit r of each is set when request r answers with a reply, or with an event; requestCount / 8 + 1 bytes.
  std::vector<uint8_t> replyMask;
  std::vector<uint8_t> eventMask;
};

bool LbxAddExtension(std::string_view name, int opcode, int eventBase, int errorBase);
bool LbxAddExtensionAlias(int index, std::string_view alias);
// Every extension is answered for, so nothing is kept.
void LbxDeclareExtensionSecurity(std::string_view name, bool secure);
// False when the index names no record or a mask is shorter than requestCount / 8 + 1 bytes.
bool LbxRegisterExtensionMasks(int index, int requestCount, std::span<const uint8_t> replyMask,
                               std::span<const uint8_t> eventMask);
void LbxCloseDownExtensions();
// The first record, in registration order, with that name or alias; nothing when there is none.
const LbxExtensionRecord* LbxFindExtension(std::string_view name);

// Has the core's registry tell the list of each change from now on.
void LbxInstallExtensionRecord();

}  // namespace xserver::lbx
