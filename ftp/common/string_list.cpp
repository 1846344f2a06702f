#include "ftp/common/string_list.h"

#include <algorithm>
#include <cstdlib>

#include "base/scope_guard.h"

namespace ftp {
namespace {

auto Hold(CRITICAL_SECTION& lock) {
  EnterCriticalSection(&lock);
  return base::ScopeExit{[&lock] { LeaveCriticalSection(&lock); }};
}

}  // namespace

CStringList::~CStringList() {
  Destroy();
  DeleteCriticalSection(&lock_);
}

const char* CStringList::TextAt(int index) const {
  return index >= 0 && index < count_ && entries_[index] ? entries_[index]->Text() : "";
}

bool CStringList::Grow(int slots) {
  if (slots <= 0) return false;
  const int capacity = entries_ ? capacity_ + slots : slots;
  void* grown = std::realloc(entries_, capacity * sizeof *entries_);
  if (!grown) return false;
  entries_ = static_cast<CFtpString**>(grown);
  capacity_ = capacity;
  return true;
}

bool CStringList::Add(CFtpString* entry) {
  const auto held = Hold(lock_);
  if ((!entries_ || count_ == capacity_) && !Grow(kGrowth)) return false;
  entries_[count_++] = entry;
  return true;
}

bool CStringList::AddText(const char* text) {
  const auto held = Hold(lock_);
  return Add(&owned_.emplace_back(text ? text : ""));
}

void CStringList::RemoveAll() {
  const auto held = Hold(lock_);
  count_ = 0;
  // Other modules read the slots themselves, so none keeps a pointer to an entry that is gone.
  if (entries_) std::fill_n(entries_, capacity_, nullptr);
  owned_.clear();
}

void CStringList::Destroy() {
  RemoveAll();
  std::free(std::exchange(entries_, nullptr));
}

char* CStringList::Join(size_t* size) const {
  std::string texts;
  for (int i = 0; i < count_; ++i) texts.append(TextAt(i)).push_back('\0');
  auto* block = static_cast<char*>(FtpAlloc(texts.size() + 1));
  if (block) texts.copy(block, texts.size());
  if (size) *size = texts.size() + 1;
  return block;
}

bool CStringList::SetFromMultiString(const char* block) {
  RemoveAll();
  for (; block && *block; block += strlen(block) + 1) AddText(block);
  return true;
}

}  // namespace ftp
