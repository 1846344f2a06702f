// A session's settings: typed values by number, clamped to their row's range, with the callbacks that run when a
// value changes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hostsession/companions/framework/setting_table.h"

namespace q7 {

class SettingStore {
 public:
  using Notify = std::function<void(uint32_t setting)>;

  SettingStore();

  std::optional<int32_t> Number(uint32_t id) const;
  std::optional<std::string> Text(uint32_t id) const;
  std::optional<std::vector<uint8_t>> Binary(uint32_t id) const;

  // The previous value; nullopt when the setting is no number. The value is clamped to the row's range.
  std::optional<int32_t> SetNumber(uint32_t id, int32_t value);
  // False when the setting is no text; a text longer than the row allows is cut.
  bool SetText(uint32_t id, std::string_view text);
  bool SetBinary(uint32_t id, std::span<const uint8_t> bytes);
  void Reset(uint32_t id);

  // Called after each change of a value, with the number of the setting.
  void SetNotify(Notify notify) { notify_ = std::move(notify); }

 private:
  struct Value {
    int32_t number = 0;
    std::string text;
    std::vector<uint8_t> bytes;
  };

  Value* Find(uint32_t id, SettingKind kind);
  const Value* Find(uint32_t id, SettingKind kind) const;
  void Changed(uint32_t id) const;

  std::map<uint32_t, Value> values_;
  Notify notify_;
};

}  // namespace q7
