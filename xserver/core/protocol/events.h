// The wire records of the core events and of errors. Every record starts zeroed, so that no unused
// byte carries old data to a client.
#pragma once

#include <bit>

#include "xserver/core/protocol/constants.h"
#include "xserver/core/protocol/wire.h"

namespace xserver {

// An extension's event types are EventType(eventBase + n).
enum class EventType : uint8_t {
  // Error and Reply take 0 and 1, so the first byte of whatever the server sends tells errors,
  // replies and events apart. Real events start at 2.
  Error,
  Reply,
  KeyPress,
  KeyRelease,
  ButtonPress,
  ButtonRelease,
  MotionNotify,
  EnterNotify,
  LeaveNotify,
  FocusIn,
  FocusOut,
  KeymapNotify,
  Expose,
  GraphicsExpose,
  NoExpose,
  VisibilityNotify,
  CreateNotify,
  DestroyNotify,
  UnmapNotify,
  MapNotify,
  MapRequest,
  ReparentNotify,
  ConfigureNotify,
  ConfigureRequest,
  GravityNotify,
  ResizeRequest,
  CirculateNotify,
  CirculateRequest,
  PropertyNotify,
  SelectionClear,
  SelectionRequest,
  SelectionNotify,
  ColormapNotify,
  ClientMessage,
  MappingNotify
};

// One more than MappingNotify, which is 34. An event type added to the enumeration would change
// it.
inline constexpr int kCoreEventCount = 35;
// Codes 64 to 127 are left for extensions, which makes 64 of them.
inline constexpr int kFirstExtensionEvent = 64;
inline constexpr int kEventTypeCount = 128;
// The bit just above the seven bits of a type. A ClientMessage (33) passed on by SendEvent has
// type 0xA1, and masking the bit off gives 33 again. Compare types through BaseType() wherever
// sent events can occur.
inline constexpr uint8_t kSentEventBit = 0x80;
inline constexpr size_t kEventSize = 32;

// Any event. `EventRec::From(record)` makes one; `As<Record>()` reads or changes it in place.
struct alignas(4) EventRec {
  // The first four bytes are the header that the event records share, except KeymapNotifyEvent,
  // whose keys begin at byte 1. Writing `sequence` into that one would overwrite `keys[1]` and
  // `keys[2]`. The alignment of 4 is what the 32-bit members of the records need when As() views
  // these bytes.
  EventType type{};
  uint8_t detail{};
  uint16_t sequence{};
  std::array<uint8_t, 28> body{};

  // Copies the bytes, so the result does not depend on `record` afterwards. The cast compiles only
  // for a record of exactly 32 bytes, which catches a wrong padding count.
  template <WireRecord Record>
  static EventRec From(const Record& record) {
    return std::bit_cast<EventRec>(record);
  }

  // The reference points into this object and lasts no longer than it does. The stored type is not
  // compared with `Record`, so look at BaseType() first.
  template <WireRecord Record>
  Record& As() {
    static_assert(sizeof(Record) == kEventSize);
    return *reinterpret_cast<Record*>(this);
  }

  template <WireRecord Record>
  const Record& As() const {
    static_assert(sizeof(Record) == kEventSize);
    return *reinterpret_cast<const Record*>(this);
  }

  // The type without the bit that SendEvent sets.
  EventType BaseType() const { return EventType(static_cast<uint8_t>(type) & ~kSentEventBit); }
};

// `minorOpcode` comes before `majorOpcode` on the wire. The sizes add up to 1 + 1 + 2 + 4 + 2 + 1
// + 21 = 32.
struct ErrorPacket {
  EventType type = EventType::Error;
  uint8_t errorCode{};
  uint16_t sequence{};
  // Depending on the error, this is a bad resource id, atom or other value, or is unused.
  XID resource{};
  uint16_t minorOpcode{};
  uint8_t majorOpcode{};
  Pad<21> unused{};
};

struct KeymapNotifyEvent {
  EventType type = EventType::KeymapNotify;
  // Key code k is bit k % 8 of `keys[k / 8 - 1]`: key code 38 is bit 6 of `keys[3]`. The first
  // byte of a full 32-byte key map is left out to make room for the type.
  std::array<uint8_t, 31> keys{};  // key codes 8 to 255
};

inline constexpr uint8_t kMotionNormal = 0;  // details of MotionNotify
inline constexpr uint8_t kMotionHint = 1;
inline constexpr uint8_t kCrossingFocus = 1;  // flags of CrossingEvent
inline constexpr uint8_t kCrossingSameScreen = 2;

// One layout for key, button and motion events, so `type` has no default and must be set. `detail`
// is a key code, a button number or a motion detail accordingly.
struct KeyButtonPointerEvent {
  EventType type{};
  uint8_t detail{};
  uint16_t sequence{};
  Time time{};
  XID root{};
  XID event{};
  // kNone when the pointer is not in a child of the event window.
  XID child{};
  int16_t rootX{};
  int16_t rootY{};
  int16_t eventX{};
  int16_t eventY{};
  uint16_t state{};
  uint8_t sameScreen{};
  Pad<1> unused{};
};

struct CrossingEvent {
  EventType type{};
  NotifyDetail detail{};
  uint16_t sequence{};
  Time time{};
  XID root{};
  XID event{};
  XID child{};
  int16_t rootX{};
  int16_t rootY{};
  int16_t eventX{};
  int16_t eventY{};
  uint16_t state{};
  NotifyMode mode{};
  // Two bits packed into the last byte: focus and same screen together give 3.
  // KeyButtonPointerEvent has a whole byte for the same-screen value instead.
  uint8_t flags{};
};

// Serves FocusIn and FocusOut, so the sender must set `type`.
struct FocusEvent {
  EventType type{};
  NotifyDetail detail{};
  uint16_t sequence{};
  XID window{};
  NotifyMode mode{};
  Pad<23> unused{};
};

struct ExposeEvent {
  EventType type = EventType::Expose;
  Pad<1> unused{};
  uint16_t sequence{};
  XID window{};
  uint16_t x{};
  uint16_t y{};
  uint16_t width{};
  uint16_t height{};
  // At least how many Expose events for this window still follow. Three rectangles carry 2, 1 and
  // 0, so a client can wait for 0 and redraw once.
  uint16_t count{};
  Pad<14> unused2{};
};

struct GraphicsExposeEvent {
  EventType type = EventType::GraphicsExpose;
  Pad<1> unused{};
  uint16_t sequence{};
  XID drawable{};
  uint16_t x{};
  uint16_t y{};
  uint16_t width{};
  uint16_t height{};
  // Together with `majorOpcode` this names the request that caused the event, such as CopyArea or
  // CopyPlane. Note that `count` lies between the two here, unlike in NoExposeEvent.
  uint16_t minorOpcode{};
  uint16_t count{};
  uint8_t majorOpcode{};
  Pad<11> unused2{};
};

struct NoExposeEvent {
  EventType type = EventType::NoExpose;
  Pad<1> unused{};
  uint16_t sequence{};
  XID drawable{};
  uint16_t minorOpcode{};
  uint8_t majorOpcode{};
  Pad<21> unused2{};
};

struct VisibilityNotifyEvent {
  EventType type = EventType::VisibilityNotify;
  Pad<1> unused{};
  uint16_t sequence{};
  XID window{};
  Visibility state{};
  Pad<23> unused2{};
};

struct CreateNotifyEvent {
  EventType type = EventType::CreateNotify;
  Pad<1> unused{};
  uint16_t sequence{};
  XID parent{};
  XID window{};
  int16_t x{};
  int16_t y{};
  uint16_t width{};
  uint16_t height{};
  uint16_t borderWidth{};
  uint8_t overrideRedirect{};
  Pad<9> unused2{};
};

struct DestroyNotifyEvent {
  EventType type = EventType::DestroyNotify;
  Pad<1> unused{};
  uint16_t sequence{};
  // The window the event is reported to: either `window` itself or its parent. The two ids are
  // equal in the first case. The other structure events with an `event` field follow the same
  // pattern.
  XID event{};
  XID window{};
  Pad<20> unused2{};
};

struct UnmapNotifyEvent {
  EventType type = EventType::UnmapNotify;
  Pad<1> unused{};
  uint16_t sequence{};
  XID event{};
  XID window{};
  // Set when a resize of the parent unmapped the window because its gravity is Unmap.
  uint8_t fromConfigure{};
  Pad<19> unused2{};
};

struct MapNotifyEvent {
  EventType type = EventType::MapNotify;
  Pad<1> unused{};
  uint16_t sequence{};
  XID event{};
  XID window{};
  uint8_t overrideRedirect{};
  Pad<19> unused2{};
};

struct MapRequestEvent {
  EventType type = EventType::MapRequest;
  Pad<1> unused{};
  uint16_t sequence{};
  XID parent{};
  XID window{};
  Pad<20> unused2{};
};

struct ReparentNotifyEvent {
  EventType type = EventType::ReparentNotify;
  Pad<1> unused{};
  uint16_t sequence{};
  XID event{};
  XID window{};
  XID parent{};
  int16_t x{};
  int16_t y{};
  uint8_t overrideRedirect{};
  Pad<11> unused2{};
};

struct ConfigureNotifyEvent {
  EventType type = EventType::ConfigureNotify;
  Pad<1> unused{};
  uint16_t sequence{};
  XID event{};
  XID window{};
  // The sibling directly beneath the window, or kNone when it is at the bottom of the stack.
  XID aboveSibling{};
  int16_t x{};
  int16_t y{};
  uint16_t width{};
  uint16_t height{};
  uint16_t borderWidth{};
  uint8_t overrideRedirect{};
  Pad<5> unused2{};
};

struct ConfigureRequestEvent {
  EventType type = EventType::ConfigureRequest;
  StackMode stackMode{};
  uint16_t sequence{};
  XID parent{};
  XID window{};
  XID sibling{};
  int16_t x{};
  int16_t y{};
  uint16_t width{};
  uint16_t height{};
  uint16_t borderWidth{};
  // ConfigureMask bits, telling which values the client really asked for; the other fields are not
  // part of its request.
  uint16_t valueMask{};
  Pad<4> unused{};
};

struct GravityNotifyEvent {
  EventType type = EventType::GravityNotify;
  Pad<1> unused{};
  uint16_t sequence{};
  XID event{};
  XID window{};
  int16_t x{};
  int16_t y{};
  Pad<16> unused2{};
};

struct ResizeRequestEvent {
  EventType type = EventType::ResizeRequest;
  Pad<1> unused{};
  uint16_t sequence{};
  XID window{};
  uint16_t width{};
  uint16_t height{};
  Pad<20> unused2{};
};

// Used for CirculateNotify and CirculateRequest alike, so `type` is left to the sender. In a
// request the parent's id travels in the position of `event`.
struct CirculateEvent {
  EventType type{};
  Pad<1> unused{};
  uint16_t sequence{};
  XID event{};
  XID window{};
  XID parent{};
  Place place{};
  Pad<15> unused2{};
};

struct PropertyNotifyEvent {
  EventType type = EventType::PropertyNotify;
  Pad<1> unused{};
  uint16_t sequence{};
  XID window{};
  Atom atom{};
  Time time{};
  PropertyState state{};
  Pad<15> unused2{};
};

struct SelectionClearEvent {
  EventType type = EventType::SelectionClear;
  Pad<1> unused{};
  uint16_t sequence{};
  Time time{};
  XID window{};
  Atom selection{};
  Pad<16> unused2{};
};

// The requestor, selection, target and time are repeated in SelectionNotifyEvent, which lets the
// requestor match the answer to its request.
struct SelectionRequestEvent {
  EventType type = EventType::SelectionRequest;
  Pad<1> unused{};
  uint16_t sequence{};
  Time time{};
  XID owner{};
  XID requestor{};
  Atom selection{};
  Atom target{};
  Atom property{};
  Pad<4> unused2{};
};

struct SelectionNotifyEvent {
  EventType type = EventType::SelectionNotify;
  Pad<1> unused{};
  uint16_t sequence{};
  Time time{};
  XID requestor{};
  Atom selection{};
  Atom target{};
  Atom property{};
  Pad<8> unused2{};
};

struct ColormapNotifyEvent {
  EventType type = EventType::ColormapNotify;
  Pad<1> unused{};
  uint16_t sequence{};
  XID window{};
  XID colormap{};
  // Nonzero when the window's colormap attribute changed; zero when the colormap was only
  // installed or uninstalled.
  uint8_t isNew{};
  ColormapState state{};
  Pad<18> unused2{};
};

struct ClientMessageEvent {
  EventType type = EventType::ClientMessage;
  // 8, 16 or 32: the unit size of `data`. The 20 bytes then hold twenty, ten or five values, and
  // byte swapping must go by this unit, not by the declared 32-bit words.
  uint8_t format{};
  uint16_t sequence{};
  XID window{};
  Atom messageType{};
  std::array<uint32_t, 5> data{};
};

struct MappingNotifyEvent {
  EventType type = EventType::MappingNotify;
  Pad<1> unused{};
  uint16_t sequence{};
  MappingKind request{};
  // Meaningful, with `count`, only when `request` is Keyboard.
  KeyCode firstKeyCode{};
  uint8_t count{};
  Pad<25> unused2{};
};

}  // namespace xserver
