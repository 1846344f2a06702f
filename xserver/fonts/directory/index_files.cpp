/*
 * Turns the text of the two index files into fonts and aliases, and builds the text of either with
 * one entry added. A fonts.dir goes line by line straight into a FontDirectory; the first fault
 * ends the reading but leaves the fonts before it in place. An alias file is read token by token
 * into a list that the caller has to apply. The writers quote and escape names in such a way that
 * the tokenizer gets the same characters back.
 */
#include "xserver/fonts/directory/index_files.h"

#include <algorithm>

namespace xserver {
namespace {

constexpr size_t kMaxLineLength = 1023;
constexpr size_t kLongestStorableName = 1000;  // leaves room for the file name in a line of fonts.dir
constexpr char kEndOfText = '\x1A';            // Ctrl-Z
constexpr char kDelete = '\x7F';
constexpr std::string_view kWhiteSpace = " \t\v\f\r\n";
constexpr std::string_view kFileNamesKeyword = "FILE_NAMES_ALIASES";

// What follows the longest line is read as a line of its own.
std::string_view TakeLine(std::string_view& text) {
  const size_t feed = text.find('\n');
  std::string_view line = text.substr(0, feed);
  if (feed != text.npos && line.ends_with('\r')) line.remove_suffix(1);
  const bool whole = line.size() <= kMaxLineLength;
  // A line of 1500 characters comes back as 1023 and then 477, and its line feed goes with the
  // second piece. A last line without a feed uses up the text, so a loop that runs until the text
  // is empty comes to an end.
  text.remove_prefix(!whole ? kMaxLineLength : feed == text.npos ? text.size() : feed + 1);
  return line.substr(0, kMaxLineLength);
}

std::string_view SkipWhiteSpace(std::string_view text) {
  return text.substr(std::min(text.find_first_not_of(kWhiteSpace), text.size()));
}

class AliasTokenizer {
 public:
  enum class Token { Name, EndOfLine, EndOfFile };

  explicit AliasTokenizer(std::string_view text) : rest_(text) {}

  Token Next(std::string& name) {
    name.clear();
    while (!rest_.empty() && IsBlank(rest_.front())) Take();
    if (rest_.empty()) return Token::EndOfFile;
    if (rest_.front() == '\n') {
      Take();
      return Token::EndOfLine;
    }

    bool quoted = false;
    // A line feed ends a name even within open quotes, so a stray quote does not swallow the lines
    // that follow.
    while (!rest_.empty() && rest_.front() != '\n' && (quoted || !IsBlank(rest_.front()))) {
      const char c = Take();
      if (c == '"') {
        quoted = !quoted;
      } else if (c != '\\') {
        name += c;
      } else if (!rest_.empty()) {
        name += Take();
      } else if (name.empty()) {
        return Token::EndOfFile;
      }
    }
    return Token::Name;
  }

 private:
  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == kEndOfText; }

  char Take() {
    const char c = rest_.front();
    rest_.remove_prefix(1);
    return c;
  }

  std::string_view rest_;
};

bool StartsComment(std::string_view token) { return token.starts_with('!') || token.starts_with('#'); }

std::string QuoteAliasToken(std::string_view name) {
  std::string token;
  for (const char c : name) {
    if (c == '"' || c == '\\') token += '\\';
    token += c;
  }
  return name.find(' ') == name.npos ? token : '"' + token + '"';
}

std::string WithFinalLineFeed(std::string_view text) {
  return std::string(text) + (text.empty() || text.ends_with('\n') ? "" : "\n");
}

}  // namespace

std::optional<FontsDirFault> ParseFontsDir(std::string_view text, FontDirectory& directory,
                                           const XlfdContext& context) {
  using Kind = FontsDirFault::Kind;
  text = text.substr(0, text.find(kEndOfText));
  if (text.empty()) return FontsDirFault{Kind::NoFirstLine, 1, {}};
  // The count is only noted and does not bound the loop below; a negative one becomes 0 rather
  // than a huge size_t.
  directory.announcedCount = static_cast<size_t>(std::max(0, LeadingNumber(TakeLine(text))));

  for (int number = 2; !text.empty(); ++number) {
    const std::string_view line = TakeLine(text);
    const std::string_view fields = SkipWhiteSpace(line.substr(0, line.find('\0')));
    const std::string_view fileName = fields.substr(0, fields.find_first_of(kWhiteSpace));
    // The font name is the whole rest of the line, with its inner and trailing blanks. A line with
    // one field or none leaves it empty and is a fault.
    const std::string_view fontName = SkipWhiteSpace(fields.substr(fileName.size()));
    if (fontName.empty()) return FontsDirFault{Kind::BadSyntax, number, std::string(line)};
    if (!directory.AddFontFile(fontName, fileName, context)) {
      return FontsDirFault{Kind::NoRenderer, number, std::string(fileName)};
    }
  }
  return std::nullopt;
}

AliasFile ParseFontsAlias(std::string_view text) {
  using Token = AliasTokenizer::Token;
  AliasTokenizer tokens(text);
  AliasFile file;
  std::string name;
  std::string resolved;
  int line = 1;
  for (Token token = tokens.Next(name); token != Token::EndOfFile; token = tokens.Next(name)) {
    if (token == Token::Name && StartsComment(name)) {
      while (token == Token::Name) token = tokens.Next(name);
    } else if (token == Token::Name) {
      // Pairs need not have a line each: in "a b c d" a stands for b and c for d.
      token = tokens.Next(resolved);
      if (token == Token::EndOfLine && name == kFileNamesKeyword) {
        file.fileNamesAliases = true;
      } else if (token == Token::Name && std::max(name.size(), resolved.size()) < kMaxFontNameLength) {
        file.aliases.push_back({LowerFontName(name), LowerFontName(resolved)});
      } else {
        file.badLine = line;
        break;
      }
    }
    if (token == Token::EndOfLine) ++line;
  }
  return file;
}

std::string AppendToFontsDir(std::string_view text, int count, std::string_view fileName, std::string_view fontName) {
  // Anything after a Ctrl-Z would not be read back, so the text is cut there before the new line
  // is added.
  text = text.substr(0, text.find(kEndOfText));
  TakeLine(text);
  return std::to_string(count) + '\n' + WithFinalLineFeed(text) + std::string(fileName) + "   " +
         LowerFontName(fontName) + '\n';
}

std::string AppendToFontsAlias(std::string_view text, std::string_view name, std::string_view resolved) {
  // A Ctrl-Z in the old text may stay, since the tokenizer passes over it as a blank.
  return WithFinalLineFeed(text) + QuoteAliasToken(name) + ' ' + QuoteAliasToken(resolved) + '\n';
}

bool IsStorableFontName(std::string_view name) {
  const auto isControl = [](char c) { return static_cast<unsigned char>(c) < ' ' || c == kDelete; };
  // Comment signs are refused because the tokenizer drops quotes and backslashes before the check
  // for a comment, so quoting could not protect them. A leading blank would be skipped in
  // fonts.dir.
  return !name.empty() && name.size() <= kLongestStorableName && name.front() != ' ' && !StartsComment(name) &&
         std::ranges::none_of(name, isControl);
}

}  // namespace xserver
