// Tags: names for server data that a proxy may keep in its cache (the modifier map, the keyboard map, property values)
// with the proxies that hold each. A reply that carries such data carries its tag, and the data only for a proxy that
// does not hold the tag yet; when the data change, every holder is told to forget the tag.
#pragma once

#include <cstdint>

#include "xserver/core/dispatch/client.h"
#include "xserver/ext/lbx/lbx_protocol.h"

namespace xserver {
struct PropertyRec;
}

namespace xserver::lbx {

// Makes the tags' resource type, and installs the hooks of the core's keyboard, property and font code.
void LbxInitTagsAndFonts();
void LbxResetTags();
// At a proxy's end: its property values are lost, and it holds no tag any more.
void LbxFlushProxyTags(int proxyId);

Status ProcLbxGetModifierMapping(ClientRec& client);
Status ProcLbxGetKeyboardMapping(ClientRec& client);
Status ProcLbxQueryFont(ClientRec& client);
Status ProcLbxInvalidateTag(ClientRec& client);
Status ProcLbxTagData(ClientRec& client);
Status ProcLbxChangeProperty(ClientRec& client);
Status ProcLbxGetProperty(ClientRec& client);

}  // namespace xserver::lbx
