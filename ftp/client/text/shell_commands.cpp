#include "ftp/client/text/shell_commands.h"

#include "base/text.h"

namespace ftp {
namespace {

// Reads the text from its start; each part read is passed over.
class CommandReader {
 public:
  explicit CommandReader(std::string_view text) : text_(text) {}

  bool AtEnd() {
    SkipBlanks();
    return at_ >= text_.size();
  }
  bool Take(char wanted) {
    SkipBlanks();
    if (at_ >= text_.size() || text_[at_] != wanted) return false;
    ++at_;
    return true;
  }
  std::string Name() {
    SkipBlanks();
    const size_t start = at_;
    while (at_ < text_.size() && (base::IsLetter(text_[at_]) || base::IsDigit(text_[at_]) || text_[at_] == '_')) ++at_;
    return std::string{text_.substr(start, at_ - start)};
  }
  std::optional<std::string> Argument() {
    SkipBlanks();
    if (at_ < text_.size() && text_[at_] == '"') return Quoted();
    const size_t start = at_;
    while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != ')') ++at_;
    return std::string{base::TrimRight(text_.substr(start, at_ - start))};
  }

 private:
  std::optional<std::string> Quoted() {
    std::string argument;
    for (++at_; at_ < text_.size(); ++at_) {
      if (text_[at_] != '"') {
        argument += text_[at_];
      } else if (at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
        argument += '"';
        ++at_;
      } else {
        ++at_;
        return argument;
      }
    }
    return std::nullopt;
  }
  void SkipBlanks() {
    while (at_ < text_.size() && base::kWhiteSpace.find(text_[at_]) != std::string_view::npos) ++at_;
  }

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

std::optional<std::vector<ShellCommand>> ParseShellCommands(std::string_view text) {
  CommandReader reader{text};
  std::vector<ShellCommand> commands;
  while (!reader.AtEnd()) {
    if (!reader.Take('[')) return std::nullopt;
    ShellCommand& command = commands.emplace_back();
    command.name = reader.Name();
    if (command.name.empty()) return std::nullopt;
    if (reader.Take('(') && !reader.Take(')')) {
      do {
        auto argument = reader.Argument();
        if (!argument) return std::nullopt;
        command.arguments.push_back(std::move(*argument));
      } while (reader.Take(','));
      if (!reader.Take(')')) return std::nullopt;
    }
    if (!reader.Take(']')) return std::nullopt;
  }
  if (commands.empty()) return std::nullopt;
  return commands;
}

}  // namespace ftp
