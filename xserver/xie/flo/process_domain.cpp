/*
 * Splits each line of a band into runs inside and outside a domain, which is either a run-length
 * list (ROI) or a bit plane placed at an offset. InitProcessDomain takes the kind from the format
 * of the element's last input; DomainLineStart then sets the cursor in band.domain for
 * band.current, and DomainNextRun is called until it returns 0. ROI data is copied whole into
 * context.domain once, while a plane is fetched line by line. missesBand, once set, lasts until
 * ResetProcessDomain.
 */
#include "xserver/xie/flo/process_domain.h"

#include <algorithm>
#include <cstring>

namespace xserver::xie {
namespace {

constexpr size_t kRoiHeaderWords = 6;  // x, y, width, height, runs, byte length
constexpr uint32_t kNever = 0xFFFFFFFFu;

// Pixel j of a bit line: bit 7 - (j mod 8) of byte j / 8.
bool PlanePixel(const uint8_t* line, uint64_t j) { return (line[j / 8] >> (7 - j % 8)) & 1; }

// The ROI data, which arrives as one line holding all of it.
bool HoldRoi(FloDef& flo, PETex& context) {
  // Until the band is final this reports false. With current at 0, the request for endOfData bytes
  // covers the data from its start. Bytes after the last whole word are dropped, and empty data is
  // held as an empty list, which StartRoiLine treats as a miss.
  ProcessDomainState& domain = context.domain;
  if (domain.roiHeld) return true;
  BandRec& band = context.receptors[domain.input].band[0];
  if (!band.final) return false;
  band.current = 0;
  const uint8_t* data = band.endOfData ? GetSourceLine(flo, context, band, band.endOfData, false) : nullptr;
  if (band.endOfData && !data) return false;
  domain.roi.resize(band.endOfData / 4);
  if (!domain.roi.empty()) std::memcpy(domain.roi.data(), data, domain.roi.size() * 4);
  domain.roiHeld = true;
  return true;
}

// The end of the ROI's entry list, in words.
size_t RoiEnd(const std::vector<uint32_t>& roi) { return std::min<size_t>(roi.size(), roi[5] / 4); }

// The first word after an entry, or 0 when the entry does not fit in the data.
size_t NextEntry(const std::vector<uint32_t>& roi, size_t entry) {
  // An entry is y, height, pair count, then the pairs of gap and length. The sum is 64-bit so that
  // a huge count cannot wrap. With 11 words in the list, an entry at 6 with one pair gives 6 + 3 +
  // 2 = 11, which fits; asking again at 11 gives 0.
  const size_t end = RoiEnd(roi);
  if (entry + 3 > end) return 0;
  const uint64_t next = entry + 3 + 2 * uint64_t{roi[entry + 2]};
  return next <= end ? static_cast<size_t>(next) : 0;
}

// Data shorter than the header counts as a miss, which also keeps RoiEnd from reading roi[5] out
// of range.
void StartRoiLine(const ProcessDomainState& domain, BandRec& band) {
  DomainCursor& cursor = band.domain;
  const std::vector<uint32_t>& roi = domain.roi;
  const BandFormat& format = *band.format;
  cursor.x = 0;
  cursor.index = 0;
  cursor.lineOutside = false;
  if (!cursor.missesBand && roi.size() < kRoiHeaderWords) cursor.missesBand = true;
  if (!cursor.missesBand) {
    const int64_t left = int64_t{static_cast<int32_t>(roi[0])} + domain.offsetX;
    const int64_t top = int64_t{static_cast<int32_t>(roi[1])} + domain.offsetY;
    cursor.missesBand = left + roi[2] <= 0 || left >= format.width || top + roi[3] <= 0 || top >= format.height;
  }
  if (cursor.missesBand) return;
  const int64_t r = int64_t{band.current} - domain.offsetY;
  const auto entryY = [&](size_t entry) { return int64_t{static_cast<int32_t>(roi[entry])}; };
  // The rows only go down, so the walk goes on from the previous line's entry.
  if (cursor.entry == 0 || NextEntry(roi, cursor.entry) == 0 || r < entryY(cursor.entry))
    cursor.entry = kRoiHeaderWords;
  while (cursor.entry && NextEntry(roi, cursor.entry) && r >= entryY(cursor.entry) + roi[cursor.entry + 1])
    cursor.entry = NextEntry(roi, cursor.entry);
  if (!cursor.entry || !NextEntry(roi, cursor.entry)) {
    // No entry is left for this row; 0 makes a later line search from the first entry again.
    cursor.entry = 0;
    cursor.lineOutside = true;
    return;
  }
  // The row lies in a gap above the entry, which stays selected for the lines that follow.
  if (r < entryY(cursor.entry)) {
    cursor.lineOutside = true;
    return;
  }
  cursor.at = int64_t{static_cast<int32_t>(roi[0])} + domain.offsetX;
}

// A gap counts from the end of the previous pair, which cursor.at carries. Width 10, left edge 0
// and the single pair (3, 4) give -3, then 4, then -3 for the rest of the line.
int32_t NextRoiRun(const ProcessDomainState& domain, BandRec& band) {
  DomainCursor& cursor = band.domain;
  const std::vector<uint32_t>& roi = domain.roi;
  const int64_t width = band.format->width;
  const int64_t from = cursor.x;
  if (!cursor.lineOutside && !cursor.missesBand) {
    const uint32_t pairs = roi[cursor.entry + 2];
    for (; cursor.index < pairs; ++cursor.index) {
      const size_t pair = cursor.entry + 3 + 2 * size_t{cursor.index};
      const int64_t start = cursor.at + roi[pair];
      const int64_t end = start + roi[pair + 1];
      if (start >= width) break;
      if (end <= from) {  // left of the columns reached, or empty
        cursor.at = end;
        continue;
      }
      if (start > from) {
        // The pair is not used up: index and at stay, so the next call meets it again with start
        // equal to from and returns its inside run.
        cursor.x = start;
        return static_cast<int32_t>(from - start);
      }
      cursor.at = end;
      ++cursor.index;
      cursor.x = std::min(end, width);
      return static_cast<int32_t>(cursor.x - from);
    }
  }
  cursor.x = width;
  return static_cast<int32_t>(from - width);
}

// A line above or below the plane needs no plane data and counts as outside, so it does not wait.
// After false, the same line must be started again.
bool StartPlaneLine(FloDef& flo, PETex& context, BandRec& band, bool purge) {
  const ProcessDomainState& domain = context.domain;
  DomainCursor& cursor = band.domain;
  cursor.x = 0;
  cursor.planeLine = nullptr;
  if (cursor.missesBand) return true;
  BandRec& plane = context.receptors[domain.input].band[band.band];
  const int64_t r = int64_t{band.current} - domain.offsetY;
  cursor.lineOutside = r < 0 || r >= plane.format->height;
  if (cursor.lineOutside) return true;
  plane.current = static_cast<uint32_t>(r);
  cursor.planeLine = GetSourceLine(flo, context, plane, 1, purge);
  if (!cursor.planeLine) {
    // The element waits for the line: its consumed lines go, or it becomes ready only when more of the plane came.
    if (purge)
      ReleaseSourceLines(flo, context, plane);
    else
      SetThreshold(plane, plane.available + 1);
    return false;
  }
  // The plane column under image column 0: 5 when offsetX is -5. The negation is 64-bit because
  // INT32_MIN has no 32-bit opposite.
  cursor.index = domain.offsetX <= 0 ? static_cast<uint32_t>(-int64_t{domain.offsetX}) : 0;
  return true;
}

int32_t NextPlaneRun(const ProcessDomainState& domain, BandRec& band, const BandFormat& plane) {
  DomainCursor& cursor = band.domain;
  const int64_t width = band.format->width;
  const int64_t from = cursor.x;
  if (cursor.lineOutside || cursor.missesBand) {
    cursor.x = width;
    return static_cast<int32_t>(from - width);
  }
  // Image column x shows plane column x - offsetX; columns beyond the plane are outside.
  const int64_t firstColumn = std::max<int64_t>(domain.offsetX, 0);
  const int64_t lastColumn = std::min<int64_t>(int64_t{plane.width} + domain.offsetX, width);
  const auto inside = [&](int64_t x) {
    return x >= firstColumn && x < lastColumn &&
           PlanePixel(cursor.planeLine, static_cast<uint64_t>(x - domain.offsetX));
  };
  const bool in = inside(from);
  int64_t x = from + 1;
  if (!in && (from < firstColumn || from >= lastColumn)) x = from < firstColumn ? firstColumn : width;
  while (x < width && x < lastColumn && inside(x) == in) ++x;
  if (!in && x >= lastColumn) x = width;
  cursor.x = x;
  cursor.index = static_cast<uint32_t>(std::max<int64_t>(x - domain.offsetX, 0));
  cursor.inside = !in;
  return static_cast<int32_t>(in ? x - from : from - x);
}

}  // namespace

bool InitProcessDomain(FloDef& flo, PEDef& element, uint16_t domainTag, int32_t offsetX, int32_t offsetY,
                       uint8_t bandMask) {
  PETex& context = ContextOf(element);
  ResetProcessDomain(element);
  ProcessDomainState& domain = context.domain;
  if (!domainTag) return true;
  domain.input = static_cast<int>(element.inputs.size()) - 1;
  domain.offsetX = offsetX;
  domain.offsetY = offsetY;
  ReceptorRec& receptor = context.receptors[domain.input];
  const BandFormat& format = element.inputs[domain.input].format[0];
  domain.kind = format.dataClass == DataClass::ROIData ? DomainKind::Roi : DomainKind::Plane;
  // A control plane is read line by line for every band of the mask.
  if (domain.kind == DomainKind::Plane) receptor.band[0].replicate = bandMask & 0x6;
  if (!InitReceptor(flo, element, receptor, 0, 1, bandMask ? 1 : 0, 0)) return false;
  if (domain.kind != DomainKind::Plane) return true;
  for (int b = 0; b < element.bandCount; ++b) {
    if (!(bandMask & (1u << b))) continue;
    const BandFormat& image = element.format[b];
    // The plane must share a column and a row with the image. One 8 wide at offsetX -8 ends just
    // before column 0, since -8 + 8 is not above 0. An ROI is tested in StartRoiLine instead, once
    // its data is held.
    if (int64_t{offsetX} + format.width > 0 && offsetX < int64_t{image.width} && int64_t{offsetY} + format.height > 0 &&
        offsetY < int64_t{image.height})
      continue;
    // The output band and the first input's band both carry the mark, so a walk with either cursor
    // finds it.
    context.emitter[b].domain.missesBand = true;
    context.receptors[0].band[b].domain.missesBand = true;
    BandRec& plane = receptor.band[b];
    SetThreshold(plane, kNever);
    receptor.ready &= static_cast<uint8_t>(~plane.Bit());
    receptor.attention &= static_cast<uint8_t>(~plane.Bit());
  }
  return true;
}

void ResetProcessDomain(PEDef& element) {
  PETex& context = ContextOf(element);
  context.domain = {};
  for (BandRec& band : context.emitter) band.domain = {};
  for (ReceptorRec& receptor : context.receptors)
    for (BandRec& band : receptor.band) band.domain = {};
}

bool DomainLineStart(FloDef& flo, PETex& context, BandRec& band, bool purge) {
  switch (context.domain.kind) {
    case DomainKind::None:
      band.domain.x = 0;
      return true;
    case DomainKind::Roi:
      if (!HoldRoi(flo, context)) return false;
      StartRoiLine(context.domain, band);
      return true;
    case DomainKind::Plane:
      return StartPlaneLine(flo, context, band, purge);
  }
  return false;
}

int32_t DomainNextRun(FloDef& flo, PETex& context, BandRec& band) {
  const int64_t width = band.format->width;
  if (band.domain.x >= width) return 0;
  switch (context.domain.kind) {
    case DomainKind::None:
      band.domain.x = width;
      return static_cast<int32_t>(width);
    case DomainKind::Roi:
      // Runs may be asked for only after DomainLineStart has returned true; before that the list
      // NextRoiRun indexes is not filled.
      if (!context.domain.roiHeld) {
        FloError(flo, *context.element, FloErrorCode::Implementation);
        return 0;
      }
      return NextRoiRun(context.domain, band);
    case DomainKind::Plane:
      return NextPlaneRun(context.domain, band, *context.receptors[context.domain.input].band[band.band].format);
  }
  return 0;
}

BandRec* DomainPlaneBand(PETex& context, const BandRec& band) {
  if (context.domain.kind != DomainKind::Plane) return nullptr;
  return &context.receptors[context.domain.input].band[band.band];
}

void ReleaseProcessDomain(FloDef& flo, PETex& context) {
  if (context.domain.kind != DomainKind::Roi) return;
  BandRec& band = context.receptors[context.domain.input].band[0];
  // HoldRoi leaves current at 0, so the whole input is marked as consumed here before it is
  // released. The copy in domain.roi stays.
  band.current = band.endOfData;
  ReleaseSourceLines(flo, context, band);
}

}  // namespace xserver::xie
