// Where the extensions take part in the core's work. Each fills its own table when it starts.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xserver/core/protocol/constants.h"
#include "xserver/core/resources/ids.h"
#include "xserver/core/support/hook.h"

namespace xserver {

class RegionRec;
struct ClientRec;
struct ColormapRec;
struct DeviceIntRec;
struct DrawableRec;
struct FontRec;
struct PropertyRec;
struct WindowRec;

// Starts every extension; called in each generation once the screen exists.
inline Hook<void()> InitExtensions;

enum class PropertyVerdict : uint8_t { Allow, Ignore, Error };

struct SecurityHooks {
  Hook<PropertyVerdict(ClientRec&, WindowRec&, Atom property, Access)> CheckPropertyAccess;
  Hook<bool(ClientRec&, DeviceIntRec&, bool ignoreFocus)> CheckDeviceAccess{true};
  // Zeroes the pixels of a band of an image that lie outside `visible`; both are window-relative.
  Hook<void(ClientRec&, const RegionRec& visible, size_t rowBytes, DrawableRec&, Rect band, ImageFormat,
            std::span<uint8_t> image)>
      CensorImage;
  Hook<bool(ClientRec&, XID authId)> SameLevel{true};
  Hook<std::vector<std::string>()> GetSitePolicyStrings;
  // Makes a trusted authorization of the id, which ends after being unused for that many seconds.
  Hook<bool(XID authId, uint32_t timeout)> AddTimedAuthorization;
};

inline SecurityHooks securityHooks;

// What an application group shows its members of the screen, in the order that LBX's connection answer sends it.
struct GroupDeltaInfo {
  XID defaultRoot = kNone;
  VisualID rootVisual = kNone;
  XID defaultColormap = kNone;
  Pixel blackPixel = 0;
  Pixel whitePixel = 0;
};

// Each gives nothing for a client outside an application group.
struct AppGroupHooks {
  Hook<void(ClientRec&, std::vector<uint8_t>& connectionBlock)> ConnectionInfo;  // may replace it
  Hook<void(ClientRec&)> AuthorizationDecided;
  Hook<VisualID(ClientRec&)> RootVisual;
  Hook<XID(ClientRec&)> DefaultColormap;
  Hook<ClientRec*(ClientRec&)> Leader;
  Hook<bool(ClientRec&, WindowRec& parent)> IsControlledRoot;
  Hook<XID(ClientRec&)> Id;
  Hook<GroupDeltaInfo(ClientRec&)> GetDeltaInfo;
};

inline AppGroupHooks appGroupHooks;

struct LbxHooks {
  // The registry tells LBX's own list of extensions of each change.
  Hook<bool(std::string_view name, int opcode, int eventBase, int errorBase)> AddExtension;
  Hook<bool(int index, std::string_view alias)> AddExtensionAlias{true};
  Hook<void(std::string_view name, bool secure)> DeclareExtensionSecurity;
  Hook<void()> CloseDownExtensions;

  Hook<void()> RemoveClosedClients;
  Hook<void(ClientRec&)> NotePendingRequest;  // a proxied client's request is to run again

  // Holds the current request until the proxy has sent the property's value.
  Hook<void(ClientRec&, PropertyRec&)> StallPropRequest;
  // Sets the property's tagId and ownerProxy for a value that stays with the client's proxy.
  Hook<bool(ClientRec&, PropertyRec&, uint64_t bytes)> SavePropertyTag;
  Hook<void(uint32_t tag)> DeleteTag;
  Hook<void()> FlushModifierMapTag;
  Hook<void()> FlushKeyboardMapTag;
  Hook<void(FontRec&)> FontClosed;

  // True when a proxy holds the colormap and has taken the current request over.
  Hook<bool(ClientRec&, ColormapRec&)> CheckColorRequest;
  Hook<bool(ColormapRec&)> CheckCmapGrabbed;
  Hook<void(ColormapRec&)> BeginFreeCellsEvent;
  Hook<void(ColormapRec&, Pixel)> AddFreeCellToEvent;
  Hook<void(ColormapRec&)> EndFreeCellsEvent;
  Hook<void(ColormapRec&)> DisableSmartGrab;
};

inline LbxHooks lbxHooks;

struct GlxHooks {
  Hook<void(ColormapRec&)> ColormapInstalled;
  Hook<void(WindowRec&)> WindowsParentGoing;    // the Windows window that it is drawn in is about to be destroyed
  Hook<void(WindowRec&)> WindowsParentChanged;  // the window is now drawn in another Windows window
};

inline GlxHooks glxHooks;

}  // namespace xserver
