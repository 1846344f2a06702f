#include "xserver/frontend/about/local_time.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>

#include "base/text.h"
#include "xserver/companions/ztctrl/user_interface.h"
#include "xserver/core/report/report.h"

namespace xserver {
namespace {

constexpr int kJapaneseCode = 30;
constexpr size_t kLongestText = 261;
constexpr size_t kLongestEraName = 19;

struct LanguageLocale {
  int code;
  WORD primaryLanguage;
};

constexpr LanguageLocale kLocales[] = {
    {1, LANG_DANISH},      {2, LANG_DUTCH},
    {3, LANG_ENGLISH},     {4, LANG_FINNISH},
    {5, LANG_FRENCH},      {6, LANG_GERMAN},
    {7, LANG_GREEK},       {8, LANG_ICELANDIC},
    {9, LANG_ITALIAN},     {10, LANG_NORWEGIAN},
    {11, LANG_PORTUGUESE}, {12, LANG_SWEDISH},
    {13, LANG_SPANISH},    {kJapaneseCode, LANG_JAPANESE},
};

struct StyleFormats {
  const char* date;  // null: the locale's own, with `dateFlags`
  const char* time;
  DWORD dateFlags;
  DWORD timeFlags;
};

constexpr std::array<StyleFormats, 4> kStyles{{
    {nullptr, nullptr, LOCALE_NOUSEROVERRIDE | DATE_LONGDATE,
     LOCALE_NOUSEROVERRIDE | TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER},
    {"MMM d", "HH':'mm':'ss", 0, 0},
    {"dddd, MMMM dd, yyyy", "HH':'mm':'ss", 0, 0},
    {"MMM dd yyyy", "HH':'mm':'ss", 0, 0},
}};

constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

const StyleFormats& FormatsOf(TimeStyle style) { return kStyles[static_cast<size_t>(style)]; }

std::string MonthName(int month) { return month >= 1 && month <= 12 ? kMonthNames[month - 1] : ""; }

// Message 201 lists the eras, "year/month/day,name;" each, oldest first.
std::optional<std::string> EraDate(int day, int month, int year) {
  const std::string eras = FormatMessageString(Message::EraList);
  if (eras.empty()) return std::nullopt;
  std::string eraName;
  int eraYear = year;
  for (const std::string_view entry : base::Split(eras, ';')) {
    int startYear = 0, startMonth = 0, startDay = 0;
    char name[kLongestEraName + 1] = "";
    if (std::sscanf(std::string(entry).c_str(), "%d/%d/%d,%19s", &startYear, &startMonth, &startDay, name) < 3 ||
        startYear == 0)
      break;
    const bool startsLater = startYear > year || (startYear == year && startMonth > month) ||
                             (startYear == year && startMonth == month && startDay > day);
    if (startsLater) break;
    eraName = name;
    eraYear = year - startYear + 1;
  }
  return FormatMessageString(Message::EraDate, eraName, eraYear, month, day);
}

}  // namespace

LCID LocaleOfLanguageCode(int code) {
  const auto* row = std::ranges::find(kLocales, code, &LanguageLocale::code);
  if (row == std::end(kLocales)) return LOCALE_SYSTEM_DEFAULT;
  return MAKELCID(MAKELANGID(row->primaryLanguage, SUBLANG_DEFAULT), SORT_DEFAULT);
}

LocalTime::LocalTime() { Refresh(); }

void LocalTime::ChooseLocale() {
  if (localeChosen_ || !ztctrl::LanguageLibrary()) return;
  locale_ = LocaleOfLanguageCode(ztctrl::UserInterfaceLanguageCode());
  localeChosen_ = true;
}

void LocalTime::Refresh() {
  ChooseLocale();
  GetLocalTime(&time_);
}

void LocalTime::SetDate(int day, int month, int year) {
  time_.wDay = static_cast<WORD>(day);
  time_.wMonth = static_cast<WORD>(month);
  time_.wYear = static_cast<WORD>(year);
  time_.wDayOfWeek = 0;
  // The day of the week follows from the date.
  FILETIME file{};
  if (SystemTimeToFileTime(&time_, &file)) FileTimeToSystemTime(&file, &time_);
}

void LocalTime::SetTime(int hour, int minute, int second) {
  time_.wHour = static_cast<WORD>(hour);
  time_.wMinute = static_cast<WORD>(minute);
  time_.wSecond = static_cast<WORD>(second);
  time_.wMilliseconds = 0;
}

std::optional<std::string> LocalTime::FormatDate(TimeStyle style) const {
  const StyleFormats& formats = FormatsOf(style);
  char text[kLongestText] = "";
  if (GetDateFormatA(locale_, formats.dateFlags, &time_, formats.date, text, sizeof text) == 0) return std::nullopt;
  return text;
}

std::optional<std::string> LocalTime::FormatTime(TimeStyle style) const {
  const StyleFormats& formats = FormatsOf(style);
  char text[kLongestText] = "";
  if (GetTimeFormatA(locale_, formats.timeFlags, &time_, formats.time, text, sizeof text) == 0) return std::nullopt;
  return text;
}

BuildDateText FormatBuildDateTime(int day, int month, int year, int hour, int minute, int second) {
  std::optional<std::string> date;
  std::optional<std::string> time;
  bool formatted = true;
  if (ztctrl::UserInterfaceLanguageCode() == kJapaneseCode) {
    date = EraDate(day, month, year);
    if (!date) {
      date = base::Format("%2d-%s-%d", day, MonthName(month).c_str(), year);
      formatted = false;
    }
    const Message timeFormat = second != 0 ? Message::TimeWithSeconds : Message::TimeWithoutSeconds;
    time = FormatMessageString(timeFormat, hour, minute, second);
    if (time->empty()) {
      time = base::Format("%2d:%2.2d:%2.2d", hour, minute, second);
      formatted = false;
    }
  } else {
    LocalTime built;
    built.SetDate(day, month, year);
    built.SetTime(hour, minute, second);
    date = built.FormatDate(TimeStyle::Build);
    time = built.FormatTime(TimeStyle::Build);
    formatted = date && time;
  }
  return {(time.value_or("") + " " + date.value_or("")).substr(0, kLongestText - 1), formatted};
}

}  // namespace xserver
