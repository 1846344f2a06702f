/*
 * Puts frame windows around client windows that ask to be mapped, and keeps each pair in step. Run
 * interns the atoms, asks for the root's redirected requests, then handles one event at a time
 * until the end command or a lost stream. Two maps carry the state, from client to frame and from
 * frame to its record; Manage fills both and Forget empties both. A configure request or a drag
 * changes the record first, and Place then sends it to the server. Press starts a drag, Motion
 * follows it, and ButtonRelease ends it.
 */
#include "xserver/companions/lumwm/frame_manager.h"

#include <algorithm>
#include <cstring>

namespace lumwm {
namespace {

constexpr int16_t kBorder = 4;
constexpr int16_t kTitleHeight = 18;
constexpr int16_t kCloseBox = 12;
constexpr int16_t kResizeCorner = 14;
constexpr uint16_t kSmallest = 40;
constexpr uint32_t kFramePixel = 0x505050;
// This atom and the next are predefined by the X protocol, so they need no InternAtom.
constexpr uint32_t kStringType = 31;
constexpr uint32_t kWmName = 39;
constexpr uint8_t kBadAccess = 10;
constexpr char kEndCommand[] = "(end)";

enum EventMask : uint32_t {
  kButtonPressMask = 1u << 2,
  kButtonReleaseMask = 1u << 3,
  kButton1MotionMask = 1u << 8,
  kExposureMask = 1u << 15,
  kSubstructureNotifyMask = 1u << 19,
  kSubstructureRedirectMask = 1u << 20,
  kPropertyChangeMask = 1u << 22,
};

enum WindowAttribute : uint32_t { kBackPixel = 1u << 1, kEventMaskAttribute = 1u << 11 };
enum GcValue : uint32_t { kGcForeground = 1u << 2, kGcBackground = 1u << 3 };
enum ConfigureBit : uint16_t {
  kConfigX = 1,
  kConfigY = 2,
  kConfigWidth = 4,
  kConfigHeight = 8,
  kConfigBorder = 16,
  kConfigSibling = 32,
  kConfigStack = 64,
};
// Sent without a sibling, this puts the window on top of the whole stack.
constexpr uint32_t kStackAbove = 0;

// The border runs left, right and below, and the title takes the top: a 200 by 100 client gets a
// 208 by 122 frame.
uint16_t FrameWidth(uint16_t client) { return static_cast<uint16_t>(client + 2 * kBorder); }
uint16_t FrameHeight(uint16_t client) { return static_cast<uint16_t>(client + kTitleHeight + kBorder); }

}  // namespace

bool FrameManager::Start() {
  for (auto [atom, name] : {std::pair{&running_, "LUMWM_RUNNING"}, std::pair{&execute_, "LUMWM_EXECUTE"},
                            std::pair{&protocols_, "WM_PROTOCOLS"}, std::pair{&deleteWindow_, "WM_DELETE_WINDOW"}}) {
    const auto found = x_.InternAtom(name);
    if (!found) return false;
    *atom = *found;
  }
  gc_ = x_.NewId();
  // The GC's background is the frame's own, so the cells that ImageText8 fills behind the title do
  // not show.
  x_.CreateGC(gc_, x_.Root(), kGcForeground | kGcBackground, {x_.WhitePixel(), kFramePixel});
  return true;
}

RunResult FrameManager::Run() {
  if (!Start()) return RunResult::ConnectionLost;
  // The X server lets only one client select SubstructureRedirect on a window, so this request is
  // refused while another manager holds the root.
  x_.ChangeWindowAttributes(x_.Root(), kEventMaskAttribute,
                            {kSubstructureRedirectMask | kSubstructureNotifyMask | kPropertyChangeMask});
  if (!x_.Sync()) return RunResult::AnotherManagerRuns;
  x_.ChangeProperty(x_.Root(), running_, kStringType, "lumwm");
  for (std::optional<Event> event; (event = x_.NextEvent());) {
    switch (event->type) {
      case EventType::Error:
        // The refusal of the root's event mask arrives here, because Sync leaves errors of earlier
        // requests in the event queue. Other errors are ignored; a window may vanish between its
        // event and our request.
        if (event->detail == kBadAccess && event->majorOpcode == 2) return RunResult::AnotherManagerRuns;
        break;
      case EventType::MapRequest:
        Manage(event->subject);
        break;
      case EventType::ConfigureRequest:
        Configure(*event);
        break;
      case EventType::UnmapNotify:
        // A framed client's own unmap is reported through its frame. Reports through the root are
        // passed over.
        if (frameOf_.contains(event->subject) && event->window != x_.Root()) Forget(event->subject, true);
        break;
      case EventType::DestroyNotify:
        if (frameOf_.contains(event->subject)) Forget(event->subject, false);
        break;
      case EventType::ButtonPress:
        Press(*event);
        break;
      case EventType::MotionNotify:
        Motion(*event);
        break;
      case EventType::ButtonRelease:
        // The frame ends where the button was let go, even when no motion came between.
        Motion(*event);
        drag_ = Drag::None;
        break;
      case EventType::Expose:
        if (frames_.contains(event->window)) Draw(event->window);
        break;
      case EventType::PropertyNotify:
        if (EndRequested(*event)) return RunResult::Ended;
        break;
      default:
        break;
    }
  }
  return RunResult::ConnectionLost;
}

bool FrameManager::EndRequested(const Event& event) {
  // Filters out other property changes, such as our own write of LUMWM_RUNNING, before the round
  // trip for the value.
  if (event.window != x_.Root() || event.subject != execute_) return false;
  return x_.GetProperty(x_.Root(), execute_) == kEndCommand;
}

void FrameManager::Manage(XId client) {
  if (const auto known = frameOf_.find(client); known != frameOf_.end()) {
    x_.MapWindow(client);
    x_.MapWindow(known->second);
    return;
  }
  const std::optional<Geometry> geometry = x_.GetGeometry(client);
  // The window may be gone by the time its request is handled.
  if (!geometry) return;
  const XId frame = x_.NewId();
  // Once reparented, the client is a child of the frame and no longer of the root, so the frame
  // needs the substructure masks too; otherwise its later map, configure and unmap events would
  // not come here.
  x_.CreateInputOutputWindow(frame, x_.Root(), geometry->x, geometry->y, FrameWidth(geometry->width),
                             FrameHeight(geometry->height), kBackPixel | kEventMaskAttribute,
                             {kFramePixel, kButtonPressMask | kButtonReleaseMask | kButton1MotionMask | kExposureMask |
                                               kSubstructureRedirectMask | kSubstructureNotifyMask});
  // If this program ends, the server hands windows in the save set back to the root instead of
  // destroying them with the frames around them.
  x_.ChangeSaveSet(client, true);
  x_.ReparentWindow(client, frame, kBorder, kTitleHeight);
  x_.MapWindow(client);
  x_.MapWindow(frame);
  frameOf_[client] = frame;
  // An Expose that arrives during this GetProperty waits in the connection's queue, so the record
  // exists before Draw is asked for it.
  frames_[frame] = {client,      geometry->width, geometry->height,
                    geometry->x, geometry->y,     x_.GetProperty(client, kWmName).value_or("")};
}

// The client must be in frameOf_, since the lookup by index would add an empty entry; both callers
// check. `reparentToRoot` is false when the client is already destroyed and can take no more
// requests.
void FrameManager::Forget(XId client, bool reparentToRoot) {
  const XId frame = frameOf_[client];
  const Frame& record = frames_[frame];
  if (reparentToRoot) {
    // Must come before DestroyWindow, which destroys a frame's children with it. The client lands
    // where the frame's corner was.
    x_.ReparentWindow(client, x_.Root(), record.x, record.y);
    x_.ChangeSaveSet(client, false);
  }
  x_.DestroyWindow(frame);
  frames_.erase(frame);
  frameOf_.erase(client);
  if (dragged_ == frame) drag_ = Drag::None;
}

// Values come in the order of their bits.
void FrameManager::Configure(const Event& request) {
  const auto known = frameOf_.find(request.subject);
  if (known == frameOf_.end()) {
    // A window without a frame gets just what it asked for. The redirected request had no effect
    // by itself, so it must be sent again from here.
    std::vector<uint32_t> values;
    const std::pair<uint16_t, uint32_t> fields[] = {{kConfigX, static_cast<uint32_t>(request.x)},
                                                    {kConfigY, static_cast<uint32_t>(request.y)},
                                                    {kConfigWidth, request.width},
                                                    {kConfigHeight, request.height},
                                                    {kConfigBorder, request.borderWidth},
                                                    {kConfigSibling, request.sibling},
                                                    {kConfigStack, request.stackMode}};
    for (const auto& [bit, value] : fields)
      if (request.valueMask & bit) values.push_back(value);
    x_.ConfigureWindow(request.subject, request.valueMask, values);
    return;
  }
  // For a framed client the position is the frame's and the size is the client's own, at least 40
  // each way: a request for 10 by 300 gives 40 by 300.
  Frame& frame = frames_[known->second];
  if (request.valueMask & kConfigX) frame.x = request.x;
  if (request.valueMask & kConfigY) frame.y = request.y;
  if (request.valueMask & kConfigWidth) frame.width = std::max(request.width, kSmallest);
  if (request.valueMask & kConfigHeight) frame.height = std::max(request.height, kSmallest);
  Place(known->second);
  if (request.valueMask & kConfigStack) x_.ConfigureWindow(known->second, kConfigStack, {kStackAbove});
}

void FrameManager::Place(XId frameId) {
  const Frame& frame = frames_[frameId];
  // A negative position survives the cast, as the server reads the low 16 bits as signed: -5 goes
  // out as 0xFFFFFFFB. The client's offset inside the frame never changes, so only its size is
  // sent below.
  x_.ConfigureWindow(frameId, kConfigX | kConfigY | kConfigWidth | kConfigHeight,
                     {static_cast<uint32_t>(frame.x), static_cast<uint32_t>(frame.y), FrameWidth(frame.width),
                      FrameHeight(frame.height)});
  x_.ConfigureWindow(frame.client, kConfigWidth | kConfigHeight, {frame.width, frame.height});
}

void FrameManager::Press(const Event& event) {
  const auto found = frames_.find(event.window);
  if (found == frames_.end()) return;
  x_.ConfigureWindow(event.window, kConfigStack, {kStackAbove});
  const Frame& frame = found->second;
  const int16_t width = static_cast<int16_t>(FrameWidth(frame.width));
  const int16_t height = static_cast<int16_t>(FrameHeight(frame.height));
  // The target is wider than the drawn box and as high as the title: in a 208 wide frame it starts
  // at x 190, the box at 192.
  const bool inCloseBox = event.y < kTitleHeight && event.x >= width - kBorder - kCloseBox - 2;
  if (inCloseBox) return Close(frame.client);
  dragged_ = event.window;
  const bool inCorner = event.x >= width - kResizeCorner && event.y >= height - kResizeCorner;
  drag_ = inCorner ? Drag::Resize : Drag::Move;
  // A resize keeps the distance to the right and lower edges, a move the distance to the upper
  // left corner, so the frame does not jump when the drag starts.
  grabX_ = static_cast<int16_t>(inCorner ? width - event.x : event.x);
  grabY_ = static_cast<int16_t>(inCorner ? height - event.y : event.y);
}

void FrameManager::Motion(const Event& event) {
  const auto found = frames_.find(dragged_);
  // dragged_ keeps its old value after a release, so drag_ decides whether a drag is on.
  if (drag_ == Drag::None || found == frames_.end()) return;
  Frame& frame = found->second;
  if (drag_ == Drag::Move) {
    frame.x = static_cast<int16_t>(event.rootX - grabX_);
    frame.y = static_cast<int16_t>(event.rootY - grabY_);
  } else {
    // Example: a 200 wide client framed at x 100, gripped at frame x 200, has grabX_ 8. With the
    // pointer at root x 330 the width is 330 - 100 + 8 - 8 = 230.
    const int width = event.rootX - frame.x + grabX_ - 2 * kBorder;
    const int height = event.rootY - frame.y + grabY_ - kTitleHeight - kBorder;
    frame.width = static_cast<uint16_t>(std::max<int>(width, kSmallest));
    frame.height = static_cast<uint16_t>(std::max<int>(height, kSmallest));
  }
  Place(dragged_);
}

// Politely when the client takes part in WM_DELETE_WINDOW, otherwise by ending its connection.
void FrameManager::Close(XId client) {
  const std::string protocols = x_.GetProperty(client, protocols_).value_or("");
  bool polite = false;
  // The property is a list of 32-bit atoms, which GetProperty hands over as raw bytes; a short
  // remainder is left out.
  for (size_t at = 0; at + 4 <= protocols.size(); at += 4) {
    uint32_t atom = 0;
    std::memcpy(&atom, protocols.data() + at, sizeof atom);
    polite = polite || atom == deleteWindow_;
  }
  // Neither way removes the frame here; that happens when the client's unmap or destroy event
  // arrives.
  if (polite)
    x_.SendClientMessage(client, protocols_, deleteWindow_, 0);
  else
    x_.KillClient(client);
}

// Runs only on Expose. A resize needs no call, because the server by default discards the contents
// of a resized window and exposes it again.
void FrameManager::Draw(XId frameId) {
  const Frame& frame = frames_[frameId];
  const int16_t width = static_cast<int16_t>(FrameWidth(frame.width));
  x_.ImageText8(frameId, gc_, kBorder + 2, kTitleHeight - 5, frame.title);
  const int16_t boxX = static_cast<int16_t>(width - kBorder - kCloseBox);
  x_.PolyRectangle(frameId, gc_, boxX, 3, kCloseBox - 1, kCloseBox - 1);
}

}  // namespace lumwm
