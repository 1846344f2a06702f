// The texts of the client/server dialogue as the client passes them on: to the command window, the
// communication log and recorded scripts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ftp {

// The line that makes a script run again from its top.
inline constexpr char kRepeatWord[] = "ApgcquJipphrh";

struct LogTime {
  int month, day, year, hour, minute, second;
};

// Hides what follows a PASS or ACCT command, also where a login passes through a gateway.
std::string MaskSecrets(std::string_view text);
// One line each: the time stamp, a line of the text, a line end. Empty pieces are left out.
std::string FormatLogLines(const LogTime& time, std::string_view text);
// An error text for a script: every line a comment, so that none replays as a command.
std::string RecordedError(std::string_view text);
bool IsRepeatWord(std::string_view line);
// The lines of a text, without their ends; empty pieces are left out.
std::vector<std::string_view> TextLines(std::string_view text);

// "/", ":", "*", "?", the double quote, "<", ">" and "|" become one blank a run, and so do "." unless
// `keepDots`, and "\" when `keepDots`.
std::string MakeValidFileName(std::string_view text, bool keepDots);
// A listed or typed name that can be put into a command line: no line ends, and with `quoted` no
// double quote either.
bool IsSafeCommandName(std::string_view name, bool quoted);

}  // namespace ftp
