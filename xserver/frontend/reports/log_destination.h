// Where the log goes: nowhere, to a file, to a log host or to the event log.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "base/win/handles.h"
#include "xserver/core/transport/transport.h"

namespace xserver {

class LogDestination {
 public:
  enum class Kind { None, File, Udp, EventLog };

  LogDestination() = default;
  // `text` is empty, "udp/HOST[:PORT[<PRIORITY>]]", "NTEventLogging" or a file, which is emptied.
  // The kind is None when it cannot be opened.
  explicit LogDestination(const std::string& text);
  LogDestination(const LogDestination&) = delete;
  LogDestination& operator=(const LogDestination&) = delete;
  ~LogDestination();

  Kind Type() const { return kind_; }
  // Set for a file, also when it could not be created.
  const std::string& Path() const { return path_; }

  // To the file or the log host.
  bool WriteLogLine(std::string_view text);
  // `type` is an EVENTLOG_ type.
  bool WriteEvent(WORD type, const std::string& text) const;

 private:
  static constexpr int kDefaultPriority = 133;

  bool OpenUdp(std::string_view target);
  bool OpenFile(const std::string& path);
  bool AppendToFile(std::string_view text) const;
  bool SendDatagram(std::string_view text);

  Kind kind_ = Kind::None;
  std::string path_;
  SocketAddress logHost_;
  int priority_ = kDefaultPriority;
  int socket_ = kNoSocket;
  win::Owner<HANDLE, DeregisterEventSource> eventSource_;
};

}  // namespace xserver
