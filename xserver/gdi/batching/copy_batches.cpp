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

// The row-move form: vertical moves of one strip, as the row that each row has to show in the end.
class RowMoveBatch : public Batch {
 public:
  // Only a copy that is drawn whole, and whose rows all have a place in the map, can be described by rows.
  static bool CanHold(const CopyRoute& route, const Move& move) {
    const auto mapped = [](const BoxRec& box) { return box.y1 >= 0 && box.y2 <= kMappedRows; };
    const BoxRec onScreen = MoveBox(move.to, PositionOf(*route.destination));
    return route.plane == 0 && move.motion.x == 0 && mapped(move.from) && mapped(move.to) &&
           miRectIn(GCPrivate(*route.gc).compositeClip, onScreen) == RectIn::In;
  }

  RowMoveBatch(const CopyRoute& route, const Move& first)
      : route_(route), sourceX_(first.from.x1), width_(first.from.Width()), downward_(first.motion.y > 0) {
    ResetRowMap(rowMap_);
    Add(first);
  }

  // Inside one drawable the rows all move the same way: in a mixed batch a run drawn early could overwrite rows that a
  // later run still has to read.
  bool Takes(const CopyRoute& route, const Move& move) const {
    return route == route_ && CanHold(route, move) && move.from.x1 == sourceX_ && move.from.Width() == width_ &&
           (!route.InPlace() || move.motion.y == 0 || (move.motion.y > 0) == downward_);
  }

  void Add(const Move& move) { MoveBatchRows(move.from.y1, move.from.Height(), move.to.y1, false); }

  // Walks the rows in the direction in which they moved, so that no row is overwritten before it has been read.
  void Draw() {
    const RowMap wanted = rowMap_;
    ResetRowMap(rowMap_);
    const int step = route_.InPlace() && downward_ ? -1 : 1;
    const auto inside = [](int row) { return row >= 0 && row < kMappedRows; };
    for (int row = step > 0 ? 0 : kMappedRows - 1; inside(row);) {
      if (rowMap_[row] == wanted[row]) {
        row += step;
        continue;
      }
      const int source = wanted[row];
      int length = 1;
      while (inside(row + step * length) && wanted[row + step * length] == source + step * length &&
             rowMap_[row + step * length] != wanted[row + step * length]) {
        ++length;
      }
      const int from = route_.InPlace() ? RowHolding(source, length, row, step) : source;
      // A strip is given by its top row.
      MoveBatchRows(step > 0 ? from : from - length + 1, length, step > 0 ? row : row - length + 1, true);
      row += step * length;
    }
  }

 private:
  using RowMap = std::array<int16_t, kMappedRows>;
  static constexpr int16_t kNotWritten = -1;

  // As the drawable is when the batch starts.
  void ResetRowMap(RowMap& map) const {
    for (int row = 0; row < kMappedRows; ++row) map[row] = route_.InPlace() ? static_cast<int16_t>(row) : kNotWritten;
  }

  void MoveBatchRows(int source, int count, int destination, bool draw) {
    if (source == destination && route_.InPlace()) return;
    if (draw) route_.Copy(BoxAt(sourceX_, destination, width_, count), {0, destination - source});
    const bool bottomUp = source < destination;
    for (int step = 0; step < count; ++step) {
      const int k = bottomUp ? count - 1 - step : step;
      const int from = source + k;
      const int to = destination + k;
      if (from < 0 || from >= kMappedRows || to < 0 || to >= kMappedRows) continue;
      rowMap_[to] = route_.InPlace() ? rowMap_[from] : static_cast<int16_t>(from);
    }
  }

  // A row already passed whose content is the wanted one, followed by as many more, or the wanted row itself.
  int RowHolding(int wanted, int length, int row, int step) const {
    for (int k = step > 0 ? 0 : kMappedRows - 1; k != row; k += step) {
      int run = 0;
      while (run < length && k + step * run >= 0 && k + step * run < kMappedRows &&
             rowMap_[k + step * run] == wanted + step * run) {
        ++run;
      }
      if (run == length) return k;
    }
    return wanted;
  }

  CopyRoute route_;
  int sourceX_;
  int width_;
  bool downward_;
  RowMap rowMap_;
};

// The copy list and the region its copies cover live from batch to batch, and are only emptied. Made on first use;
// given back at the end of a generation.
struct CopyListStore {
  std::vector<Move> copies;
  RegionRec covered;
};
std::optional<CopyListStore> copyList;

// The copy-list form: copies of which each pixel is drawn only by the last one that covers it.
class CopyListBatch : public Batch {
 public:
  explicit CopyListBatch(const CopyRoute& route) : route_(route) {}

  // Allocation failure throws, which refuses the request.
  static void Start() {
    if (!copyList) {
      copyList.emplace();
      copyList->copies.reserve(kMostListedCopies);
    }
    copyList->copies.clear();
    copyList->covered = RegionRec{};
  }

  bool Takes(const CopyRoute& route) const { return route == route_ && copyList->copies.size() < kMostListedCopies; }

  // False when the batch has to be drawn now: inside one drawable a copy may read what the one before it wrote.
  bool Add(const Move& move) {
    copyList->copies.push_back(move);
    if (route_.InPlace() && copyList->copies.size() == 2) return false;
    copyList->covered |= RegionRec{move.to};
    return true;
  }

  void Draw() {
    if (route_.InPlace() && copyList->copies.size() == 2) {
      FlushCopyPair();
    } else {
      FlushCopyList();
    }
    copyList->covered = RegionRec{};
  }

 private:
  // From the newest copy to the oldest, each drawn where no newer one wrote.
  void FlushCopyList() {
    RegionRec& covered = copyList->covered;
    for (auto move = copyList->copies.rbegin(); move != copyList->copies.rend() && !covered.Empty(); ++move) {
      const RegionRec showing = miIntersect(covered, RegionRec{move->to});
      for (const BoxRec& box : BoxesInCopyOrder(showing.Boxes(), move->motion)) route_.Copy(box, move->motion);
      covered -= showing;
    }
  }

  // When the second copy moves the picture back, it overwrites much of the first without reading it. The second
  // copy itself starts the next batch. What it reads of the first copy's destination is drawn all the same.
  void FlushCopyPair() {
    const Move& first = copyList->copies[0];
    const Move& second = copyList->copies[1];
    RegionRec showing{first.to};
    if (second.to == first.from) showing -= miSubtract(RegionRec{second.to}, RegionRec{second.from});
    for (const BoxRec& box : BoxesInCopyOrder(showing.Boxes(), first.motion)) route_.Copy(box, first.motion);
  }

  CopyRoute route_;
};

// The flush procedures draw whatever the reason.
void FlushRowMoveBatch(FlushReason /*reason*/) {
  if (const auto batch = TakeBatchOf<RowMoveBatch>()) batch->Draw();
}

void FlushCopyBatch(FlushReason /*reason*/) {
  if (const auto batch = TakeBatchOf<CopyListBatch>()) batch->Draw();
}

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
  if (auto* const list = PendingBatchOf<CopyListBatch>(); list && list->Takes(route)) {
    if (list->Add(move)) return true;
    FlushBatchedDrawing();  // and this copy starts the next batch
  }

  if (route.destination->height <= kMappedRows && RowMoveBatch::CanHold(route, move)) {
    StartBatch(opcode, std::make_unique<RowMoveBatch>(route, move), FlushRowMoveBatch);
    return true;
  }
  if (move.to.Width() < kSmallestListedCopy || move.to.Height() < kSmallestListedCopy) return RefuseRequest();
  FlushBatchedDrawing();
  CopyListBatch::Start();
  StartBatch(opcode, std::make_unique<CopyListBatch>(route), FlushCopyBatch);
  PendingBatchOf<CopyListBatch>()->Add(move);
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

void FreeCopyList() { copyList.reset(); }

}  // namespace xserver
