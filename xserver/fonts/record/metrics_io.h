// Character metrics as six 16-bit fields, the form that font files and both X protocols share.
#pragma once

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "xserver/fonts/record/font_info.h"

namespace xserver {

inline constexpr size_t kCharMetricsSize = 12;

inline CharMetrics ReadCharMetrics(base::ByteReader& in) {
  return {in.I16(), in.I16(), in.I16(), in.I16(), in.I16(), in.U16()};
}

inline void WriteCharMetrics(base::ByteWriter& out, const CharMetrics& metrics) {
  out.I16(metrics.leftBearing).I16(metrics.rightBearing).I16(metrics.width);
  out.I16(metrics.ascent).I16(metrics.descent).U16(metrics.attributes);
}

}  // namespace xserver
