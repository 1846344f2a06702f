// The wire records of the core requests and replies about
// events, grabs, the focus and the input devices.
#pragma once

#include "xserver/core/protocol/constants.h"
#include "xserver/core/protocol/events.h"
#include "xserver/core/protocol/headers.h"
#include "xserver/core/protocol/opcodes.h"

namespace xserver {

struct SendEventReq {
  static constexpr Opcode kOpcode = Opcode::SendEvent;
  uint8_t opcode;
  uint8_t propagate;
  uint16_t length;
  XID destination;
  Mask eventMask;
  EventRec event;
};

struct GrabPointerReq {
  static constexpr Opcode kOpcode = Opcode::GrabPointer;
  uint8_t opcode;
  uint8_t ownerEvents;
  uint16_t length;
  XID grabWindow;
  uint16_t eventMask;
  GrabMode pointerMode;
  GrabMode keyboardMode;
  XID confineTo;
  XID cursor;
  Time time;
};

struct GrabPointerReply {
  uint8_t type = kReplyType;
  GrabStatus status{};
  uint16_t sequence{};
  uint32_t length{};
  Pad<24> unused{};
};

struct UngrabPointerReq {
  static constexpr Opcode kOpcode = Opcode::UngrabPointer;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  Time time;
};

struct GrabButtonReq {
  static constexpr Opcode kOpcode = Opcode::GrabButton;
  uint8_t opcode;
  uint8_t ownerEvents;
  uint16_t length;
  XID grabWindow;
  uint16_t eventMask;
  GrabMode pointerMode;
  GrabMode keyboardMode;
  XID confineTo;
  XID cursor;
  uint8_t button;
  Pad<1> unused;
  uint16_t modifiers;
};

struct UngrabButtonReq {
  static constexpr Opcode kOpcode = Opcode::UngrabButton;
  uint8_t opcode;
  uint8_t button;
  uint16_t length;
  XID grabWindow;
  uint16_t modifiers;
  Pad<2> unused;
};

struct ChangeActivePointerGrabReq {
  static constexpr Opcode kOpcode = Opcode::ChangeActivePointerGrab;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID cursor;
  Time time;
  uint16_t eventMask;
  Pad<2> unused2;
};

struct GrabKeyboardReq {
  static constexpr Opcode kOpcode = Opcode::GrabKeyboard;
  uint8_t opcode;
  uint8_t ownerEvents;
  uint16_t length;
  XID grabWindow;
  Time time;
  GrabMode pointerMode;
  GrabMode keyboardMode;
  Pad<2> unused;
};

struct GrabKeyboardReply {
  uint8_t type = kReplyType;
  GrabStatus status{};
  uint16_t sequence{};
  uint32_t length{};
  Pad<24> unused{};
};

struct UngrabKeyboardReq {
  static constexpr Opcode kOpcode = Opcode::UngrabKeyboard;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  Time time;
};

struct GrabKeyReq {
  static constexpr Opcode kOpcode = Opcode::GrabKey;
  uint8_t opcode;
  uint8_t ownerEvents;
  uint16_t length;
  XID grabWindow;
  uint16_t modifiers;
  KeyCode key;
  GrabMode pointerMode;
  GrabMode keyboardMode;
  Pad<3> unused;
};

struct UngrabKeyReq {
  static constexpr Opcode kOpcode = Opcode::UngrabKey;
  uint8_t opcode;
  KeyCode key;
  uint16_t length;
  XID grabWindow;
  uint16_t modifiers;
  Pad<2> unused;
};

struct AllowEventsReq {
  static constexpr Opcode kOpcode = Opcode::AllowEvents;
  uint8_t opcode;
  AllowMode mode;
  uint16_t length;
  Time time;
};

struct QueryPointerReq {
  static constexpr Opcode kOpcode = Opcode::QueryPointer;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID window;
};

struct QueryPointerReply {
  uint8_t type = kReplyType;
  uint8_t sameScreen{};
  uint16_t sequence{};
  uint32_t length{};
  XID root{};
  XID child{};
  int16_t rootX{};
  int16_t rootY{};
  int16_t winX{};
  int16_t winY{};
  uint16_t mask{};
  Pad<6> unused{};
};

struct GetMotionEventsReq {
  static constexpr Opcode kOpcode = Opcode::GetMotionEvents;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID window;
  Time start;
  Time stop;
};

struct TimeCoord {
  Time time{};
  int16_t x{};
  int16_t y{};
};

struct GetMotionEventsReply {
  uint8_t type = kReplyType;
  Pad<1> unused{};
  uint16_t sequence{};
  uint32_t length{};
  uint32_t count{};
  Pad<20> unused2{};
};

struct WarpPointerReq {
  static constexpr Opcode kOpcode = Opcode::WarpPointer;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID srcWindow;
  XID dstWindow;
  int16_t srcX;
  int16_t srcY;
  uint16_t srcWidth;
  uint16_t srcHeight;
  int16_t dstX;
  int16_t dstY;
};

struct SetInputFocusReq {
  static constexpr Opcode kOpcode = Opcode::SetInputFocus;
  uint8_t opcode;
  RevertTo revertTo;
  uint16_t length;
  XID focus;
  Time time;
};

struct GetInputFocusReq {
  static constexpr Opcode kOpcode = Opcode::GetInputFocus;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
};

struct GetInputFocusReply {
  uint8_t type = kReplyType;
  RevertTo revertTo{};
  uint16_t sequence{};
  uint32_t length{};
  XID focus{};
  Pad<20> unused{};
};

struct QueryKeymapReq {
  static constexpr Opcode kOpcode = Opcode::QueryKeymap;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
};

struct QueryKeymapReply {
  uint8_t type = kReplyType;
  Pad<1> unused{};
  uint16_t sequence{};
  uint32_t length{};
  std::array<uint8_t, 32> keys{};
};

struct ChangeKeyboardMappingReq {
  static constexpr Opcode kOpcode = Opcode::ChangeKeyboardMapping;
  using Tail = KeySym;
  uint8_t opcode;
  uint8_t keyCodes;
  uint16_t length;
  KeyCode firstKeyCode;
  uint8_t keySymsPerKeyCode;
  Pad<2> unused;
};

struct GetKeyboardMappingReq {
  static constexpr Opcode kOpcode = Opcode::GetKeyboardMapping;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  KeyCode firstKeyCode;
  uint8_t count;
  Pad<2> unused2;
};

struct GetKeyboardMappingReply {
  uint8_t type = kReplyType;
  uint8_t keySymsPerKeyCode{};
  uint16_t sequence{};
  uint32_t length{};
  Pad<24> unused{};
};

struct ChangeKeyboardControlReq {
  static constexpr Opcode kOpcode = Opcode::ChangeKeyboardControl;
  using Tail = uint32_t;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  Mask mask;
};

struct GetKeyboardControlReq {
  static constexpr Opcode kOpcode = Opcode::GetKeyboardControl;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
};

struct GetKeyboardControlReply {
  uint8_t type = kReplyType;
  uint8_t globalAutoRepeat{};
  uint16_t sequence{};
  uint32_t length{};
  Mask ledMask{};
  uint8_t keyClickPercent{};
  uint8_t bellPercent{};
  uint16_t bellPitch{};
  uint16_t bellDuration{};
  Pad<2> unused{};
  std::array<uint8_t, 32> autoRepeats{};
};

struct BellReq {
  static constexpr Opcode kOpcode = Opcode::Bell;
  uint8_t opcode;
  int8_t percent;
  uint16_t length;
};

struct ChangePointerControlReq {
  static constexpr Opcode kOpcode = Opcode::ChangePointerControl;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  int16_t accelNumerator;
  int16_t accelDenominator;
  int16_t threshold;
  uint8_t doAccel;
  uint8_t doThreshold;
};

struct GetPointerControlReq {
  static constexpr Opcode kOpcode = Opcode::GetPointerControl;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
};

struct GetPointerControlReply {
  uint8_t type = kReplyType;
  Pad<1> unused{};
  uint16_t sequence{};
  uint32_t length{};
  uint16_t accelNumerator{};
  uint16_t accelDenominator{};
  uint16_t threshold{};
  Pad<18> unused2{};
};

struct SetPointerMappingReq {
  static constexpr Opcode kOpcode = Opcode::SetPointerMapping;
  using Tail = uint8_t;
  uint8_t opcode;
  uint8_t count;
  uint16_t length;
};

struct SetPointerMappingReply {
  uint8_t type = kReplyType;
  MappingStatus status{};
  uint16_t sequence{};
  uint32_t length{};
  Pad<24> unused{};
};

struct GetPointerMappingReq {
  static constexpr Opcode kOpcode = Opcode::GetPointerMapping;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
};

struct GetPointerMappingReply {
  uint8_t type = kReplyType;
  uint8_t count{};
  uint16_t sequence{};
  uint32_t length{};
  Pad<24> unused{};
};

struct SetModifierMappingReq {
  static constexpr Opcode kOpcode = Opcode::SetModifierMapping;
  using Tail = KeyCode;
  uint8_t opcode;
  uint8_t keysPerModifier;
  uint16_t length;
};

struct SetModifierMappingReply {
  uint8_t type = kReplyType;
  MappingStatus status{};
  uint16_t sequence{};
  uint32_t length{};
  Pad<24> unused{};
};

struct GetModifierMappingReq {
  static constexpr Opcode kOpcode = Opcode::GetModifierMapping;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
};

struct GetModifierMappingReply {
  uint8_t type = kReplyType;
  uint8_t keysPerModifier{};
  uint16_t sequence{};
  uint32_t length{};
  Pad<24> unused{};
};

}  // namespace xserver
