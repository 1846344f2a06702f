#include "ftp/client/text/disk_space.h"

#include <cstdio>

namespace ftp {
namespace {

constexpr double kMegabyte = 1048576.0;
constexpr double kMegabytesPerGigabyte = 1024.0;

// Fewer decimals the larger the number; "above" is strictly greater.
const char* FormatFor(double value, bool giga) {
  if (value > 100) return giga ? "%3.0fGB" : "%3.0fMB";
  if (value > 10) return giga ? "%3.1fGB" : "%3.1fMB";
  return giga ? "%3.2fGB" : "%3.2fMB";
}

}  // namespace

std::string FormatSpace(double bytes) {
  const double megabytes = bytes / kMegabyte;
  if (megabytes < 1.0) return "0 bytes";
  const bool giga = megabytes >= kMegabytesPerGigabyte;
  const double value = giga ? megabytes / kMegabytesPerGigabyte : megabytes;
  char text[32];
  std::snprintf(text, sizeof text, FormatFor(value, giga), value);
  return text;
}

}  // namespace ftp
