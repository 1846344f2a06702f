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

// Where a failure is said to come from, and what it is called.
constexpr char kSourceText[] = "dialog\\ztstart\\ztstime";
constexpr char kExceptionText[] = "CLocalTime::Exception";

const StyleFormats& FormatsOf(TimeStyle style) {
  const auto index = static_cast<size_t>(style);
  if (index >= kStyles.size()) throw CLocalTime::Exception{kSourceText, kExceptionText, __LINE__};
  return kStyles[index];
}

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

CLocalTime::CLocalTime() {
  Refresh();
  valid_ = true;
}

void CLocalTime::ChooseLocale() {
  if (localeChosen_ || !ztctrl::LanguageLibrary()) return;
  locale_ = LocaleOfLanguageCode(ztctrl::UserInterfaceLanguageCode());
  localeChosen_ = true;
}

void CLocalTime::Refresh() {
  ChooseLocale();
  GetLocalTime(&time_);
}

void CLocalTime::SetDate(int day, int month, int year) {
  time_.wDay = static_cast<WORD>(day);
  time_.wMonth = static_cast<WORD>(month);
  time_.wYear = static_cast<WORD>(year);
  time_.wDayOfWeek = 0;
  // The day of the week follows from the date.
  FILETIME file{};
  if (SystemTimeToFileTime(&time_, &file)) FileTimeToSystemTime(&file, &time_);
}

void CLocalTime::SetTime(int hour, int minute, int second) {
  time_.wHour = static_cast<WORD>(hour);
  time_.wMinute = static_cast<WORD>(minute);
  time_.wSecond = static_cast<WORD>(second);
  time_.wMilliseconds = 0;
}

size_t CLocalTime::FormatDate(TimeStyle style, std::span<char> buffer) const {
  const StyleFormats& formats = FormatsOf(style);
  const int written = buffer.empty() ? 0
                                     : GetDateFormatA(locale_, formats.dateFlags, &time_, formats.date, buffer.data(),
                                                      static_cast<int>(buffer.size()));
  if (written == 0) throw Exception{kSourceText, kExceptionText, __LINE__};
  return static_cast<size_t>(written - 1);
}

size_t CLocalTime::FormatTime(TimeStyle style, std::span<char> buffer) const {
  const StyleFormats& formats = FormatsOf(style);
  const int written = buffer.empty() ? 0
                                     : GetTimeFormatA(locale_, formats.timeFlags, &time_, formats.time, buffer.data(),
                                                      static_cast<int>(buffer.size()));
  if (written == 0) throw Exception{kSourceText, kExceptionText, __LINE__};
  return static_cast<size_t>(written - 1);
}

void CLocalTime::FormatDateTime(TimeStyle style, std::span<char> buffer) const {
  try {
    if (buffer.empty()) throw Exception{kSourceText, kExceptionText, __LINE__};
    buffer[0] = '\0';
    size_t used = FormatDate(style, buffer);
    if (used + 2 >= buffer.size()) throw Exception{kSourceText, kExceptionText, __LINE__};
    buffer[used++] = ' ';
    FormatTime(style, buffer.subspan(used));
  } catch (const Exception&) {
    throw Exception{kSourceText, kExceptionText, __LINE__};
  }
}

std::recursive_mutex& LocalTimeLock() {
  static std::recursive_mutex lock;
  return lock;
}

CLocalTime* GetCurrentLocalTime() {
  static CLocalTime instance;
  instance.Refresh();
  return &instance;
}

int FormatLocalDate(CLocalTime* instance, TimeStyle style, std::span<char> buffer) {
  if (!instance) return 0;
  try {
    instance->FormatDate(style, buffer);
    return 1;
  } catch (const CLocalTime::Exception&) {
    return 0;
  }
}

int FormatLocalTime(CLocalTime* instance, TimeStyle style, std::span<char> buffer) {
  if (!instance) return 0;
  try {
    instance->FormatTime(style, buffer);
    return 1;
  } catch (const CLocalTime::Exception&) {
    return 0;
  }
}

int FormatLocalDateTime(CLocalTime* instance, TimeStyle style, std::span<char> buffer) {
  if (!instance) return 0;
  try {
    instance->FormatDateTime(style, buffer);
    return 1;
  } catch (const CLocalTime::Exception&) {
    return 0;
  }
}

void SetLocalDate(CLocalTime* instance, int day, int month, int year) {
  if (instance) instance->SetDate(day, month, year);
}

void SetLocalTimeOfDay(CLocalTime* instance, int hour, int minute, int second) {
  if (instance) instance->SetTime(hour, minute, second);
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
    const std::lock_guard held{LocalTimeLock()};
    CLocalTime* built = GetCurrentLocalTime();
    SetLocalDate(built, day, month, year);
    SetLocalTimeOfDay(built, hour, minute, second);
    char dateText[kLongestText] = "";
    char timeText[kLongestText] = "";
    formatted =
        FormatLocalDate(built, TimeStyle::Build, dateText) && FormatLocalTime(built, TimeStyle::Build, timeText);
    date = dateText;
    time = timeText;
  }
  return {(time.value_or("") + " " + date.value_or("")).substr(0, kLongestText - 1), formatted};
}

}  // namespace xserver
