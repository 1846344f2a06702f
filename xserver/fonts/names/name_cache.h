// Remembers which open font a requested name led to, so that asking again needs no walk of the font path.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace xserver {

struct FontRec;

// Holds no references: a font must be removed when it closes.
class FontNameCache {
 public:
  FontRec* Find(std::string_view name) const {
    const auto found = fonts_.find(name);
    return found == fonts_.end() ? nullptr : found->second;
  }

  void Add(std::string_view name, FontRec* font) {
    // Clients can invent any number of patterns for one font.
    if (fonts_.size() >= kMaxNames) fonts_.erase(fonts_.begin());
    fonts_.insert_or_assign(std::string(name), font);
  }

  void Remove(const FontRec* font) {
    std::erase_if(fonts_, [font](const auto& named) { return named.second == font; });
  }

  void Clear() { fonts_.clear(); }

 private:
  static constexpr size_t kMaxNames = 1024;

  std::map<std::string, FontRec*, std::less<>> fonts_;
};

}  // namespace xserver
