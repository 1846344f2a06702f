// Cuts the arcs of one request into dashes, and decides which ends get caps and which are joined.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "xserver/mi/scan/arc_outline.h"
#include "xserver/mi/scan/path.h"

namespace xserver {

struct ArcPiece {
  ArcShape arc;
  // The piece ends a chain: what has gathered is painted, with the list's caps and joins up to these counts.
  bool render = false;
  std::size_t capCount = 0;
  std::size_t joinCount = 0;
  // The piece closes a whole ellipse, whose start therefore needs no cap.
  bool selfJoin = false;
};

struct ArcCap {
  std::size_t piece = 0;
  ArcEnd end = ArcEnd::Start;
};

struct PieceRef {
  Ink ink = Ink::Foreground;
  std::size_t piece = 0;
};

// Links the finish of one piece with the start of another.
struct ArcJoin {
  PieceRef first;
  PieceRef second;
};

struct ArcPieceList {
  std::vector<ArcPiece> pieces;
  std::vector<ArcCap> caps;
  std::vector<ArcJoin> joins;
};

struct ArcPieces {
  ArcPieceList foreground;
  ArcPieceList background;

  ArcPieceList& operator[](Ink ink) { return ink == Ink::Foreground ? foreground : background; }
  const ArcPieceList& operator[](Ink ink) const { return ink == Ink::Foreground ? foreground : background; }
};

// Nothing when there would be too many dashes to hold.
std::optional<ArcPieces> miSplitArcs(std::span<const ArcRec> arcs, const Stroke& stroke);

}  // namespace xserver
