/*
 * Sends log text to whichever outlet the constructor's text selects, and leaves the kind None when
 * that outlet fails to open. WriteLogLine serves the file and the log host, after OnOneLine has
 * flattened the text, while WriteEvent serves the event log and passes its text on unchanged. A
 * file line gets a time stamp and a line end; a datagram gets a priority in angle brackets
 * instead. The file is reopened by path for each line, whereas the socket is made for the first
 * datagram and then kept until destruction.
 */
#include "xserver/frontend/reports/log_destination.h"

#include <algorithm>
#include <cstdlib>

#include "base/text.h"
#include "base/win/files.h"
#include "base/win/module.h"
#include "xserver/frontend/about/local_time.h"

namespace xserver {
namespace {

constexpr std::string_view kUdpPrefix = "udp/";
constexpr std::string_view kEventLogName = "NTEventLogging";
constexpr std::string_view kProgramFolderToken = "%USERS_PATH%";
constexpr char kEventSource[] = "VantorelX";
constexpr int kDefaultPort = 514;
constexpr int kHighestPriority = 191;
// Counts the time stamp too; with its two-character line end a line reaches 521 characters at
// most.
constexpr size_t kLongestLine = 519;  // before its line end
constexpr size_t kLongestStamp = 261;

int LeadingNumber(std::string_view text) { return std::atoi(std::string(text).c_str()); }

// In the locale of the user-interface language; empty when the clock cannot be read.
std::string TimeStampText() {
  char text[kLongestStamp] = "";
  const std::lock_guard held{LocalTimeLock()};
  return FormatLocalDateTime(GetCurrentLocalTime(), TimeStyle::Log, text) ? text : "";
}

// A client's text must not be able to pass for a line of its own.
std::string OnOneLine(std::string_view text) {
  std::string line{base::TrimRight(text)};
  std::ranges::replace_if(
      line, [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
  return line;
}

}  // namespace

LogDestination::LogDestination(const std::string& text) {
  if (text.starts_with(kUdpPrefix)) {
    if (OpenUdp(std::string_view(text).substr(kUdpPrefix.size()))) kind_ = Kind::Udp;
  } else if (text == kEventLogName) {
    eventSource_.Reset(RegisterEventSourceA(nullptr, kEventSource));
    if (eventSource_) kind_ = Kind::EventLog;
  } else if (!text.empty() && OpenFile(text)) {
    kind_ = Kind::File;
  }
}

LogDestination::~LogDestination() { TransClose(socket_); }

bool LogDestination::OpenUdp(std::string_view target) {
  const size_t colon = target.find(':');
  const std::string host{target.substr(0, colon)};
  int port = kDefaultPort;
  // With "loghost:1514<13>" the number reading stops at the bracket, giving port 1514, and then
  // reads priority 13. Without a '<' the search for '>' starts past the end and fails, so the
  // default priority stays; 200 is out of range and also gives the default.
  if (colon != std::string_view::npos) {
    port = LeadingNumber(target.substr(colon + 1));
    const size_t bracket = target.find('<', colon);
    if (target.find('>', bracket) != std::string_view::npos) priority_ = LeadingNumber(target.substr(bracket + 1));
    if (priority_ < 0 || priority_ > kHighestPriority) priority_ = kDefaultPriority;
  }
  const std::optional<HostEntry> entry = host.empty() ? std::nullopt : TransGetHostByName(host, Transport::Tcp);
  if (entry) logHost_ = SocketAddress::Internet(entry->addresses.front(), static_cast<uint16_t>(port));
  return entry.has_value();
}

bool LogDestination::OpenFile(const std::string& path) {
  // Set before the file is tried, so that InitMessageReporting can name the file when it cannot be
  // created.
  path_ = path;
  // The replaced span is one character longer than the token, to take in the backslash after it:
  // "%USERS_PATH%\x.log" becomes the folder, one backslash and "x.log".
  if (const size_t token = path_.find(kProgramFolderToken); token != std::string::npos)
    path_.replace(token, kProgramFolderToken.size() + 1, win::ProgramFolder() + '\\');
  const win::Handle file{CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
  return file != nullptr;
}

bool LogDestination::WriteLogLine(std::string_view text) {
  // The kinds None and EventLog write nothing here and give false.
  if (kind_ == Kind::File) return AppendToFile(OnOneLine(text));
  return kind_ == Kind::Udp && SendDatagram(OnOneLine(text));
}

bool LogDestination::WriteEvent(WORD type, const std::string& text) const {
  const char* insert = text.c_str();
  return ReportEventA(eventSource_, type, 0, 0, nullptr, 1, 0, &insert, nullptr);
}

// Opened for each line, so that the user can read, and other programs can add to, the file meanwhile.
bool LogDestination::AppendToFile(std::string_view text) const {
  // OPEN_EXISTING means that a file deleted since the start is not made again; the line is then
  // lost and the result is false.
  const win::Handle file{CreateFileA(path_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr)};
  // The line end is added after the cut, so that even a shortened line is ended.
  const std::string line = (TimeStampText() + ": " + std::string(text)).substr(0, kLongestLine) + "\r\n";
  return file && win::WriteAll(file, base::AsBytes(line));
}

bool LogDestination::SendDatagram(std::string_view text) {
  if (socket_ == kNoSocket) socket_ = TransSocket(SocketKind::Datagram, Transport::Tcp);
  const std::string datagram = base::Format("<%d>", priority_) + std::string(text);
  return TransSendTo(socket_, base::AsBytes(datagram), logHost_) == static_cast<int>(datagram.size());
}

}  // namespace xserver
