#include "xserver/companions/ztctrl/history_list.h"

#include <algorithm>

#include "base/text.h"
#include "base/win/registry.h"
#include "xserver/companions/ztctrl/settings_store.h"
#include "xserver/core/settings/setting_table.h"

namespace ztctrl {
namespace {

// Entry n is the value named n + 1.
std::string ValueName(size_t index) { return std::to_string(index + 1); }

std::string ListKey(const std::string& name) { return std::string(kProductKey) + "\\History\\" + name; }

bool SameText(const std::string& one, const std::string& other) { return base::ToLower(one) == base::ToLower(other); }

}  // namespace

HistoryList::HistoryList(std::string name, size_t capacity) : name_(std::move(name)), capacity_(capacity) {
  const win::RegistryKey key = win::RegistryKey::Open(HKEY_CURRENT_USER, ListKey(name_));
  if (!key) return;
  for (size_t index = 0; index < capacity_; ++index) {
    const std::optional<std::string> text = key.ReadText(ValueName(index));
    if (!text || text->empty()) break;
    entries_.push_back(*text);
  }
}

std::optional<std::string> HistoryList::Entry(size_t index) const {
  if (index >= entries_.size()) return std::nullopt;
  return entries_[index];
}

void HistoryList::Add(const std::string& text) {
  if (text.empty() || text.size() > xserver::kMaxSettingLength) return;
  std::erase_if(entries_, [&](const std::string& entry) { return SameText(entry, text); });
  entries_.insert(entries_.begin(), text);
  if (entries_.size() > capacity_) entries_.resize(capacity_);
  Store();
}

void HistoryList::Remove(const std::string& text) {
  if (std::erase_if(entries_, [&](const std::string& entry) { return SameText(entry, text); }) != 0) Store();
}

void HistoryList::Store() const {
  const win::RegistryKey key = win::RegistryKey::Create(HKEY_CURRENT_USER, ListKey(name_));
  if (!key) return;
  for (const std::string& name : key.ValueNames()) key.DeleteValue(name);
  for (size_t index = 0; index < entries_.size(); ++index) key.WriteText(ValueName(index), entries_[index]);
}

}  // namespace ztctrl
