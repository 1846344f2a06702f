// What happens to text on its way between the Windows clipboard and X selections.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace xserver {

// A byte map for text that comes from the clipboard.
class ClipboardTranslation {
 public:
  // `file` holds lines "change SOURCE to TARGET". Without any, the characters that only Windows has
  // become dots and quotes.
  explicit ClipboardTranslation(std::string_view file);

  bool IsDefault() const { return isDefault_; }
  void Apply(std::string& text) const;

 private:
  std::array<char, 256> table_{};
  bool isDefault_ = true;
};

std::string ToLineFeeds(std::string_view text);
std::string ToCarriageReturnLineFeeds(std::string_view text);

// Whether a byte lies in 0x80-0xFE.
bool HasHighBytes(std::string_view text);

struct FilteredCompoundText {
  std::string text;
  bool japanese = false;  // it designates a JIS set
};

// Removes the designations of the ISO 8859 sets and the direction sequences.
FilteredCompoundText FilterCompoundText(std::string_view text);

}  // namespace xserver
