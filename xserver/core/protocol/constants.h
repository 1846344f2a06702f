// The enumerations and bit masks of the X11 core protocol. An enumeration read from a request may
// hold any value: handlers compare it with the last enumerator.
#pragma once

#include "xserver/core/protocol/types.h"
#include "xserver/core/region/drawing_styles.h"

namespace xserver {

// Windows.
enum class WindowClass : uint16_t { CopyFromParent, InputOutput, InputOnly };
// As a window gravity, Forget means Unmap.
enum class Gravity : uint8_t {
  // Forget and Unmap are both 0, and NorthWest goes on from 1 up to Static at 10. Without the
  // explicit `= 0`, Unmap would become 1 and shift the values after it away from the protocol's. A
  // switch cannot list both names as separate cases.
  Forget,
  Unmap = 0,
  NorthWest,
  North,
  NorthEast,
  West,
  Center,
  East,
  SouthWest,
  South,
  SouthEast,
  Static
};
enum class BackingStore : uint8_t { NotUseful, WhenMapped, Always };
// Unviewable means that the window is mapped but some ancestor is not.
enum class MapState : uint8_t { Unmapped, Unviewable, Viewable };
enum class Visibility : uint8_t { Unobscured, PartiallyObscured, FullyObscured, NotViewable };
// Sent in the second byte of ConfigureRequestEvent as well as read from requests, so the numbering
// serves both directions.
enum class StackMode : uint8_t { Above, Below, TopIf, BottomIf, Opposite };
enum class CirculateDirection : uint8_t { RaiseLowest, LowerHighest };
enum class Place : uint8_t { OnTop, OnBottom };
enum class SetMode : uint8_t { Insert, Delete };

namespace WindowAttribute {
// In a request, one 32-bit value follows for each set bit, from the lowest bit to the highest.
// BackPixel | EventMask is 0x802: two values, the pixel first. Renumbering a bit would make the
// values land on the wrong attributes.
inline constexpr Mask BackPixmap = 1u << 0;
inline constexpr Mask BackPixel = 1u << 1;
inline constexpr Mask BorderPixmap = 1u << 2;
inline constexpr Mask BorderPixel = 1u << 3;
inline constexpr Mask BitGravity = 1u << 4;
inline constexpr Mask WinGravity = 1u << 5;
// Inside this namespace the name hides the enumeration of the same name; EventMask below does the
// same to the namespace. Code in here must qualify the outer one.
inline constexpr Mask BackingStore = 1u << 6;
inline constexpr Mask BackingPlanes = 1u << 7;
inline constexpr Mask BackingPixel = 1u << 8;
inline constexpr Mask OverrideRedirect = 1u << 9;
inline constexpr Mask SaveUnder = 1u << 10;
inline constexpr Mask EventMask = 1u << 11;
inline constexpr Mask DontPropagate = 1u << 12;
inline constexpr Mask Colormap = 1u << 13;
inline constexpr Mask Cursor = 1u << 14;
}  // namespace WindowAttribute

namespace ConfigureMask {
// The seven bits fit the 16-bit `valueMask` of ConfigureRequestEvent. X | Width is 5, and the
// values are again ordered from the lowest bit.
inline constexpr Mask X = 1u << 0;
inline constexpr Mask Y = 1u << 1;
inline constexpr Mask Width = 1u << 2;
inline constexpr Mask Height = 1u << 3;
inline constexpr Mask BorderWidth = 1u << 4;
inline constexpr Mask Sibling = 1u << 5;
inline constexpr Mask StackMode = 1u << 6;
}  // namespace ConfigureMask

// Properties.
enum class PropertyMode : uint8_t { Replace, Prepend, Append };
enum class PropertyState : uint8_t { NewValue, Deleted };

// Graphics.
enum class GX : uint8_t {
  // The number is the function's truth table. Bit 0 is the result for source 1 and destination 1,
  // bit 1 for 1 and 0, bit 2 for 0 and 1, bit 3 for 0 and 0. Xor is 6, binary 0110: set just where
  // the two differ. Reordering the enumerators breaks this.
  Clear,
  And,
  AndReverse,
  Copy,
  AndInverted,
  Noop,
  Xor,
  Or,
  Nor,
  Equiv,
  Invert,
  OrReverse,
  CopyInverted,
  OrInverted,
  Nand,
  Set
};
enum class FillStyle : uint8_t { Solid, Tiled, Stippled, OpaqueStippled };
enum class SubwindowMode : uint8_t { ClipByChildren, IncludeInferiors };
enum class ClipOrdering : uint8_t { Unsorted, YSorted, YXSorted, YXBanded };
// Shared by PutImageReq and GetImageReq, where it sits in the second header byte.
enum class ImageFormat : uint8_t { XYBitmap, XYPixmap, ZPixmap };
enum class BitOrder : uint8_t { LsbFirst, MsbFirst };
enum class SizeClass : uint8_t { Cursor, Tile, Stipple };

namespace GCMask {
// The bit order is also the order of the value list in CreateGCReq and ChangeGCReq, so a
// component's position cannot move.
inline constexpr Mask Function = 1u << 0;
inline constexpr Mask PlaneMask = 1u << 1;
inline constexpr Mask Foreground = 1u << 2;
inline constexpr Mask Background = 1u << 3;
inline constexpr Mask LineWidth = 1u << 4;
inline constexpr Mask LineStyle = 1u << 5;
inline constexpr Mask CapStyle = 1u << 6;
inline constexpr Mask JoinStyle = 1u << 7;
inline constexpr Mask FillStyle = 1u << 8;
inline constexpr Mask FillRule = 1u << 9;
inline constexpr Mask Tile = 1u << 10;
inline constexpr Mask Stipple = 1u << 11;
inline constexpr Mask TileStipXOrigin = 1u << 12;
inline constexpr Mask TileStipYOrigin = 1u << 13;
inline constexpr Mask Font = 1u << 14;
inline constexpr Mask SubwindowMode = 1u << 15;
inline constexpr Mask GraphicsExposures = 1u << 16;
inline constexpr Mask ClipXOrigin = 1u << 17;
inline constexpr Mask ClipYOrigin = 1u << 18;
// Separate from the clip origins above: the origin can change while the clip itself stays.
inline constexpr Mask ClipMask = 1u << 19;
inline constexpr Mask DashOffset = 1u << 20;
inline constexpr Mask DashList = 1u << 21;
inline constexpr Mask ArcMode = 1u << 22;
// Bits 0 to 22, that is (1 << 23) - 1. It is written out by hand, so a bit added above must be
// added here too.
inline constexpr Mask All = 0x7FFFFF;
}  // namespace GCMask

// Colours.
enum class VisualClass : uint8_t { StaticGray, GrayScale, StaticColor, PseudoColor, TrueColor, DirectColor };
enum class ColormapAlloc : uint8_t { None, All };
enum class ColormapState : uint8_t { Uninstalled, Installed };

namespace ColorFlag {
inline constexpr uint8_t DoRed = 1u << 0;
inline constexpr uint8_t DoGreen = 1u << 1;
inline constexpr uint8_t DoBlue = 1u << 2;
// DoRed | DoGreen | DoBlue, 1 + 2 + 4.
inline constexpr uint8_t All = 7;
}  // namespace ColorFlag

// Input.
enum class GrabMode : uint8_t { Sync, Async };
enum class GrabStatus : uint8_t { Success, AlreadyGrabbed, InvalidTime, NotViewable, Frozen };
// SyncBoth is 7 and must stay last for the range check on a value read from a request.
enum class AllowMode : uint8_t {
  AsyncPointer,
  SyncPointer,
  ReplayPointer,
  AsyncKeyboard,
  SyncKeyboard,
  ReplayKeyboard,
  AsyncBoth,
  SyncBoth
};
// None and PointerRoot have the values 0 and 1, the same as the special focus window ids.
enum class RevertTo : uint8_t { None, PointerRoot, Parent };
// Used by both CrossingEvent and FocusEvent; WhileGrabbed occurs with focus events only.
enum class NotifyMode : uint8_t { Normal, Grab, Ungrab, WhileGrabbed };
// Crossing events use the values up to NonlinearVirtual. Pointer, PointerRoot and None describe
// focus changes.
enum class NotifyDetail : uint8_t {
  Ancestor,
  Virtual,
  Inferior,
  Nonlinear,
  NonlinearVirtual,
  Pointer,
  PointerRoot,
  None
};
enum class MappingKind : uint8_t { Modifier, Keyboard, Pointer };
enum class MappingStatus : uint8_t { Success, Busy, Failed };

namespace EventMask {
// These bits are not event type numbers: KeyPress is bit 0 here but type 2 in EventType. One bit
// may also select several types, as StructureNotify does, so going from type to mask takes a table
// rather than a shift.
inline constexpr Mask KeyPress = 1u << 0;
inline constexpr Mask KeyRelease = 1u << 1;
inline constexpr Mask ButtonPress = 1u << 2;
inline constexpr Mask ButtonRelease = 1u << 3;
inline constexpr Mask EnterWindow = 1u << 4;
inline constexpr Mask LeaveWindow = 1u << 5;
inline constexpr Mask PointerMotion = 1u << 6;
// Modifies motion reporting instead of selecting an event type of its own; the resulting event has
// `kMotionHint` as its detail.
inline constexpr Mask PointerMotionHint = 1u << 7;
// Button1Motion to Button5Motion use bits 8 to 12, the same as Button1 to Button5 in
// KeyButtonMask. The button state can thus be combined directly with an event mask to see whether
// a motion is wanted.
inline constexpr Mask Button1Motion = 1u << 8;
inline constexpr Mask Button2Motion = 1u << 9;
inline constexpr Mask Button3Motion = 1u << 10;
inline constexpr Mask Button4Motion = 1u << 11;
inline constexpr Mask Button5Motion = 1u << 12;
inline constexpr Mask ButtonMotion = 1u << 13;
inline constexpr Mask KeymapState = 1u << 14;
inline constexpr Mask Exposure = 1u << 15;
inline constexpr Mask VisibilityChange = 1u << 16;
inline constexpr Mask StructureNotify = 1u << 17;
inline constexpr Mask ResizeRedirect = 1u << 18;
inline constexpr Mask SubstructureNotify = 1u << 19;
inline constexpr Mask SubstructureRedirect = 1u << 20;
inline constexpr Mask FocusChange = 1u << 21;
inline constexpr Mask PropertyChange = 1u << 22;
inline constexpr Mask ColormapChange = 1u << 23;
// Affects how events are reported during a button grab; no event type belongs to it.
inline constexpr Mask OwnerGrabButton = 1u << 24;
}  // namespace EventMask

namespace KeyButtonMask {
inline constexpr uint16_t Shift = 1u << 0;
inline constexpr uint16_t Lock = 1u << 1;
inline constexpr uint16_t Control = 1u << 2;
inline constexpr uint16_t Mod1 = 1u << 3;
inline constexpr uint16_t Mod2 = 1u << 4;
inline constexpr uint16_t Mod3 = 1u << 5;
inline constexpr uint16_t Mod4 = 1u << 6;
inline constexpr uint16_t Mod5 = 1u << 7;
inline constexpr uint16_t Button1 = 1u << 8;
inline constexpr uint16_t Button2 = 1u << 9;
inline constexpr uint16_t Button3 = 1u << 10;
inline constexpr uint16_t Button4 = 1u << 11;
inline constexpr uint16_t Button5 = 1u << 12;
// The low eight bits, Shift to Mod5. It strips the buttons from a state: Shift | Button1 is 0x101,
// and 0x101 & 0xFF leaves Shift.
inline constexpr uint16_t AllModifiers = 0xFF;
// Lies outside the real modifier and button bits. It is a wildcard for grabs, not a modifier that
// can be down, so it is not part of AllModifiers.
inline constexpr uint16_t AnyModifier = 0x8000;
}  // namespace KeyButtonMask

namespace KeyboardControlMask {
inline constexpr Mask KeyClickPercent = 1u << 0;
inline constexpr Mask BellPercent = 1u << 1;
inline constexpr Mask BellPitch = 1u << 2;
inline constexpr Mask BellDuration = 1u << 3;
// Names the one LED that LedMode applies to; LedMode without it applies to every LED. Key and
// AutoRepeatMode pair up in the same way.
inline constexpr Mask Led = 1u << 4;
inline constexpr Mask LedMode = 1u << 5;
inline constexpr Mask Key = 1u << 6;
inline constexpr Mask AutoRepeatMode = 1u << 7;
}  // namespace KeyboardControlMask

// The server.
enum class CloseDownMode : uint8_t { DestroyAll, RetainPermanent, RetainTemporary };
enum class ScreenSaverChoice : uint8_t { No, Yes, Default };
enum class ScreenSaverMode : uint8_t { Reset, Active };
// Local needs nine bits, hence the 16-bit type. Cut to a byte, 256 becomes 0, which is Internet.
enum class HostFamily : uint16_t { Internet, DECnet, Chaos, Local = 256 };

}  // namespace xserver
