// The numbers of the LBX wire protocol: minor opcodes and the kinds of the extension's event.
#pragma once

#include <cstdint>

namespace xserver::lbx {

enum class Minor : uint8_t {
  QueryVersion,
  StartProxy,
  StopProxy,
  Switch,
  NewClient,
  CloseClient,
  ModifySequence,
  AllowMotion,
  IncrementPixel,
  Delta,
  GetModifierMapping,
  Unused,
  InvalidateTag,
  PolyPoint,
  PolyLine,
  PolySegment,
  PolyRectangle,
  PolyArc,
  FillPoly,
  PolyFillRectangle,
  PolyFillArc,
  GetKeyboardMapping,
  QueryFont,
  ChangeProperty,
  GetProperty,
  TagData,
  CopyArea,
  CopyPlane,
  PolyText8,
  PolyText16,
  ImageText8,
  ImageText16,
  QueryExtension,
  PutImage,
  GetImage,
  BeginLargeRequest,
  LargeRequestData,
  EndLargeRequest,
  InternAtoms,
  GetWinAttrAndGeom,
  GrabCmap,
  ReleaseCmap,
  AllocColor,
  Sync,
};

inline constexpr int kMinorCount = static_cast<int>(Minor::Sync) + 1;

// The second byte of the extension's first event.
enum class EventKind : uint8_t {
  Switch,
  Close,
  Delta,
  InvalidateTag,
  SendTagData,
  ListenToOne,
  ListenToAll,
  MotionDelta,
  ReleaseCmap,
  FreeCells,
};

enum class TagType : uint16_t { None, ModifierMap, KeyboardMap, Property, Font };

inline constexpr uint16_t kMajorVersion = 1;
inline constexpr uint16_t kMinorVersion = 0;
inline constexpr size_t kSwitchEventSize = 8;
inline constexpr uint32_t kNotThisProxysClient = 0xFFFFFFFF;

}  // namespace xserver::lbx
