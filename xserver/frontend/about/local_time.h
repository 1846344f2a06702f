// A local date and time, formatted in the locale of the user-interface language in one of four styles: the
// locale's long form, the log's "Mmm d" and "hh:mm:ss", a long English-style form, and the build date's
// "Mmm dd yyyy" and "hh:mm:ss".
#pragma once

#include <windows.h>

#include <mutex>
#include <span>
#include <string>

namespace xserver {

enum class TimeStyle { LocaleLong = 0, Log = 1, Long = 2, Build = 3 };

// The program has one of these; the wrappers below reach it, and catch what it throws.
class CLocalTime {
 public:
  // What a style that is not one of the four, or a value that Windows cannot format, throws.
  struct Exception {
    const char* file;
    const char* text;
    int line;
  };

  // Now.
  CLocalTime();
  virtual ~CLocalTime() = default;

  // Reads the clock again; also takes the locale once the language library is there.
  void Refresh();
  void SetDate(int day, int month, int year);
  void SetTime(int hour, int minute, int second);

  // The characters written into the buffer, its terminator not counted.
  size_t FormatDate(TimeStyle style, std::span<char> buffer) const;
  size_t FormatTime(TimeStyle style, std::span<char> buffer) const;
  // The date, a blank and the time.
  void FormatDateTime(TimeStyle style, std::span<char> buffer) const;

 private:
  void ChooseLocale();

  bool valid_ = false;
  bool localeChosen_ = false;
  SYSTEMTIME time_{};
  LCID locale_ = LOCALE_SYSTEM_DEFAULT;
};

// Held by whoever uses the instance through the wrappers, since every thread of the server may log.
std::recursive_mutex& LocalTimeLock();
// The instance, refreshed to now.
CLocalTime* GetCurrentLocalTime();
// 1, or 0 when the value could not be formatted.
int FormatLocalDate(CLocalTime* instance, TimeStyle style, std::span<char> buffer);
int FormatLocalTime(CLocalTime* instance, TimeStyle style, std::span<char> buffer);
int FormatLocalDateTime(CLocalTime* instance, TimeStyle style, std::span<char> buffer);
void SetLocalDate(CLocalTime* instance, int day, int month, int year);
void SetLocalTimeOfDay(CLocalTime* instance, int hour, int minute, int second);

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
