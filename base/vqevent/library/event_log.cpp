// Turns a report into a line of the log file.
#include <cstdarg>

#include "base/enums.h"
#include "base/path.h"
#include "base/text.h"
#include "base/vqevent/library/event_texts.h"
#include "base/vqevent/report.h"
#include "base/win/files.h"
#include "base/win/module.h"

namespace vqevent {
namespace {

// A longer log becomes the one older log that is kept.
constexpr DWORD kLongestLog = 1 << 20;

struct Report {
  // Stays null until a type word is read; VqReportEvent then writes "information".
  const char* type = nullptr;
  std::vector<std::string> inserts;
};

// Reads tagged arguments: a word says what follows, and its value, if it has one, comes next. A
// word not known here ends the list, so callers must close it with one.
Report ReadWords(va_list words) {
  Report report;
  while (true) {
    const int word = va_arg(words, int);
    if (word == kError) {
      report.type = "error";
    } else if (word == kTrace) {
      report.type = "trace";
    } else if (word == kInformation && !report.type) {
      report.type = "information";
    } else if (word == kNumber) {
      report.inserts.push_back(std::to_string(va_arg(words, int)));
    } else if (word == kText) {
      const char* text = va_arg(words, const char*);
      // Copied, so the report does not depend on the caller's pointers after the call.
      report.inserts.emplace_back(text ? text : "");
    } else if (word == kWinsockError) {
      const int error = va_arg(words, int);
      report.inserts.push_back(win::SystemErrorText(error) + base::Format(" (%d)", error));
    } else {
      return report;
    }
  }
}

// Inserts for which the text has no place follow it.
std::string Compose(std::string_view text, const std::vector<std::string>& inserts) {
  std::string line;
  std::size_t used = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      line += text[i];
    } else if (const std::size_t index = text[++i] - '1'; index < inserts.size()) {
      line += inserts[index];
      used = index + 1;
    }
  }
  // The text "Open %1" with inserts "a" and "b" becomes "Open a b".
  for (; used < inserts.size(); ++used) line += ' ' + inserts[used];
  // Done after the inserts are in, so a line break inside one cannot split the entry.
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return line;
}

// One write in append mode, so that lines of several threads and programs do not mix.
void AppendToLog(const std::string& line) {
  const std::string path = LogFilePath();
  // Opening the file would not create a missing folder.
  win::CreateFolders(std::string{base::FolderOf(path)});
  WIN32_FILE_ATTRIBUTE_DATA facts;
  // The size is checked before writing, so the log can pass 1048576 bytes by its last entry and is
  // moved aside at the next one.
  if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &facts) && facts.nFileSizeLow > kLongestLog)
    MoveFileExA(path.c_str(), (path + ".OLD").c_str(), MOVEFILE_REPLACE_EXISTING);
  // Sharing for deletion lets another program rename the log while this handle is open. If the
  // file cannot be opened, the entry is dropped without an error.
  const win::Handle log{CreateFileA(path.c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (log) win::WriteAll(log, base::AsBytes(line));
}

}  // namespace
}  // namespace vqevent

extern "C" void VqReportEvent(vqevent::Source source, int eventId, ...) {
  va_list words;
  va_start(words, eventId);
  // The report owns its strings, so the argument list can end before they are used.
  const vqevent::Report report = vqevent::ReadWords(words);
  va_end(words);

  SYSTEMTIME now;
  GetLocalTime(&now);
  const std::string text = vqevent::Compose(vqevent::EventText(eventId), report.inserts);
  // The composed text goes in as an argument and not as the format, so percent signs from inserts
  // are written as they are.
  vqevent::AppendToLog(base::Format("%04d-%02d-%02d %02d:%02d:%02d %s %d/%d %s\r\n", now.wYear, now.wMonth, now.wDay,
                                    now.wHour, now.wMinute, now.wSecond, report.type ? report.type : "information",
                                    base::ToNumber(source), eventId, text.c_str()));
}
