// The wire records of the core requests and replies about
// windows, atoms, properties and selections.
#pragma once

#include "xserver/core/protocol/constants.h"
#include "xserver/core/protocol/headers.h"
#include "xserver/core/protocol/opcodes.h"

namespace xserver {

struct CreateWindowReq {
  static constexpr Opcode kOpcode = Opcode::CreateXWindow;
  using Tail = uint32_t;
  uint8_t opcode;
  uint8_t depth;
  uint16_t length;
  XID window;
  XID parent;
  int16_t x;
  int16_t y;
  uint16_t width;
  uint16_t height;
  uint16_t borderWidth;
  WindowClass windowClass;
  VisualID visual;
  Mask mask;
};

struct ChangeWindowAttributesReq {
  static constexpr Opcode kOpcode = Opcode::ChangeWindowAttributes;
  using Tail = uint32_t;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID window;
  Mask mask;
};

struct GetWindowAttributesReq {
  static constexpr Opcode kOpcode = Opcode::GetWindowAttributes;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID window;
};

struct GetWindowAttributesReply {
  uint8_t type = kReplyType;
  BackingStore backingStore{};
  uint16_t sequence{};
  uint32_t length{};
  VisualID visual{};
  WindowClass windowClass{};
  Gravity bitGravity{};
  Gravity winGravity{};
  Pixel backingPlanes{};
  Pixel backingPixel{};
  uint8_t saveUnder{};
  uint8_t mapInstalled{};
  MapState mapState{};
  uint8_t overrideRedirect{};
  XID colormap{};
  Mask allEventMasks{};
  Mask yourEventMask{};
  uint16_t doNotPropagateMask{};
  Pad<2> unused{};
};

struct DestroyWindowReq {
  static constexpr Opcode kOpcode = Opcode::DestroyWindow;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID window;
};

struct DestroySubwindowsReq {
  static constexpr Opcode kOpcode = Opcode::DestroySubwindows;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID window;
};

struct ChangeSaveSetReq {
  static constexpr Opcode kOpcode = Opcode::ChangeSaveSet;
  uint8_t opcode;
  SetMode mode;
  uint16_t length;
  XID window;
};

struct ReparentWindowReq {
  static constexpr Opcode kOpcode = Opcode::ReparentWindow;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID window;
  XID parent;
  int16_t x;
  int16_t y;
};

struct MapWindowReq {
  static constexpr Opcode kOpcode = Opcode::MapWindow;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID window;
};

struct MapSubwindowsReq {
  static constexpr Opcode kOpcode = Opcode::MapSubwindows;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID window;
};

struct UnmapWindowReq {
  static constexpr Opcode kOpcode = Opcode::UnmapWindow;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID window;
};

struct UnmapSubwindowsReq {
  static constexpr Opcode kOpcode = Opcode::UnmapSubwindows;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID window;
};

struct ConfigureWindowReq {
  static constexpr Opcode kOpcode = Opcode::ConfigureWindow;
  using Tail = uint32_t;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID window;
  uint16_t mask;
  Pad<2> unused2;
};

struct CirculateWindowReq {
  static constexpr Opcode kOpcode = Opcode::CirculateWindow;
  uint8_t opcode;
  CirculateDirection direction;
  uint16_t length;
  XID window;
};

struct GetGeometryReq {
  static constexpr Opcode kOpcode = Opcode::GetGeometry;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID drawable;
};

struct GetGeometryReply {
  uint8_t type = kReplyType;
  uint8_t depth{};
  uint16_t sequence{};
  uint32_t length{};
  XID root{};
  int16_t x{};
  int16_t y{};
  uint16_t width{};
  uint16_t height{};
  uint16_t borderWidth{};
  Pad<10> unused{};
};

struct QueryTreeReq {
  static constexpr Opcode kOpcode = Opcode::QueryTree;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID window;
};

struct QueryTreeReply {
  uint8_t type = kReplyType;
  Pad<1> unused{};
  uint16_t sequence{};
  uint32_t length{};
  XID root{};
  XID parent{};
  uint16_t childCount{};
  Pad<14> unused2{};
};

struct InternAtomReq {
  static constexpr Opcode kOpcode = Opcode::InternAtom;
  using Tail = uint8_t;
  uint8_t opcode;
  uint8_t onlyIfExists;
  uint16_t length;
  uint16_t nameLength;
  Pad<2> unused;
};

struct InternAtomReply {
  uint8_t type = kReplyType;
  Pad<1> unused{};
  uint16_t sequence{};
  uint32_t length{};
  Atom atom{};
  Pad<20> unused2{};
};

struct GetAtomNameReq {
  static constexpr Opcode kOpcode = Opcode::GetXAtomName;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  Atom atom;
};

struct GetAtomNameReply {
  uint8_t type = kReplyType;
  Pad<1> unused{};
  uint16_t sequence{};
  uint32_t length{};
  uint16_t nameLength{};
  Pad<22> unused2{};
};

struct ChangePropertyReq {
  static constexpr Opcode kOpcode = Opcode::ChangeProperty;
  using Tail = uint8_t;
  uint8_t opcode;
  PropertyMode mode;
  uint16_t length;
  XID window;
  Atom property;
  Atom type;
  uint8_t format;
  Pad<3> unused;
  uint32_t units;
};

struct DeletePropertyReq {
  static constexpr Opcode kOpcode = Opcode::DeleteProperty;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID window;
  Atom property;
};

struct GetPropertyReq {
  static constexpr Opcode kOpcode = Opcode::GetProperty;
  uint8_t opcode;
  uint8_t remove;
  uint16_t length;
  XID window;
  Atom property;
  Atom type;
  uint32_t longOffset;
  uint32_t longLength;
};

struct GetPropertyReply {
  uint8_t type = kReplyType;
  uint8_t format{};
  uint16_t sequence{};
  uint32_t length{};
  Atom propertyType{};
  uint32_t bytesAfter{};
  uint32_t units{};
  Pad<12> unused{};
};

struct ListPropertiesReq {
  static constexpr Opcode kOpcode = Opcode::ListProperties;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID window;
};

struct ListPropertiesReply {
  uint8_t type = kReplyType;
  Pad<1> unused{};
  uint16_t sequence{};
  uint32_t length{};
  uint16_t count{};
  Pad<22> unused2{};
};

struct SetSelectionOwnerReq {
  static constexpr Opcode kOpcode = Opcode::SetSelectionOwner;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID window;
  Atom selection;
  Time time;
};

struct GetSelectionOwnerReq {
  static constexpr Opcode kOpcode = Opcode::GetSelectionOwner;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  Atom selection;
};

struct GetSelectionOwnerReply {
  uint8_t type = kReplyType;
  Pad<1> unused{};
  uint16_t sequence{};
  uint32_t length{};
  XID owner{};
  Pad<20> unused2{};
};

struct ConvertSelectionReq {
  static constexpr Opcode kOpcode = Opcode::ConvertSelection;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID requestor;
  Atom selection;
  Atom target;
  Atom property;
  Time time;
};

struct TranslateCoordsReq {
  static constexpr Opcode kOpcode = Opcode::TranslateCoords;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID srcWindow;
  XID dstWindow;
  int16_t srcX;
  int16_t srcY;
};

struct TranslateCoordsReply {
  uint8_t type = kReplyType;
  uint8_t sameScreen{};
  uint16_t sequence{};
  uint32_t length{};
  XID child{};
  int16_t dstX{};
  int16_t dstY{};
  Pad<16> unused{};
};

struct RotatePropertiesReq {
  static constexpr Opcode kOpcode = Opcode::RotateProperties;
  using Tail = Atom;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID window;
  uint16_t count;
  int16_t positions;
};

}  // namespace xserver
