// The output filter: a detail level for each kind of message, an on/off flag for each code, and ranges of client and
// message numbers. It is kept in a small binary file of little-endian int32 values.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "base/bytes.h"

namespace xserver::trace {

enum class TraceFilterKind : int { Requests = 0, Events = 1, Replies = 2, Errors = 3, Ranges = 4 };
enum class ConnectionRecord : int { Open = 0, SetupReply = 2 };

// The six range values.
enum class FilterRange : int { ClientsOn, LowestClient, HighestClient, MessagesOn, LowestMessage, HighestMessage };
inline constexpr int kRangeValues = 6;
// A range switch holds 3 when its check box is ticked and 0 when not; on reading, any value but 0 is on.
inline constexpr int32_t kRangeOn = 3;

inline constexpr size_t kFilterFileSize = 1268;
inline constexpr size_t kFilterFileWithRanges = 1296;

class TraceFilter {
 public:
  TraceFilter() { Reset(); }

  int RecordLevel(int client, long messageNumber, TraceFilterKind kind, uint32_t code) const;
  int ConnectionLevel(int client, long messageNumber, ConnectionRecord which) const;

  void Reset();
  // Loads what the bytes hold; entries that they are too short for keep their values.
  void Load(base::ByteSpan file);
  base::ByteVector Save();

  bool Flag(TraceFilterKind kind, int code) const;
  void SetFlag(TraceFilterKind kind, int code, bool on);
  void SetAll(TraceFilterKind kind, bool on);
  int Level(TraceFilterKind kind) const;
  void SetLevel(TraceFilterKind kind, int level);
  int32_t Range(FilterRange index) const { return ranges_[static_cast<size_t>(index)]; }
  void SetRange(FilterRange index, int32_t value);
  bool Changed() const { return changed_; }
  void MarkChanged(bool changed) { changed_ = changed; }
  bool RangesActive() const { return rangesActive_; }

  // The lists of the filter dialog.
  static int ItemCount(TraceFilterKind kind);
  static int ItemCode(TraceFilterKind kind, int position);
  static std::string ItemName(TraceFilterKind kind, int code);

 private:
  bool OutsideRanges(int client, long messageNumber) const;
  std::array<uint8_t, 256>* FlagsOf(TraceFilterKind kind);
  const std::array<uint8_t, 256>* FlagsOf(TraceFilterKind kind) const;

  std::array<uint8_t, 4> levels_{};
  std::array<uint8_t, 256> requests_{};
  std::array<uint8_t, 256> events_{};  // 128 are used
  std::array<uint8_t, 256> replies_{};
  std::array<uint8_t, 256> errors_{};
  std::array<int32_t, kRangeValues> ranges_{};
  bool rangesActive_ = false;
  bool changed_ = false;
};

}  // namespace xserver::trace
