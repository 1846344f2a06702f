// What a replay sends: for each client of a trace file its connection request and, in the order of the file, its
// requests. Resource ids of the client's recorded range move to the range that the server gives the new connection.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xserver/trace/report/trace_records.h"

namespace xserver::replay {

struct ReplayClient {
  uint8_t connection = 0;
  uint32_t idBase = 0;  // of the recorded connection, 0 until its set-up reply was read
  uint32_t idMask = 0;
};

struct ReplayStep {
  size_t client;  // index into the clients
  bool opens;     // the client's connection opens here; otherwise a request follows
  std::vector<uint8_t> request;
};

struct ReplayScript {
  std::vector<ReplayClient> clients;
  std::vector<ReplayStep> steps;
};

// Reads as far as the file is readable.
ReplayScript ReadReplayScript(trace::TraceInput& input);

// The connection request of a client of the server's byte order, without authorization.
std::vector<uint8_t> ConnectionRequest();

// The value of the option -NAME of the command line: the text between the quotes that follow it, or the text up to
// the next blank. An option begins the line or follows a blank, outside quotes. Empty when it is not there.
std::string CommandLineOption(std::string_view line, char name);

}  // namespace xserver::replay
