// How a request handler is written. It takes the request's wire record, in the server's byte order
// and of a checked length, and the list behind it when the record names a `Tail`:
//
//   Status ProcMapWindow(ClientRec& client, const MapWindowReq& request);
//   Status ProcPolyLine(ClientRec& client, const PolyLineReq& request, std::span<Point> points);
//
// Handle<ProcMapWindow>() is its row in a table of requests. The length check and the byte swapping
// are derived from the record. A record without a Tail must fill the request exactly.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "xserver/core/dispatch/client.h"
#include "xserver/core/protocol/headers.h"

namespace xserver {

struct RequestEntry {
  uint8_t opcode;    // the major opcode of a core request, the minor one of an extension's
  RequestProc run;   // checks the length and calls the handler
  RequestProc swap;  // turns the request into the server's byte order, in place
};

template <class Record>
concept HasTail = requires {
  typename Record::Tail;
};

template <class Record>
bool RequestFits(const ClientRec& client) {
  static_assert(WireRecord<Record> && sizeof(Record) % kUnitSize == 0);
  const size_t size = client.Request().size();
  return HasTail<Record> ? size >= sizeof(Record) : size == sizeof(Record);
}

// The current request, which must fit.
template <class Record>
Record& RequestAs(const ClientRec& client) {
  return *reinterpret_cast<Record*>(client.requestBuffer);
}

// The bytes behind the record, padding included.
template <class Record>
std::span<uint8_t> TailBytes(const ClientRec& client) {
  return client.Request().subspan(sizeof(Record));
}

// Whether the list behind the record has no part of an element left over.
template <class Record>
bool TailIsWhole(const ClientRec& client) {
  return TailBytes<Record>(client).size() % sizeof(typename Record::Tail) == 0;
}

// The first `length` bytes of a tail that must hold just them and their padding.
inline std::optional<std::string_view> ExactText(std::span<const uint8_t> tail, uint64_t length) {
  if (PadToUnit(length) != tail.size()) return std::nullopt;
  return TextOf(tail.first(static_cast<size_t>(length)));
}

template <class Record>
Status SwapRequest(ClientRec& client) {
  if (!RequestFits<Record>(client)) return BadLength;
  SwapFields(RequestAs<Record>(client));
  if constexpr (HasTail<Record>) SwapBytesAs<typename Record::Tail>(TailBytes<Record>(client));
  return Success;
}

namespace request_detail {

template <class Record, class... Tail>
Record RecordOf(Status (*)(ClientRec&, const Record&, Tail...));

template <auto Handler>
using HandledRecord = decltype(RecordOf(Handler));

template <auto Handler>
Status Run(ClientRec& client) {
  using Record = HandledRecord<Handler>;
  if (!RequestFits<Record>(client)) return BadLength;
  const Record& request = RequestAs<Record>(client);
  if constexpr (HasTail<Record>)
    return Handler(client, request, ListOf<typename Record::Tail>(TailBytes<Record>(client)));
  else
    return Handler(client, request);
}

}  // namespace request_detail

// The row of a handler whose record has a kOpcode. Pass `swap` where the layout depends on the
// request's own values.
template <auto Handler>
constexpr RequestEntry Handle(RequestProc swap = &SwapRequest<request_detail::HandledRecord<Handler>>) {
  using Record = request_detail::HandledRecord<Handler>;
  return {static_cast<uint8_t>(Record::kOpcode), &request_detail::Run<Handler>, swap};
}

// Makes other bytes, in the server's byte order, the client's current request for a scope.
class SyntheticRequest {
 public:
  SyntheticRequest(ClientRec& client, std::span<uint8_t> request)
      : client_(client), buffer_(client.requestBuffer), length_(client.requestLength) {
    client.requestBuffer = request.data();
    client.requestLength = static_cast<uint32_t>(request.size() / kUnitSize);
  }
  SyntheticRequest(const SyntheticRequest&) = delete;
  SyntheticRequest& operator=(const SyntheticRequest&) = delete;
  ~SyntheticRequest() {
    client_.requestBuffer = buffer_;
    client_.requestLength = length_;
  }

 private:
  ClientRec& client_;
  uint8_t* buffer_;
  uint32_t length_;
};

}  // namespace xserver
