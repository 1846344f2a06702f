// What an untrusted client may not do: the checks that the core makes at its lookups, device
// uses, property requests and GetImage, and the property rules of the site policy file.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/ext/security/site_policy.h"

namespace xserver::security {

bool CheckResourceIDAccess(ClientRec& client, XID id, TypeWord type, Access access, void* value);
bool CheckDeviceAccess(ClientRec& client, DeviceIntRec& device, bool fromRequest);
PropertyVerdict CheckPropertyAccess(ClientRec& client, WindowRec& window, Atom property, Access access);
void CensorImage(ClientRec& client, const RegionRec& visible, size_t rowBytes, DrawableRec& drawable, Rect band,
                 ImageFormat format, std::span<uint8_t> image);

// Reads the user directory's policy file, when there is one, in place of the rules held.
void LoadSitePolicy();
void FreeSitePolicy();
std::vector<std::string> SitePolicyStrings();

}  // namespace xserver::security
