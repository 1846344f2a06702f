#include "ftp/common/file_time.h"

#include <algorithm>
#include <chrono>

#include "base/text.h"
#include "ftp/common/ftp_string.h"

namespace ftp {
namespace {

constexpr int kLongestShift = 720;
constexpr int kMinutesPerHour = 60;
constexpr int kHoursPerDay = 24;

int ZoneOffsetMinutes() {
  TIME_ZONE_INFORMATION zone;
  const DWORD season = GetTimeZoneInformation(&zone);
  if (season == TIME_ZONE_ID_INVALID) return 0;
  return -(zone.Bias + (season == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : 0));
}

}  // namespace

int FormatFileTimeShifted(const FILETIME& fileTime, int offset, char* buffer, int size, bool shortForm) {
  SYSTEMTIME time;
  if ((fileTime.dwLowDateTime | fileTime.dwHighDateTime) == 0 || !FileTimeToSystemTime(&fileTime, &time)) {
    if (buffer && size > 0) *buffer = '\0';
    return 0;
  }
  while (const int step = std::clamp(offset, -kLongestShift, kLongestShift)) {
    ShiftSystemTimeMinutes(time, step);
    offset -= step;
  }

  char date[128] = "";
  char separator[8] = "";
  char clock[64] = "";
  GetDateFormatA(GetThreadLocale(), shortForm ? DATE_SHORTDATE : DATE_LONGDATE, &time, nullptr, date, sizeof date);
  if (!shortForm) GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SLIST, separator, sizeof separator);
  GetTimeFormatA(GetThreadLocale(), TIME_NOSECONDS, &time, nullptr, clock, sizeof clock);
  const std::string_view listSeparator{separator};
  const std::string text =
      base::Format("%s%.*s %s", date, static_cast<int>(FtpWholeCharacters(listSeparator, 2)), separator, clock);

  const int result = static_cast<int>(text.size()) + 2;
  if (!buffer) return result;
  if (size <= result) return -1;
  base::CopyText({buffer, static_cast<size_t>(size)}, text);
  return result;
}

int FormatFileTime(const FILETIME& time, char* buffer, int size, bool shortForm) {
  return FormatFileTimeShifted(time, 0, buffer, size, shortForm);
}

int FormatFileTimeWithZone(const FILETIME& time, char* buffer, int size, bool shortForm) {
  return FormatFileTimeShifted(time, ZoneOffsetMinutes(), buffer, size, shortForm);
}

bool FtpIsLeapYear(int year) { return std::chrono::year{year}.is_leap(); }

bool ShiftSystemTimeMinutes(SYSTEMTIME& time, int shift) {
  using namespace std::chrono;
  if (shift < -kLongestShift || shift > kLongestShift || time.wMonth > 12 || time.wDay > 31) return false;
  const year_month_day date = year{time.wYear} / time.wMonth / time.wDay;
  if (!date.ok() || time.wHour >= kHoursPerDay || time.wMinute >= kMinutesPerHour || time.wSecond >= 60) return false;

  const auto moment = sys_days{date} + hours{time.wHour} + minutes{time.wMinute + shift};
  const sys_days midnight = floor<days>(moment);
  const year_month_day shifted{midnight};
  const auto minuteOfDay = (moment - midnight).count();
  time.wYear = static_cast<WORD>(static_cast<int>(shifted.year()));
  time.wMonth = static_cast<WORD>(static_cast<unsigned>(shifted.month()));
  time.wDay = static_cast<WORD>(static_cast<unsigned>(shifted.day()));
  time.wHour = static_cast<WORD>(minuteOfDay / kMinutesPerHour);
  time.wMinute = static_cast<WORD>(minuteOfDay % kMinutesPerHour);
  return true;
}

}  // namespace ftp
