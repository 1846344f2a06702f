#include "hostsession/companions/framework/setting_store.h"

#include <algorithm>

#include "hostsession/companions/framework/shell_settings.h"

namespace q7 {

SettingStore::SettingStore() {
  for (const SettingRow& row : SettingRows()) Reset(uint32_t(row.id));
  for (const SettingRow& row : ShellSettingRows()) Reset(uint32_t(row.id));
}

void SettingStore::Reset(uint32_t id) {
  const SettingRow* row = FindSetting(id);
  if (!row) return;
  Value& value = values_[id];
  value.number = row->defaultNumber;
  value.text = std::string{row->defaultText};
  value.bytes.clear();
}

SettingStore::Value* SettingStore::Find(uint32_t id, SettingKind kind) {
  const SettingRow* row = FindSetting(id);
  if (!row || row->kind != kind) return nullptr;
  return &values_[id];
}

const SettingStore::Value* SettingStore::Find(uint32_t id, SettingKind kind) const {
  const SettingRow* row = FindSetting(id);
  if (!row || row->kind != kind) return nullptr;
  const auto found = values_.find(id);
  return found == values_.end() ? nullptr : &found->second;
}

void SettingStore::Changed(uint32_t id) const {
  if (notify_) notify_(id);
}

std::optional<int32_t> SettingStore::Number(uint32_t id) const {
  const Value* value = Find(id, SettingKind::Number);
  if (!value) return std::nullopt;
  return value->number;
}

std::optional<std::string> SettingStore::Text(uint32_t id) const {
  const Value* value = Find(id, SettingKind::Text);
  if (!value) return std::nullopt;
  return value->text;
}

std::optional<std::vector<uint8_t>> SettingStore::Binary(uint32_t id) const {
  const Value* value = Find(id, SettingKind::Binary);
  if (!value) return std::nullopt;
  return value->bytes;
}

std::optional<int32_t> SettingStore::SetNumber(uint32_t id, int32_t number) {
  Value* value = Find(id, SettingKind::Number);
  if (!value) return std::nullopt;
  const SettingRow& row = *FindSetting(id);
  if (row.flags & kRanged) number = std::clamp(number, row.minimum, row.maximum);
  const int32_t previous = value->number;
  value->number = number;
  if (previous != number) Changed(id);
  return previous;
}

bool SettingStore::SetText(uint32_t id, std::string_view text) {
  Value* value = Find(id, SettingKind::Text);
  if (!value) return false;
  const SettingRow& row = *FindSetting(id);
  text = text.substr(0, std::min<size_t>(text.size(), size_t(std::max(row.maximum, 0))));
  if (value->text == text) return true;
  value->text = std::string{text};
  Changed(id);
  return true;
}

bool SettingStore::SetBinary(uint32_t id, std::span<const uint8_t> bytes) {
  Value* value = Find(id, SettingKind::Binary);
  if (!value) return false;
  const SettingRow& row = *FindSetting(id);
  bytes = bytes.first(std::min<size_t>(bytes.size(), size_t(std::max(row.maximum, 0))));
  if (std::ranges::equal(value->bytes, bytes)) return true;
  value->bytes.assign(bytes.begin(), bytes.end());
  Changed(id);
  return true;
}

}  // namespace q7
