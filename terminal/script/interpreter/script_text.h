// The text of a script as a table of statements, and what is done to a statement before it is read.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "terminal/script/interpreter/statement.h"

namespace terminal::ycl {

inline constexpr size_t kLongestStatement = 161;

struct Script {
  struct Line {
    std::string text;
    Command command = Command::NotLexed;  // known once the text needs no more expanding
    // The command is carried out by the transfer or the utility executor, as its keyword's flags say.
    bool transfer = false;
    bool utility = false;
  };

  std::vector<Line> lines;
  std::map<std::string, int> labels;
  std::string folder;
  bool isProtected = false;  // its statements are kept out of the event trace
};

Script SplitScript(std::string_view text);
// The name by which a label is found; nothing when more follows it.
std::optional<std::string> LabelName(std::string_view text);

struct DecodedScript {
  std::string text;
  bool isProtected = false;
  Error error = Error::None;
};

// Unscrambles a protected script, and refuses what is no text.
DecodedScript DecodeScriptFile(std::string contents, std::string_view password);
// The reverse, for scripts that are handed out protected.
std::string EncodeProtectedScript(std::string_view text, std::string_view password, std::uint8_t start);

struct Expansion {
  std::string text;
  bool usedVariables = false;
};

// Replaces $0 to $9 and $$.
Expansion ExpandStatement(std::string_view text);

// The statement as it may be shown or traced: without its passwords.
std::string MaskSecrets(Command command, const std::string& text);

}  // namespace terminal::ycl
