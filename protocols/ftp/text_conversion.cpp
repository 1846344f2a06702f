#include "protocols/ftp/text_conversion.h"

#include <algorithm>
#include <utility>

namespace ftp {
namespace {

constexpr char kCtrlZ = '\x1A';
constexpr int kWidestTab = 20;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Gives every bare LF its CR.
class LineEnds final : public TextFilter {
 public:
  void Convert(std::string_view text, std::string& out) override {
    for (const char c : text) {
      if (c == '\n' && previous_ != '\r') out += '\r';
      out += previous_ = c;
    }
  }

 private:
  char previous_ = 0;
};

class EndAtCtrlZ final : public TextFilter {
 public:
  void Convert(std::string_view text, std::string& out) override {
    if (ended_) return;
    const auto end = text.find(kCtrlZ);
    ended_ = end != text.npos;
    out += text.substr(0, end);
  }

 private:
  bool ended_ = false;
};

class AddCtrlZ final : public TextFilter {
 public:
  void Convert(std::string_view text, std::string& out) override {
    if (!text.empty()) present_ = text.back() == kCtrlZ;
    out += text;
  }
  void Finish(std::string& out) override {
    if (!present_) out += kCtrlZ;
  }

 private:
  bool present_ = false;
};

// Knows how far the text stands from the last tab stop.
class TabFilter : public TextFilter {
 public:
  explicit TabFilter(int width) : width_(static_cast<std::size_t>(std::clamp(width, 1, kWidestTab))) {}

 protected:
  void Advance(char c) { column_ = c == '\t' || IsLineEnd(c) ? 0 : (column_ + 1) % width_; }

  std::size_t width_;
  std::size_t column_ = 0;
};

class ExpandTabs final : public TabFilter {
 public:
  using TabFilter::TabFilter;

  void Convert(std::string_view text, std::string& out) override {
    for (const char c : text) {
      if (c == '\t') {
        out.append(width_ - column_, ' ');
      } else {
        out += c;
      }
      Advance(c);
    }
  }
};

// Two or more spaces that reach a tab stop become a tab.
class CompressSpaces final : public TabFilter {
 public:
  using TabFilter::TabFilter;

  void Convert(std::string_view text, std::string& out) override {
    for (const char c : text) {
      Advance(c);
      if (c != ' ') {
        Finish(out);
        out += c;
      } else if (++spaces_; column_ == 0) {
        out += std::exchange(spaces_, 0) > 1 ? '\t' : ' ';
      }
    }
  }
  void Finish(std::string& out) override { out.append(std::exchange(spaces_, 0), ' '); }

 private:
  std::size_t spaces_ = 0;
};

class DropTrailingSpaces final : public TextFilter {
 public:
  void Convert(std::string_view text, std::string& out) override {
    for (const char c : text) {
      if (c == ' ') {
        ++spaces_;
        continue;
      }
      if (!IsLineEnd(c)) out.append(spaces_, ' ');
      spaces_ = 0;
      out += c;
    }
  }

 private:
  std::size_t spaces_ = 0;
};

}  // namespace

TextConverter::TextConverter(Direction direction, const TextOptions& options,
                             std::unique_ptr<TextFilter> characterSet) {
  const bool sending = direction == Direction::ToServer;
  // Columns are counted in the character set of this computer, in which a byte is a column.
  if (!sending && characterSet) filters_.push_back(std::exchange(characterSet, nullptr));
  if (sending && options.readCtrlZ) filters_.push_back(std::make_unique<EndAtCtrlZ>());
  filters_.push_back(std::make_unique<LineEnds>());
  if (sending && options.tabsToSpaces) filters_.push_back(std::make_unique<ExpandTabs>(options.spacesPerTab));
  if (!sending && options.deleteTrailingSpaces) filters_.push_back(std::make_unique<DropTrailingSpaces>());
  if (!sending && options.spacesToTabs) filters_.push_back(std::make_unique<CompressSpaces>(options.spacesPerTab));
  if (!sending && options.writeCtrlZ) filters_.push_back(std::make_unique<AddCtrlZ>());
  if (characterSet) filters_.push_back(std::move(characterSet));
}

std::string_view TextConverter::Convert(std::string_view text, bool last) {
  for (std::size_t i = 0; i < filters_.size(); ++i) {
    std::string& out = buffers_[i % buffers_.size()];
    out.clear();
    filters_[i]->Convert(text, out);
    if (last) filters_[i]->Finish(out);
    text = out;
  }
  return text;
}

Result<std::size_t> ConvertingSource::Read(std::span<char> buffer) {
  while (converted_.empty() && !ended_) {
    const auto count = file_.Read(buffer);
    if (!count) return count;
    ended_ = *count == 0;
    converted_ = converter_.Convert({buffer.data(), *count}, ended_);
  }
  const std::size_t count = converted_.copy(buffer.data(), buffer.size());
  converted_.remove_prefix(count);
  return count;
}

std::string Filtered(std::unique_ptr<TextFilter> filter, std::string_view text) {
  if (!filter) return std::string{text};
  std::string out;
  filter->Convert(text, out);
  filter->Finish(out);
  return out;
}

}  // namespace ftp
