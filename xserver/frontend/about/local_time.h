// A local date and time, formatted in the locale of the user-interface language in one of four styles: the
// locale's long form, the log's "Mmm d" and "hh:mm:ss", a long English-style form, and the build date's
// "Mmm dd yyyy" and "hh:mm:ss".
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace xserver {

enum class TimeStyle { LocaleLong = 0, Log = 1, Long = 2, Build = 3 };

class LocalTime {
 public:
  // Now.
  LocalTime();

  // Reads the clock again; also takes the locale once the language library is there.
  void Refresh();
  void SetDate(int day, int month, int year);
  void SetTime(int hour, int minute, int second);

  // None when Windows cannot format the value.
  std::optional<std::string> FormatDate(TimeStyle style) const;
  std::optional<std::string> FormatTime(TimeStyle style) const;

 private:
  void ChooseLocale();

  bool localeChosen_ = false;
  SYSTEMTIME time_{};
  LCID locale_ = LOCALE_SYSTEM_DEFAULT;
};

// The locale of a user-interface language code; the system's default for a code that names none.
LCID LocaleOfLanguageCode(int code);

// The program's build time and date, "hh:mm:ss Mmm dd yyyy" in the user-interface language; in Japanese the date
// is counted in eras. `formatted` is false where a fixed form stood in for the locale's or the era calendar's.
struct BuildDateText {
  std::string text;
  bool formatted = false;
};
BuildDateText FormatBuildDateTime(int day, int month, int year, int hour, int minute, int second);

}  // namespace xserver
