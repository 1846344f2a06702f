// The dates of the block's file filter, as the libraries take them, and as the seconds since 1970 that file times
// are compared in.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "terminal/companions/xfrk6x/api/block_layout.h"

namespace terminal::xfer {

inline constexpr int kTransferYearBase = 1900;
inline constexpr std::int64_t kFileTimeTicksPerSecond = 10'000'000;
inline constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;

// None for a date that is no date.
inline std::optional<std::int64_t> TransferDateSeconds(const TransferDate& date) {
  const SYSTEMTIME local{.wYear = static_cast<WORD>(date.year + kTransferYearBase),
                         .wMonth = date.month,
                         .wDayOfWeek = 0,
                         .wDay = date.day,
                         .wHour = date.hours,
                         .wMinute = date.minutes,
                         .wSecond = date.seconds,
                         .wMilliseconds = 0};
  FILETIME localTime{};
  FILETIME universal{};
  if (!SystemTimeToFileTime(&local, &localTime) || !LocalFileTimeToFileTime(&localTime, &universal))
    return std::nullopt;
  const std::int64_t ticks = (std::int64_t{universal.dwHighDateTime} << 32) | universal.dwLowDateTime;
  return ticks / kFileTimeTicksPerSecond - kSecondsFrom1601To1970;
}

// The local time of the moment, with the seconds rounded down to an even number.
inline std::optional<TransferDate> TransferDateOf(std::int64_t seconds) {
  const std::int64_t ticks = (seconds + kSecondsFrom1601To1970) * kFileTimeTicksPerSecond;
  const FILETIME universal{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  FILETIME localTime{};
  SYSTEMTIME local{};
  if (!FileTimeToLocalFileTime(&universal, &localTime) || !FileTimeToSystemTime(&localTime, &local) ||
      local.wYear < kTransferYearBase || local.wYear > kTransferYearBase + 255)
    return std::nullopt;
  return TransferDate{.day = static_cast<std::uint8_t>(local.wDay),
                      .month = static_cast<std::uint8_t>(local.wMonth),
                      .year = static_cast<std::uint8_t>(local.wYear - kTransferYearBase),
                      .seconds = static_cast<std::uint8_t>(local.wSecond & ~1),
                      .minutes = static_cast<std::uint8_t>(local.wMinute),
                      .hours = static_cast<std::uint8_t>(local.wHour)};
}

}  // namespace terminal::xfer
