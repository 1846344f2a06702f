#include "terminal/shell/model/command_line.h"

#include <algorithm>

#include "base/path.h"
#include "base/text.h"

namespace terminal {
namespace {

enum class Option {
  Settings,
  BasicFile,
  BasicText,
  YclFile,
  YclText,
  NoSplash,
  NoConnect,
  User,
  Automation,
  Open,
  Web
};

struct OptionName {
  std::string_view name;
  Option option;
};

constexpr OptionName kOptions[] = {
    {"S", Option::Settings},   {"NBS", Option::BasicFile},         {"NB", Option::BasicText},
    {"YCLS", Option::YclFile}, {"YCL", Option::YclText},           {"N", Option::NoSplash},
    {"U", Option::User},       {"NOCONNECT", Option::NoConnect},   {"O", Option::Open},
    {"W", Option::Web},        {"AUTOMATION", Option::Automation}, {"EMBEDDING", Option::Automation},
};

constexpr std::string_view kTelnetScheme = "telnet:";
constexpr int kLargestPort = 65535;

struct Word {
  std::string text;      // without its quotation marks
  std::string_view raw;  // as it was typed
  bool LooksLikeOption() const { return raw.starts_with('/') || raw.starts_with('-'); }
};

std::vector<Word> SplitLine(std::string_view line) {
  std::vector<Word> words;
  for (line = base::TrimLeft(line); !line.empty(); line = base::TrimLeft(line)) {
    Word word;
    bool quoted = false;
    size_t end = 0;
    for (; end < line.size() && (quoted || base::kWhiteSpace.find(line[end]) == line.npos); ++end) {
      // A quotation mark of a script's own is written \" or, inside quotation marks, doubled.
      const bool beforeQuote = line.substr(end + 1).starts_with('"');
      const bool endsLine = end + 2 == line.size();
      if (beforeQuote && ((line[end] == '\\' && !(quoted && endsLine)) || (line[end] == '"' && quoted))) {
        word.text += line[++end];
      } else if (line[end] == '"') {
        quoted = !quoted;
      } else {
        word.text += line[end];
      }
    }
    word.raw = line.substr(0, end);
    line.remove_prefix(end);
    words.push_back(std::move(word));
  }
  return words;
}

std::optional<Option> OptionOf(const Word& word) {
  if (!word.LooksLikeOption()) return std::nullopt;
  for (const OptionName& known : kOptions) {
    if (base::EqualsIgnoringCase(word.raw.substr(1), known.name)) return known.option;
  }
  return std::nullopt;
}

std::optional<TelnetAddress> ParseAddress(std::string_view text) {
  if (base::StartsWithIgnoringCase(text, kTelnetScheme)) text.remove_prefix(kTelnetScheme.size());
  text = base::Trim(text, "/");
  text.remove_prefix(text.rfind('@') + 1);
  const size_t colon = text.find(':');
  TelnetAddress address{std::string(text.substr(0, colon)), std::nullopt};
  const auto inHostName = [](char c) {
    return base::IsLetter(c) || base::IsDigit(c) || c == '.' || c == '-' || c == '_';
  };
  if (address.host.empty() || !std::ranges::all_of(address.host, inHostName)) return std::nullopt;
  if (colon == text.npos) return address;
  address.port = base::ParseNumber(text.substr(colon + 1));
  if (!address.port || *address.port < 1 || *address.port > kLargestPort) return std::nullopt;
  return address;
}

class Parser {
 public:
  explicit Parser(std::string_view line) : words_(SplitLine(line)) {}

  CommandLine Parse() {
    while (next_ < words_.size()) {
      const Word& word = words_[next_++];
      if (const auto option = OptionOf(word)) {
        TakeOption(*option, word);
      } else {
        TakeBareWord(word);
      }
    }
    return std::move(result_);
  }

 private:
  void Reject(const Word& word) {
    if (result_.rejected.empty()) result_.rejected = word.raw;
  }

  // An address ends the arguments too: it stands last, after a script and its arguments.
  bool MoreArguments() const {
    return next_ < words_.size() && !OptionOf(words_[next_]) &&
           !base::StartsWithIgnoringCase(words_[next_].text, kTelnetScheme);
  }

  std::string Argument(const Word& option) {
    if (MoreArguments()) return words_[next_++].text;
    Reject(option);
    return {};
  }

  // The words up to the next option, as they were typed.
  std::string Rest() {
    std::string rest;
    while (MoreArguments()) rest.append(rest.empty() ? "" : " ").append(words_[next_++].raw);
    return rest;
  }

  void TakeScriptFile(ScriptLanguage language, std::string name) {
    if (!name.empty()) result_.scripts.push_back({language, true, std::move(name), Rest()});
  }

  void TakeScriptText(ScriptLanguage language, const Word& option) {
    if (!MoreArguments()) return Reject(option);
    const Word& first = words_[next_];
    const std::string rest = Rest();
    result_.scripts.push_back({language, false, rest == first.raw ? first.text : rest});
  }

  // An address comes from a web page, which must not be able to add options of its own after it.
  void TakeAddress(const Word& word) {
    result_.address = ParseAddress(word.text);
    if (!result_.address) Reject(word);
    next_ = words_.size();
  }

  void TakeOption(Option option, const Word& word) {
    switch (option) {
      case Option::Settings:
        result_.settingsFile = Argument(word);
        break;
      case Option::User:
        result_.userDirectory = Argument(word);
        break;
      case Option::BasicFile:
        return TakeScriptFile(ScriptLanguage::Basic, Argument(word));
      case Option::YclFile:
        return TakeScriptFile(ScriptLanguage::Ycl, Argument(word));
      case Option::BasicText:
        return TakeScriptText(ScriptLanguage::Basic, word);
      case Option::YclText:
        return TakeScriptText(ScriptLanguage::Ycl, word);
      case Option::Web:
        result_.web = true;
        return next_ < words_.size() ? TakeAddress(words_[next_]) : Reject(word);
      case Option::NoSplash:
        result_.noSplash = true;
        break;
      case Option::NoConnect:
        result_.noConnect = true;
        break;
      case Option::Open:
        result_.askForSettings = true;
        break;
      case Option::Automation:
        result_.automation = true;
        break;
    }
  }

  void TakeBareWord(const Word& word) {
    const std::string extension = base::ToLower(base::ExtensionOf(word.text));
    if (base::StartsWithIgnoringCase(word.text, kTelnetScheme)) return TakeAddress(word);
    // A word such as /home/me/host.ksw is a path and not an option.
    if (word.LooksLikeOption() && extension.empty()) return Reject(word);
    if (extension == ".ycl") return TakeScriptFile(ScriptLanguage::Ycl, word.text);
    if (extension == ".nbs") return TakeScriptFile(ScriptLanguage::Basic, word.text);
    if (!result_.settingsFile.empty()) return Reject(word);
    result_.settingsFile = word.text;
  }

  std::vector<Word> words_;
  size_t next_ = 0;
  CommandLine result_;
};

}  // namespace

CommandLine ParseCommandLine(std::string_view line) { return Parser(line).Parse(); }

}  // namespace terminal
