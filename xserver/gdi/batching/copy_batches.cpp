#include "xserver/gdi/batching/copy_batches.h"

#include "xserver/core/settings/settings.h"
#include "xserver/gdi/drawing/copies.h"
#include "xserver/gdi/gc/gc_private.h"
#include "xserver/mi/windows/desktop_clip.h"

namespace xserver {
namespace {

constexpr int kMappedRows = 1024;
constexpr size_t kMostListedCopies = 1024;
// Smaller copies cost too little to be worth gathering.
constexpr int kLargestPlainScroll = 100;
constexpr int kSmallestListedCopy = 50;

// What all copies of one batch share.
struct CopyRoute {
  ClientRec* client;
  DrawableRec* source;
  DrawableRec* destination;
  XID destinationId;  // as the requests name it
  GCRec* gc;
  Pixel plane;  // 0 for whole pixels

  bool operator==(const CopyRoute&) const = default;
  bool InPlace() const { return source == destination; }

  // Draws the part of a copy that ends in the box.
  void Copy(const BoxRec& box, Offset motion) const {
    Revalidate(*destination, *gc);
    const CopyRec copy{box.x1 - motion.x, box.y1 - motion.y, box.Width(), box.Height(), box.x1, box.y1};
    if (plane != 0) {
      gc->ops->CopyPlane(*source, *destination, *gc, copy, plane);
    } else {
      gc->ops->CopyArea(*source, *destination, *gc, copy);
    }
  }
};

struct Move {
  template <class Request>
  explicit Move(const Request& request)
      : from(BoxAt(request.srcX, request.srcY, request.width, request.height)),
        to(BoxAt(request.dstX, request.dstY, request.width, request.height)),
        motion{request.dstX - request.srcX, request.dstY - request.srcY} {}

  BoxRec from;
  BoxRec to;
  Offset motion;
};

// Vertical moves of one strip, as the row that each row has to show in the end.
class RowMoveBatch : public Batch {
 public:
  // Only a copy that is drawn whole can be described by rows.
  static bool CanHold(const CopyRoute& route, const Move& move) {
    const auto mapped = [](const BoxRec& box) { return box.y1 >= 0 && box.y2 <= kMappedRows; };
    const BoxRec onScreen = MoveBox(move.to, PositionOf(*route.destination));
    return route.plane == 0 && move.motion.x == 0 && mapped(move.from) && mapped(move.to) &&
           miRectIn(GCPrivate(*route.gc).compositeClip, onScreen) == RectIn::In;
  }

  RowMoveBatch(const CopyRoute& route, const Move& first)
      : route_(route), strip_(first.from), downward_(first.motion.y > 0) {
    sources_.fill(kUntouched);
    Add(first);
  }

  // Rows of one drawable all move the same way, so that there is an order in which none is overwritten too early.
  bool Takes(const CopyRoute& route, const Move& move) const {
    return route == route_ && CanHold(route, move) && move.from.x1 == strip_.x1 && move.from.x2 == strip_.x2 &&
           (!route.InPlace() || (move.motion.y > 0) == downward_);
  }

  void Add(const Move& move) {
    const int count = move.to.Height();
    for (int step = 0; step < count; ++step) {
      const int from = move.from.y1 + (downward_ ? count - 1 - step : step);
      const bool chained = route_.InPlace() && sources_[from] != kUntouched;
      sources_[from + move.motion.y] = chained ? sources_[from] : static_cast<int16_t>(from);
    }
  }

  void Draw() override {
    std::vector<std::pair<BoxRec, int>> runs;
    for (int row = 0, end = 1; row < kMappedRows; row = end++) {
      if (sources_[row] == kUntouched) continue;
      while (end < kMappedRows && sources_[end] == sources_[row] + end - row) ++end;
      runs.emplace_back(MakeBox(strip_.x1, row, strip_.x2, end), row - sources_[row]);
    }
    if (downward_) std::ranges::reverse(runs);
    for (const auto& [box, distance] : runs) {
      // Rows of one drawable that are back where they started are right already.
      if (distance != 0 || !route_.InPlace()) route_.Copy(box, {0, distance});
    }
  }

 private:
  static constexpr int16_t kUntouched = -1;

  CopyRoute route_;
  BoxRec strip_;
  bool downward_;
  std::array<int16_t, kMappedRows> sources_;
};

// Copies of which each pixel is drawn only by the last one that covers it.
class CopyListBatch : public Batch {
 public:
  CopyListBatch(const CopyRoute& route, const Move& first) : route_(route), moves_{first} {}

  // Inside one drawable a copy may read what an earlier one wrote, so such a batch holds only one.
  bool Takes(const CopyRoute& route) const {
    return route == route_ && !route.InPlace() && moves_.size() < kMostListedCopies;
  }
  void Add(const Move& move) { moves_.push_back(move); }

  // When the next copy moves the picture back, it overwrites much of this one without reading it.
  void NoteSuccessor(const CopyRoute& route, const Move& next) {
    if (route != route_ || !route.InPlace() || next.to != moves_.front().from) return;
    overwritten_ = miSubtract(RegionRec{next.to}, RegionRec{next.from});
  }

  void Draw() override {
    for (auto move = moves_.rbegin(); move != moves_.rend(); ++move) {
      const RegionRec showing = miInverse(overwritten_, move->to);
      for (const BoxRec& box : BoxesInCopyOrder(showing.Boxes(), move->motion)) route_.Copy(box, move->motion);
      overwritten_ |= showing;
    }
  }

 private:
  CopyRoute route_;
  std::vector<Move> moves_;
  RegionRec overwritten_;
};

// A copy whose source is partly missing leaves earlier pixels in place, so it cannot stand in for earlier copies.
bool MayBeBatched(const CopyRoute& route, const Move& move) {
  const GCRec& gc = *route.gc;
  if (!SettingOn(Setting::CopyBatching) || gc.graphicsExposures || gc.alu != GX::Copy) return false;
  // With their inferiors, two windows can share pixels.
  const bool betweenWindows = !route.InPlace() && route.source->IsWindow() && route.destination->IsWindow();
  if (betweenWindows && gc.subWindowMode == SubwindowMode::IncludeInferiors) return false;
  return move.to == MoveBox(move.from, move.motion) && IsReadable(*route.source, gc.subWindowMode, move.from);
}

bool Offer(Opcode opcode, const CopyRoute& route, const Move& move) {
  if (!MayBeBatched(route, move)) return RefuseRequest();
  if (auto* const rows = PendingBatchOf<RowMoveBatch>(); rows && rows->Takes(route, move)) {
    rows->Add(move);
    return true;
  }
  if (auto* const list = PendingBatchOf<CopyListBatch>()) {
    if (list->Takes(route)) {
      list->Add(move);
      return true;
    }
    list->NoteSuccessor(route, move);
  }

  if (route.destination->height <= kMappedRows && RowMoveBatch::CanHold(route, move)) {
    StartBatch(opcode, std::make_unique<RowMoveBatch>(route, move));
    return true;
  }
  if (move.to.Width() < kSmallestListedCopy || move.to.Height() < kSmallestListedCopy) return RefuseRequest();
  StartBatch(opcode, std::make_unique<CopyListBatch>(route, move));
  return true;
}

}  // namespace

bool BatchCopyArea(ClientRec& client, const CopyAreaReq& request, DrawableRec& source, DrawableRec& destination,
                   GCRec& gc) {
  const bool cheap = request.width <= kLargestPlainScroll && request.height <= kLargestPlainScroll;
  if (cheap && &source == &destination) return RefuseRequest();
  return Offer(Opcode::CopyArea, {&client, &source, &destination, request.dstDrawable, &gc, 0}, Move{request});
}

bool BatchCopyPlane(ClientRec& client, const CopyPlaneReq& request, DrawableRec& source, DrawableRec& destination,
                    GCRec& gc) {
  if (copyingClipMask) return RefuseRequest();
  return Offer(Opcode::CopyPlane, {&client, &source, &destination, request.dstDrawable, &gc, request.bitPlane},
               Move{request});
}

}  // namespace xserver
