// The window record, the part that a window has only when it differs from its parent, and the
// marks that tree validation leaves on it.
#pragma once

#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "xserver/core/allocator/allocator.h"
#include "xserver/core/records/cursor.h"
#include "xserver/core/records/pixmap.h"
#include "xserver/core/records/property.h"
#include "xserver/core/region/region.h"
#include "xserver/core/support/dev_privates.h"

namespace xserver {

struct GrabRec;
struct BackingStoreRec;

enum class BackgroundState : uint8_t { None, ParentRelative, Pixel, Pixmap };

// How a window relates to the windows of the Windows desktop.
enum class WindowMode : uint8_t {
  Inferior,  // drawn inside its top-level's Windows window
  Root,
  TopLevel,  // has a Windows window of its own
  Foreign,   // stands for a Windows window of another program
};

// Why the window tree is validated.
enum class ValidateKind : uint8_t { Other, Stack, Move, Unmap, Map };

// Counts the objects of a type that exist.
template <class Counted>
class LiveCount {
 public:
  LiveCount() { ++live_; }
  LiveCount(const LiveCount&) { ++live_; }
  LiveCount& operator=(const LiveCount&) = default;
  ~LiveCount() { --live_; }

  static int Live() { return live_; }

 private:
  static inline int live_ = 0;
};

// Validation cannot stop halfway, so its records never fail to be made.
struct ValidateRec : NoFailRecord {
  // A walk that takes the marks off the tree can end as soon as none is left.
  static int Outstanding() { return LiveCount<ValidateRec>::Live(); }
  [[no_unique_address]] LiveCount<ValidateRec> count;

  // Set when the window is marked.
  Point oldAbsCorner{};
  std::optional<RegionRec> borderVisible;
  bool resized = false;
  bool unmapped = false;  // marked only because it is going out of view
  // Set by validation.
  RegionRec exposed;
  RegionRec borderExposed;
};

// The events that a client other than the window's creator selected.
struct OtherClient {
  XID resource = kNone;  // a server-made id of that client
  Mask mask = 0;
};

struct WindowOptRec {
  VisualID visual = kNone;
  CursorRef cursor;
  XID colormap = kNone;
  Mask dontPropagateMask = 0;
  Mask otherEventMasks = 0;
  std::vector<OtherClient> otherClients;  // newest first
  std::vector<GrabRec*> passiveGrabs;     // newest first; their resources own them
  std::list<PropertyRec> userProps;       // newest first
  Pixel backingBitPlanes = kAllPlanes;
  Pixel backingPixel = 0;
  std::optional<RegionRec> boundingShape;  // in window coordinates
  std::optional<RegionRec> clipShape;
};

struct WindowRec : DrawableRec {
  WindowRec* parent = nullptr;
  WindowRec* nextSib = nullptr;     // the next lower sibling
  WindowRec* prevSib = nullptr;     // the next higher sibling
  WindowRec* firstChild = nullptr;  // top-most
  WindowRec* lastChild = nullptr;   // bottom-most

  // What the walks over many siblings read, kept together so that each sibling costs few cache lines.
  std::unique_ptr<ValidateRec> valdata;  // only during validation
  Visibility visibility = Visibility::NotViewable;
  bool mapped = false;
  bool realized = false;  // mapped, and so is every ancestor
  bool viewable = false;  // realized and InputOutput

  // In root coordinates.
  RegionRec borderSize;
  RegionRec clipList;
  RegionRec borderClip;
  RegionRec winSize;

  Point origin{};  // of the inside, relative to the parent's inside
  uint16_t borderWidth = 0;
  uint16_t deliverableEvents = 0;
  Mask eventMask = 0;  // the creator's selection
  PixelOrPixmap background;
  PixelOrPixmap border;
  std::shared_ptr<BackingStoreRec> backStorage;  // shared, so that its type can stay private
  std::unique_ptr<WindowOptRec> optional;
  uint32_t lastDrawSequence = 0;

  BackgroundState backgroundState = BackgroundState::None;
  BackingStore backingStore = BackingStore::NotUseful;
  Gravity bitGravity = Gravity::Forget;
  Gravity winGravity = Gravity::NorthWest;
  WindowMode windowMode = WindowMode::Inferior;
  uint8_t dontPropagate = 0;  // index of a shared do-not-propagate mask
  bool cursorIsNone = true;
  bool saveUnder = false;
  bool dixSaveUnder = false;  // provides a save-under through backing store
  bool overrideRedirect = false;
  bool forcedBS = false;  // backing store comes from the server's default
  bool wmClientWindow = false;
  bool childMapped = false;

  // One word for each window private index, behind the record.
  DevUnion* devPrivates = nullptr;
  int privateLen = 0;

  WindowRec() = default;
  WindowRec(const WindowRec&) = delete;
  WindowRec& operator=(const WindowRec&) = delete;
  ~WindowRec() { DestroyPrivateObjects(PrivateKind::Window, devPrivates, privateLen); }
  // The record may have its private areas behind it in the same block.
  static void operator delete(void* block) { ::operator delete(block); }

  // The optional record of the nearest window that has one; the root always does.
  const WindowOptRec& Inherited() const {
    const WindowRec* window = this;
    while (!window->optional) window = window->parent;
    return *window->optional;
  }

  VisualID Visual() const { return Inherited().visual; }
  XID Colormap() const { return windowClass == WindowClass::InputOnly ? kNone : Inherited().colormap; }
  CursorRec* Cursor() const { return cursorIsNone ? nullptr : Inherited().cursor.get(); }
  Mask OtherEventMasks() const { return optional ? optional->otherEventMasks : 0; }
  Mask AllEventMasks() const { return eventMask | OtherEventMasks(); }
  Pixel BackingBitPlanes() const { return optional ? optional->backingBitPlanes : kAllPlanes; }
  Pixel BackingPixel() const { return optional ? optional->backingPixel : 0; }
  const RegionRec* BoundingShape() const {
    return optional && optional->boundingShape ? &*optional->boundingShape : nullptr;
  }
  const RegionRec* ClipShape() const { return optional && optional->clipShape ? &*optional->clipShape : nullptr; }
  bool BorderIsPixel() const { return !border.pixmap; }
  bool HasBorder() const { return borderWidth != 0 || ClipShape(); }
};

inline WindowRec& AsWindow(DrawableRec& drawable) { return static_cast<WindowRec&>(drawable); }

inline const WindowRec& AsWindow(const DrawableRec& drawable) { return static_cast<const WindowRec&>(drawable); }

// What the screen decides about backing store for every window.
struct BackingStorePolicy {
  BackingStore defaultBackingStore = BackingStore::NotUseful;
  bool disableBackingStore = true;
  bool disableSaveUnders = true;
  int numSaveUndersViewable = 0;
};

inline BackingStorePolicy backingStorePolicy;

}  // namespace xserver
