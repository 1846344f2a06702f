/*
 * Decides how much detail a record gets in the report, and turns those choices into bytes and
 * back. RecordLevel and ConnectionLevel test the client and message ranges first, then the flag of
 * the code, and give the level of the kind, or 0 for a record that is held back. Load and Save
 * must go through the arrays in the same order, because the values in the file carry no tags. The
 * static item functions give the dialog its lists, sorted once and then shared.
 */
#include "xserver/trace/report/trace_filter.h"

#include <algorithm>
#include <vector>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "base/text.h"
#include "xserver/trace/report/trace_format.h"
#include "xserver/trace/report/value_names.h"

namespace xserver::trace {
namespace {

constexpr int kDefaultLevel = 3;
// The stored counts take in code 0, so 129 request flags are the codes 0 to 128. With 4 levels and
// 2 closing flags the file has 4 + 129 + 35 + 129 + 18 + 2 = 317 values, or 1268 bytes. Flags past
// these counts are not saved.
constexpr int kStoredRequests = 129;
constexpr int kStoredEvents = 35;
constexpr int kStoredReplies = 129;
constexpr int kStoredErrors = 18;
constexpr int kEventFlags = 128;

// The core requests that the X protocol answers with a reply, and 126, which stands for the
// connection setup.
constexpr uint8_t kReplyOpcodes[] = {3,  14, 15, 16,  17,  20,  21,  23,  26,  31,  38,  39,  40, 43,
                                     44, 47, 48, 49,  50,  52,  73,  83,  84,  85,  86,  87,  91, 92,
                                     97, 98, 99, 101, 103, 106, 108, 110, 116, 117, 118, 119, 126};

// Sorts codes alphabetically by the names that a table gives them, whatever the case of their letters: KeymapNotify
// comes before KeyPress, MappingNotify before MapRequest.
std::vector<int> SortedByName(std::vector<int> codes, NameTable table) {
  std::ranges::sort(codes, [table](int a, int b) {
    const std::string first = TableValueName(table, static_cast<uint32_t>(a));
    const std::string second = TableValueName(table, static_cast<uint32_t>(b));
    const int order = base::CompareIgnoringCase(first, second);
    // Codes with equal names are put in number order. The sort is not stable, so without this
    // their places in the list would not be fixed.
    return order != 0 ? order < 0 : a < b;
  });
  return codes;
}

// Each list is built on the first call and kept, so the references stay valid and a position means
// the same item each time. Errors stay in code order, the others are sorted by name.
const std::vector<int>& ListOrder(TraceFilterKind kind) {
  static const std::vector<int> requests = [] {
    std::vector<int> codes;
    for (int code = 1; code <= 119; ++code) codes.push_back(code);
    codes.push_back(kConnectionSetupCode);
    codes.push_back(127);
    return SortedByName(codes, NameTable::Request);
  }();
  static const std::vector<int> events = [] {
    std::vector<int> codes;
    // Events start at 2 because the X protocol uses 0 and 1 in the first byte for errors and
    // replies.
    for (int code = 2; code <= 34; ++code) codes.push_back(code);
    return SortedByName(codes, NameTable::Event);
  }();
  static const std::vector<int> replies =
      SortedByName(std::vector<int>(std::begin(kReplyOpcodes), std::end(kReplyOpcodes)), NameTable::Request);
  static const std::vector<int> errors = [] {
    std::vector<int> codes;
    for (int code = 1; code <= 17; ++code) codes.push_back(code);
    return codes;
  }();
  static const std::vector<int> nothing;
  switch (kind) {
    case TraceFilterKind::Requests:
      return requests;
    case TraceFilterKind::Events:
      return events;
    case TraceFilterKind::Replies:
      return replies;
    case TraceFilterKind::Errors:
      return errors;
    default:
      return nothing;
  }
}

}  // namespace

// The starting state lets everything through at level 3, with no ranges.
void TraceFilter::Reset() {
  levels_.fill(kDefaultLevel);
  requests_.fill(1);
  events_.fill(1);
  replies_.fill(1);
  errors_.fill(1);
  ranges_.fill(0);
  rangesActive_ = false;
  changed_ = false;
}

// Ranges have no flags for codes, so that kind gives null and callers must test for it.
std::array<uint8_t, 256>* TraceFilter::FlagsOf(TraceFilterKind kind) {
  switch (kind) {
    case TraceFilterKind::Requests:
      return &requests_;
    case TraceFilterKind::Events:
      return &events_;
    case TraceFilterKind::Replies:
      return &replies_;
    case TraceFilterKind::Errors:
      return &errors_;
    default:
      return nullptr;
  }
}

const std::array<uint8_t, 256>* TraceFilter::FlagsOf(TraceFilterKind kind) const {
  // The cast lets both forms share one switch. The pointer is returned as const, so the filter is
  // not written through it.
  return const_cast<TraceFilter*>(this)->FlagsOf(kind);
}

// The client and the message test work separately, and failing one is enough. Limits are
// inclusive: clients 2 to 4 let 2 and 4 pass and stop 5.
bool TraceFilter::OutsideRanges(int client, long messageNumber) const {
  if (!rangesActive_) return false;
  if (Range(FilterRange::ClientsOn) != 0 &&
      (client < Range(FilterRange::LowestClient) || client > Range(FilterRange::HighestClient)))
    return true;
  return Range(FilterRange::MessagesOn) != 0 &&
         (messageNumber < Range(FilterRange::LowestMessage) || messageNumber > Range(FilterRange::HighestMessage));
}

int TraceFilter::RecordLevel(int client, long messageNumber, TraceFilterKind kind, uint32_t code) const {
  if (OutsideRanges(client, messageNumber)) return 0;
  const auto* flags = FlagsOf(kind);
  if (!flags) return 0;
  // The top bit of an event code marks one sent with SendEvent, so 0x8C is looked up as 0x0C and
  // follows the same flag. The other mask keeps the index within 256 entries.
  const uint32_t index = kind == TraceFilterKind::Events ? code & kEventCodeBits : code & 0xFF;
  return (*flags)[index] ? levels_[static_cast<size_t>(kind)] : 0;
}

// Connection records have no request opcode, so both use the flag of code 126: opening follows the
// request level, the setup reply the reply level.
int TraceFilter::ConnectionLevel(int client, long messageNumber, ConnectionRecord which) const {
  if (OutsideRanges(client, messageNumber)) return 0;
  if (which == ConnectionRecord::Open)
    return requests_[kConnectionSetupCode] ? levels_[static_cast<size_t>(TraceFilterKind::Requests)] : 0;
  if (which == ConnectionRecord::SetupReply)
    return replies_[kConnectionSetupCode] ? levels_[static_cast<size_t>(TraceFilterKind::Replies)] : 0;
  return 0;
}

void TraceFilter::Load(base::ByteSpan file) {
  base::ByteReader in{file};
  const auto take = [&in](uint8_t& entry) {
    const uint32_t value = in.U32();
    // The reader is tested after the read, so an entry past the end of the file keeps its value.
    if (in) entry = static_cast<uint8_t>(value);
  };
  for (uint8_t& level : levels_) take(level);
  for (int code = 0; code < kStoredRequests; ++code) take(requests_[code]);
  for (int code = 0; code < kStoredEvents; ++code) take(events_[code]);
  for (int code = 0; code < kStoredReplies; ++code) take(replies_[code]);
  for (int code = 0; code < kStoredErrors; ++code) take(errors_[code]);
  // Code 126 also lies within the 129 entries read above. This later value is the one that holds.
  take(requests_[kConnectionSetupCode]);
  take(replies_[kConnectionSetupCode]);
  // A file cut within the flags leaves the ranges as they were. One that ends right after the
  // flags has no ranges, and they are turned off below.
  if (!in) return;
  const uint32_t count = in.U32();
  if (!in) {
    rangesActive_ = false;
    return;
  }
  // The filter holds six values; a larger count reads six of them.
  for (uint32_t i = 0; i < count && i < kRangeValues; ++i) {
    const int32_t value = in.I32();
    if (in) ranges_[i] = value;
  }
  rangesActive_ = true;
}

// The changed mark is cleared when the bytes are made, not when they are written out.
base::ByteVector TraceFilter::Save() {
  changed_ = false;
  base::ByteWriter out;
  for (const uint8_t level : levels_) out.U32(level);
  for (int code = 0; code < kStoredRequests; ++code) out.U32(requests_[code]);
  for (int code = 0; code < kStoredEvents; ++code) out.U32(events_[code]);
  for (int code = 0; code < kStoredReplies; ++code) out.U32(replies_[code]);
  for (int code = 0; code < kStoredErrors; ++code) out.U32(errors_[code]);
  out.U32(requests_[kConnectionSetupCode]).U32(replies_[kConnectionSetupCode]);
  // Ranges that were never used are left out, which keeps the file at 1268 bytes. With them come a
  // count and six values, 28 bytes more, for 1296.
  if (rangesActive_ || Range(FilterRange::ClientsOn) != 0 || Range(FilterRange::MessagesOn) != 0) {
    out.U32(kRangeValues);
    for (const int32_t value : ranges_) out.I32(value);
  }
  return out.Take();
}

bool TraceFilter::Flag(TraceFilterKind kind, int code) const {
  const auto* flags = FlagsOf(kind);
  return flags && code >= 0 && code < 256 && (*flags)[code] != 0;
}

void TraceFilter::SetFlag(TraceFilterKind kind, int code, bool on) {
  auto* flags = FlagsOf(kind);
  if (!flags || code < 0 || code >= 256) return;
  (*flags)[code] = on ? 1 : 0;
  changed_ = true;
}

void TraceFilter::SetAll(TraceFilterKind kind, bool on) {
  if (kind == TraceFilterKind::Ranges) {
    ranges_.fill(on ? 1 : 0);
  } else if (auto* flags = FlagsOf(kind)) {
    // Event codes are masked to 7 bits before the lookup, so the upper 128 entries are never
    // reached by RecordLevel.
    const size_t count = kind == TraceFilterKind::Events ? kEventFlags : flags->size();
    std::fill_n(flags->begin(), count, on ? 1 : 0);
  }
  changed_ = true;
}

int TraceFilter::Level(TraceFilterKind kind) const {
  const auto index = static_cast<size_t>(kind);
  return index < levels_.size() ? levels_[index] : 0;
}

void TraceFilter::SetLevel(TraceFilterKind kind, int level) {
  const auto index = static_cast<size_t>(kind);
  // An equal level returns before the changed mark is set, so choosing the same value again does
  // not count as an edit.
  if (index >= levels_.size() || levels_[index] == level) return;
  levels_[index] = static_cast<uint8_t>(level);
  changed_ = true;
}

void TraceFilter::SetRange(FilterRange index, int32_t value) {
  int32_t& range = ranges_[static_cast<size_t>(index)];
  if (range == value) return;
  range = value;
  changed_ = true;
  // Makes the ranges count, but a limit has no effect until its switch, ClientsOn or MessagesOn,
  // is also not 0.
  rangesActive_ = true;
}

int TraceFilter::ItemCount(TraceFilterKind kind) { return static_cast<int>(ListOrder(kind).size()); }

int TraceFilter::ItemCode(TraceFilterKind kind, int position) {
  const std::vector<int>& codes = ListOrder(kind);
  // A position outside the list gives 0, a code that none of the lists contains.
  return position >= 0 && position < static_cast<int>(codes.size()) ? codes[position] : 0;
}

std::string TraceFilter::ItemName(TraceFilterKind kind, int code) {
  switch (kind) {
    case TraceFilterKind::Requests:
    // A reply has no name of its own and is listed under the request that it answers.
    case TraceFilterKind::Replies:
      return TableValueName(NameTable::Request, static_cast<uint32_t>(code));
    case TraceFilterKind::Events:
      return TableValueName(NameTable::Event, static_cast<uint32_t>(code));
    case TraceFilterKind::Errors:
      return TableValueName(NameTable::Error, static_cast<uint32_t>(code));
    default:
      return {};
  }
}

}  // namespace xserver::trace
