/*
 * Builds the row tables of ellipse outlines and caches them. A lookup takes a table from a list
 * ordered by last use, or builds one: circles by stepping an outer and an inner circle, other
 * ellipses by crossing the offset curves row by row. Tables above a height limit stay out of that
 * list and are kept only during a hold. The cache is one shared object without a lock, so calls
 * must not overlap in time.
 */
#include "xserver/mi/scan/arc_span_table.h"

#include <list>

#include "xserver/mi/scan/ellipse_offset.h"
#include "xserver/mi/scan/ellipse_stepper.h"
#include "xserver/mi/scan/figures.h"

namespace xserver {
namespace {

constexpr std::size_t kCachedTables = 25;
constexpr int kMaxCachedHeight = 1500;

struct TableKey {
  int lineWidth = 0;
  int width = 0;
  int height = 0;
  bool operator==(const TableKey&) const = default;
};

struct CacheEntry {
  TableKey key;
  std::shared_ptr<const ArcSpanTable> table;
};

struct TableCache {
  std::list<CacheEntry> recentFirst;
  // Only while someone holds it.
  CacheEntry tall;
  int tallHolds = 0;
};

TableCache& Cache() {
  static TableCache cache;
  return cache;
}

void FillCircleTable(ArcSpanTable& table, int lineWidth, int diameter) {
  const int odd = diameter & 1;
  const bool hollow = diameter > lineWidth;
  auto outer = FillArcStepper::ForCircle(diameter + lineWidth, odd != 0);
  auto inner = FillArcStepper::ForCircle(hollow ? diameter - lineWidth : 0, odd != 0);
  // The two radii differ by the line's width, so the inner circle begins that many rows down.
  const int solid = hollow ? lineWidth : outer.Y();

  for (int index = 0; outer.Y() > 0; ++index) {
    outer.Step();
    const int left = odd - outer.X();
    if (index < solid) {
      // The highest point gets no row when top stands for it.
      if (index > 0 || !table.top) table.rows.push_back({left, outer.Width(), 0, left + outer.Width()});
      continue;
    }
    inner.Step();
    const int thickness = outer.X() - inner.X();
    table.rows.push_back({left, thickness, odd + inner.Width() - inner.X(), outer.Width() - inner.Width() - thickness});
  }
  table.solidRows = solid - (table.top ? 1 : 0);
  table.hole = hollow && table.top;

  // The axis row stops counting as solid, and its right run holds half the excess of line over
  // diameter as a negative number: -2 for width 14 and diameter 10.
  if (table.bot && table.solidRows == std::ssize(table.rows)) {
    --table.solidRows;
    ArcRow& axis = table.rows.back();
    axis.rightWidth = lineWidth > diameter ? -((lineWidth - diameter) / 2) : 0;
    axis.rightX = axis.rightWidth;
  }
}

// An inner x that is not positive belongs to a loop of the inner curve, which the right run then describes.
ArcRow EllipseRow(double fraction, double inner, double outer) {
  const int left = Ceiling(fraction - outer);
  const int right = Ceiling(fraction + outer);
  const int innerLeft = Ceiling(fraction - inner);
  const int innerRight = Ceiling(fraction + inner);
  // With fraction 0 and outer 5, inner 3 gives runs from -5 to -3 and 3 to 5; inner -2 gives one
  // run from -5 to 5, and -2 for both rightX and rightWidth.
  if (inner <= 0) return {left, right - left, innerRight, -innerLeft};
  return {left, innerLeft - left, innerRight, right - innerRight};
}

void FillEllipseTable(ArcSpanTable& table, const TableKey& key) {
  const EllipseOffset ellipse{key.width, key.height, key.lineWidth};
  const double w = ellipse.HalfWidth();
  const double h = ellipse.HalfHeight();
  const double r = ellipse.HalfLineWidth();
  const double fraction = (key.width & 1) * 0.5;

  double outer = 0;
  for (double y = h + (key.lineWidth - 1) / 2; y > 0; --y) {
    const auto crossings = ellipse.CrossRow(y);
    const double inner = crossings.lastInner.value_or(0);
    // A row that misses the outer curve keeps the value of the row before.
    outer = crossings.outer.value_or(outer);
    if (inner <= 0) ++table.solidRows;
    table.rows.push_back(EllipseRow(fraction, inner, outer));
  }
  if (table.bot) {
    const double inner = r >= h && r <= w ? 0 : std::min(ellipse.AxisLoopX().value_or(w - r), w - r);
    table.rows.push_back(EllipseRow(fraction, inner, w + r));
  }

  // True while half the line's width is at most the ellipse's radius of curvature at its top. 64
  // bits keep the products from overflowing.
  const bool innerCurveIsSmooth = std::int64_t{key.lineWidth} * key.height <= std::int64_t{key.width} * key.width;
  table.hole = table.top && innerCurveIsSmooth && key.lineWidth < key.height && table.solidRows > 0;
  if (table.hole) {
    ArcRow& row = table.rows[static_cast<std::size_t>(--table.solidRows)];
    // The last solid row is opened at column 0: with leftX -5 it covers pixels -5 to -1 and 1 to
    // 5.
    row = {row.leftX, -row.leftX, 1, -row.leftX};
  }
}

CacheEntry BuildEntry(const TableKey& key) {
  ArcSpanTable table;
  // These three are set first, because the fillers read top and bot.
  table.k = key.height / 2 + (key.lineWidth - 1) / 2;
  table.top = key.lineWidth % 2 == 0 && key.width % 2 == 0;
  table.bot = key.height % 2 == 0;
  if (key.width == key.height) {
    FillCircleTable(table, key.lineWidth, key.width);
  } else {
    FillEllipseTable(table, key);
  }
  return {key, std::make_shared<const ArcSpanTable>(std::move(table))};
}

}  // namespace

std::shared_ptr<const ArcSpanTable> miGetArcSpanTable(int lineWidth, int width, int height) {
  const TableKey key{lineWidth, width, height};
  TableCache& cache = Cache();
  // Tall arcs are rare and their tables large, so they are not kept beyond a hold.
  if (height > kMaxCachedHeight) {
    if (cache.tallHolds == 0) return BuildEntry(key).table;
    if (!cache.tall.table || cache.tall.key != key) cache.tall = BuildEntry(key);
    return cache.tall.table;
  }

  auto& entries = cache.recentFirst;
  if (const auto hit = std::ranges::find(entries, key, &CacheEntry::key); hit != entries.end()) {
    entries.splice(entries.begin(), entries, hit);
  } else {
    // The entry at the back is the one unused for longest; its table lives on while a caller holds
    // it.
    if (entries.size() == kCachedTables) entries.pop_back();
    entries.push_front(BuildEntry(key));
  }
  return entries.front().table;
}

// Leaves the tall table alone; tables still held by callers stay valid.
void FreeArcSpanCache() { Cache().recentFirst.clear(); }

bool ArcSpanCacheIsEmpty() { return Cache().recentFirst.empty(); }

TallArcTableHold::TallArcTableHold() { ++Cache().tallHolds; }

TallArcTableHold::~TallArcTableHold() {
  TableCache& cache = Cache();
  if (--cache.tallHolds == 0) cache.tall = {};
}

}  // namespace xserver
