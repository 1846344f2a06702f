// The interface of VQEVENT.DLL, which writes the suite's event reports into a log file.
//
//   VqReportEvent(Source::Daemon, 25031, kError, kNumber, port, kWinsockError, error, kEnd);
#pragma once

#include <string>

namespace vqevent {

inline constexpr char kLibraryName[] = "VQEVENT.DLL";
inline constexpr char kEntryPointName[] = "VqReportEvent";
inline constexpr int kEntryPointOrdinal = 15;

enum class Source : int { Daemon = 29, Language = 43 };

// The words that follow the event id. One gives the report's type. A 4 is the type until there is
// one, and from then on announces a number.
enum Word : int {
  kEnd = 0,
  kError = 1,
  kInformation = 4,
  kTrace = 0x8000,
  kText = 3,           // followed by a const char*
  kNumber = 4,         // followed by an int
  kWinsockError = 19,  // followed by an int
};

// In the user's local application data. Each report is one line:
// "2001-02-03 04:05:06 error 43/37003 The text with its inserts."
std::string LogFilePath();

}  // namespace vqevent

extern "C" void VqReportEvent(vqevent::Source source, int eventId, ...);
