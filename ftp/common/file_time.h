// File times as text in the user's locale.
#pragma once

#include <windows.h>

namespace ftp {

// Both give the text's length plus two, 0 for a zero time, and -1 when the buffer is too small.
// The buffer may be null.
int FormatFileTime(const FILETIME& time, char* buffer, int size, bool shortForm);
// Moves the time by the present offset of the time zone first.
int FormatFileTimeWithZone(const FILETIME& time, char* buffer, int size, bool shortForm);
// Moves the time by a number of minutes first; an offset beyond twelve hours, as some zones have, is moved whole.
int FormatFileTimeShifted(const FILETIME& time, int minutes, char* buffer, int size, bool shortForm);

// Refuses an invalid time, and a shift of more than twelve hours. The day of the week is left alone.
bool ShiftSystemTimeMinutes(SYSTEMTIME& time, int minutes);
bool FtpIsLeapYear(int year);

}  // namespace ftp
