// The transport table: for each transport type, the socket library chosen for it, as six operations. A type whose
// library is not chosen yet has TransUndefined in every slot.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "xserver/core/report/message.h"
#include "xserver/core/transport/transport.h"

namespace xserver {

enum class LibraryKind : uint8_t { None = 0, Pathworks = 1, WindowsSockets = 2 };

// In the order of the table's slots.
struct TransportOperations {
  int (*initialise)(Transport);  // 0 when the transport is up
  int (*close)(Transport);
  int (*socket)(SocketKind, Transport);  // a socket index, or kNoSocket
  std::optional<HostEntry> (*hostByName)(const std::string& name, Transport);
  std::optional<std::string> (*hostName)(Transport);
  std::optional<HostEntry> (*hostByAddress)(uint32_t address, Transport);
};

// Fatal: an operation of a transport whose library was never chosen. Gives 0 should the report return.
int TransUndefined();

// Stands in for any operation; the value is that of TransUndefined.
template <class Result, class... Parameters>
Result UndefinedOperation(Parameters...) {
  TransUndefined();
  return Result{};
}

inline constexpr TransportOperations kUndefinedOperations = {
    UndefinedOperation<int, Transport>,
    UndefinedOperation<int, Transport>,
    UndefinedOperation<int, SocketKind, Transport>,
    UndefinedOperation<std::optional<HostEntry>, const std::string&, Transport>,
    UndefinedOperation<std::optional<std::string>, Transport>,
    UndefinedOperation<std::optional<HostEntry>, uint32_t, Transport>,
};

// What TransportAvailable remembers of a type: unknown, available, or the message that says why it is not.
inline constexpr int kAvailabilityUnknown = -1;
inline constexpr int kAvailable = 0;

struct TransportRow {
  TransportOperations operations = kUndefinedOperations;
  const char* displayName = "";
  LibraryKind kind = LibraryKind::None;
  Message name = Message::NoSocketLibrary;
  bool open = false;  // its initialise operation succeeded, and its close has not run since
  int availability = kAvailabilityUnknown;
};

struct TransportTable {
  std::array<TransportRow, kTransportTypes> rows;
  bool initialised = false;  // by the first InitTransports, until the last transport closes

  TransportRow& Row(Transport transport) { return rows[static_cast<int>(transport)]; }
};

inline TransportTable transportTable;

// The socket and host operations of the library that SetTransportLibrary brought the transport up on, for a library
// that needs nothing more of them.
int LibrarySocket(SocketKind kind, Transport transport);
std::optional<HostEntry> LibraryHostByName(const std::string& name, Transport transport);
std::optional<std::string> LibraryHostName(Transport transport);
std::optional<HostEntry> LibraryHostByAddress(uint32_t address, Transport transport);
// The host-by-address slot of a library that has no such lookup: no entry.
std::optional<HostEntry> TransReturnZero(uint32_t address, Transport transport);

}  // namespace xserver
