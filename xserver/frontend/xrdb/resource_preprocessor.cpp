/*
 * Selects the lines of a resource file whose conditions hold for a display. PreprocessResourceFile
 * runs a Preprocessor once over the lines; each goes to Line, or to ContinueComment while a
 * comment is open, and is emitted, dropped or passed through Tokens to Directive, which changes
 * the stack of conditions. These steps share that stack, the comment state and the result. A
 * failure is stored in the result and Run stops before the next line, so a step that continues on
 * the same line has to look at the error itself.
 */
#include <algorithm>
#include <array>

#include "base/text.h"
#include "xserver/frontend/xrdb/resource_database.h"

namespace xserver {
namespace {

constexpr std::string_view kBlanks = " \t\r";
constexpr int32_t kResolutionScale = 100000;
constexpr int32_t kResolutionRounding = 50;
constexpr int32_t kResolutionDivisor = 100;
// StaticColor in the table below; the two classes before it are grey.
constexpr int32_t kFirstColourClass = 2;

struct NamedNumber {
  std::string_view name;
  int32_t value;
};

constexpr NamedNumber kVisualClasses[] = {
    {"StaticGray", 0}, {"GrayScale", 1}, {"StaticColor", 2}, {"PseudoColor", 3}, {"TrueColor", 4}, {"DirectColor", 5},
};

enum class Comparison : uint8_t { Equal, NotEqual, LessOrEqual, GreaterOrEqual, Less, Greater };

struct Operator {
  std::string_view text;
  Comparison comparison;
};

// Longer forms first, so that "<=" is not read as "<".
constexpr Operator kOperators[] = {
    {"==", Comparison::Equal},          {"<>", Comparison::NotEqual}, {"<=", Comparison::LessOrEqual},
    {">=", Comparison::GreaterOrEqual}, {"<", Comparison::Less},      {">", Comparison::Greater},
};

// Names are case sensitive, and an unknown one gives no value, which the callers turn into a
// syntax error. COLOR has a value on every display, 0 or 1, so a test of it asks for a non-zero
// value and not whether it is defined.
std::optional<int32_t> SymbolValue(std::string_view name, const DisplaySymbols& symbols) {
  const std::array<NamedNumber, 8> table{{
      {"CLASS", symbols.visualClass},
      {"COLOR", symbols.visualClass >= kFirstColourClass ? 1 : 0},
      {"HEIGHT", symbols.height},
      {"PLANES", symbols.planes},
      {"RELEASE", symbols.release},
      {"WIDTH", symbols.width},
      {"X_RESOLUTION", symbols.xResolution},
      {"Y_RESOLUTION", symbols.yResolution},
  }};
  for (const auto& [symbol, value] : table)
    if (symbol == name) return value;
  return std::nullopt;
}

size_t WordLength(std::string_view text) {
  size_t length = 0;
  while (length < text.size() && (base::IsLetter(text[length]) || base::IsDigit(text[length]) || text[length] == '_'))
    ++length;
  return length;
}

std::optional<int32_t> NumberValue(std::string_view word) {
  // all_of holds for an empty range, so the empty word has to be excluded first.
  if (!word.empty() && std::ranges::all_of(word, base::IsDigit)) return base::ParseNumber<int32_t>(word);
  for (const auto& [name, value] : kVisualClasses)
    if (name == word) return value;
  return std::nullopt;
}

bool Compare(int32_t left, Comparison comparison, int32_t right) {
  switch (comparison) {
    case Comparison::Equal:
      return left == right;
    case Comparison::NotEqual:
      return left != right;
    case Comparison::LessOrEqual:
      return left <= right;
    case Comparison::GreaterOrEqual:
      return left >= right;
    case Comparison::Less:
      return left < right;
    case Comparison::Greater:
      return left > right;
  }
  return false;
}

// "SYMBOL" or "SYMBOL op NUMBER", and nothing after it.
std::optional<bool> EvaluateCondition(std::string_view text, const DisplaySymbols& symbols) {
  // "CLASS <> 4" is read as the symbol CLASS, the operator "<>" and the number 4. Blanks between
  // them are optional: in "PLANES<8" the word ends at "<" by itself.
  text = base::TrimLeft(text, kBlanks);
  const size_t symbolLength = WordLength(text);
  const auto left = SymbolValue(text.substr(0, symbolLength), symbols);
  if (!left) return std::nullopt;
  text = base::TrimLeft(text.substr(symbolLength), kBlanks);
  // A symbol alone holds when its value is not 0.
  if (text.empty()) return *left != 0;
  const auto* op = std::ranges::find_if(kOperators, [&](const Operator& o) { return text.starts_with(o.text); });
  if (op == std::end(kOperators)) return std::nullopt;
  text = base::TrimLeft(text.substr(op->text.size()), kBlanks);
  const size_t numberLength = WordLength(text);
  const auto right = NumberValue(text.substr(0, numberLength));
  // Anything left over refuses the whole condition: in "WIDTH > 1 2" the 2 remains.
  if (!right || !base::TrimLeft(text.substr(numberLength), kBlanks).empty()) return std::nullopt;
  return Compare(*left, op->comparison, *right);
}

// `holds` describes the branch being read, so it flips at "#else"; `inElse` remembers that this
// has happened.
struct Condition {
  bool holds;
  bool inElse = false;
};

// Good for one file: Run moves the result out, and the conditions and the comment state are not
// reset. The symbols are held by reference and must outlive the object.
class Preprocessor {
 public:
  explicit Preprocessor(const DisplaySymbols& symbols) : symbols_(symbols) {}

  PreprocessResult Run(std::string_view file) {
    const std::vector<std::string_view> lines = base::Split(file, '\n');
    for (size_t index = 0; index < lines.size() && result_.error == PreprocessError::None; ++index) {
      line_ = static_cast<int>(index) + 1;
      // Files with "\r\n" line ends come out with "\n" alone.
      const std::string_view line = base::TrimRight(lines[index], "\r");
      if (inComment_)
        ContinueComment(line);
      else
        Line(line);
    }
    // The end of the file is an error when a condition or a comment is still open.
    if (result_.error != PreprocessError::None || (conditions_.empty() && !inComment_)) return std::move(result_);
    line_ = static_cast<int>(lines.size()) - (lines.back().empty() ? 1 : 0);
    Fail(PreprocessError::Syntax);
    return std::move(result_);
  }

 private:
  // Only the innermost condition counts: a block whose condition holds is written inside one whose condition does not.
  bool Active() const { return conditions_.empty() || conditions_.back().holds; }

  void Fail(PreprocessError error) {
    result_.error = error;
    result_.errorLine = line_;
  }

  void Emit(std::string_view line) {
    // Checked before Active, so an overlong line fails even in a block that is not selected.
    if (line.size() > kLongestToken) return Fail(PreprocessError::TokenTooLong);
    if (Active()) result_.text.append(line).append("\n");
  }

  // A token that writes nothing is held to the same length as one that does.
  void Drop(size_t length) {
    if (length > kLongestToken) Fail(PreprocessError::TokenTooLong);
  }

  void Line(std::string_view line) {
    // These mark a comment only in the first column; an indented "!" line is text.
    if (line.starts_with('!') || line.starts_with(';')) return Drop(line.size());
    // The colon is looked for before any directive or comment, so "#if nothing: here" is a
    // resource line and is copied whole.
    if (line.find(':') != std::string_view::npos) return Emit(line);
    const std::string_view content = base::TrimLeft(line, kBlanks);
    if (content.size() == line.size()) return Tokens(line);
    // An indented line is text, whatever it holds; only blanks write nothing.
    return content.empty() ? Drop(line.size()) : Emit(line);
  }

  // What follows a comment that ended on this line: no longer at a line's start.
  void Rest(std::string_view rest) {
    if (rest.find(':') != std::string_view::npos) return Emit(rest);
    Tokens(rest);
  }

  // Comments may stand anywhere between the tokens of a directive; each separates the tokens around it.
  void Tokens(std::string_view rest) {
    std::string directive;
    for (;;) {
      const size_t open = rest.find("/*");
      const std::string_view piece = rest.substr(0, open);
      if (LongestRun(piece) > kLongestToken) return Fail(PreprocessError::TokenTooLong);
      directive.append(piece);
      if (open == std::string_view::npos) break;
      directive += ' ';
      commentLength_ = 2;
      // Set before EndComment, which clears it again if the comment closes on this line. Otherwise
      // it stays set and Run sends the next line to ContinueComment.
      inComment_ = true;
      rest = rest.substr(open + 2);
      const std::optional<size_t> after = EndComment(rest);
      // Either the comment goes on or it has failed. In the first case the directive in front of
      // it still takes effect now, on the line where it stands.
      if (!after) break;
      rest = rest.substr(*after);
    }
    // Without this test a directive in front of a bad comment would still run, and its own failure
    // could replace the first one.
    if (result_.error != PreprocessError::None) return;
    const std::string_view text = base::Trim(directive, kBlanks);
    if (!text.empty()) Directive(text);
  }

  // A comment holds only dots, stars and line ends. The position after its end on this line, none while it goes on.
  std::optional<size_t> EndComment(std::string_view rest) {
    const size_t end = rest.find("*/");
    const std::string_view inside = rest.substr(0, end);
    commentLength_ += inside.size() + (end == std::string_view::npos ? 1 : 2);
    if (inside.find_first_not_of(".*\r") != std::string_view::npos) {
      Fail(PreprocessError::Syntax);
      return std::nullopt;
    }
    if (commentLength_ > kLongestToken) {
      Fail(PreprocessError::TokenTooLong);
      return std::nullopt;
    }
    if (end == std::string_view::npos) return std::nullopt;
    inComment_ = false;
    return end + 2;
  }

  // When the comment goes on or fails, nothing of this line is left to read.
  void ContinueComment(std::string_view line) {
    if (const std::optional<size_t> after = EndComment(line)) Rest(line.substr(*after));
  }

  // The longest run of blanks or of digits: the only tokens of a directive line whose length is not fixed.
  static size_t LongestRun(std::string_view text) {
    size_t longest = 0;
    size_t run = 0;
    for (size_t index = 0; index < text.size(); ++index) {
      const auto kind = [](char c) { return kBlanks.find(c) != std::string_view::npos ? 1 : base::IsDigit(c) ? 2 : 0; };
      const int current = kind(text[index]);
      // A change of kind starts a new run at 1, and other characters reset it to 0: "WIDTH > 100"
      // has two runs of one blank and one of three digits, so the answer is 3.
      run = current != 0 && index > 0 && kind(text[index - 1]) == current ? run + 1 : current != 0 ? 1 : 0;
      longest = std::max(longest, run);
    }
    return longest;
  }

  void Directive(std::string_view line) {
    // "#ifdef" has to be tried first because "#if" also begins it and would leave "def" as the
    // symbol. Both are evaluated alike. "#ifndef" falls to "#if", where "ndef" is no symbol, and
    // so is a syntax error.
    for (const std::string_view head : {"#ifdef", "#if"}) {
      if (!line.starts_with(head)) continue;
      if (conditions_.size() == kMostOpenConditions) return Fail(PreprocessError::TooManyConditions);
      // Evaluated even inside a block that does not hold, so a malformed condition there is still
      // an error.
      const std::optional<bool> holds = EvaluateCondition(line.substr(head.size()), symbols_);
      if (!holds) return Fail(PreprocessError::Syntax);
      conditions_.push_back({*holds});
      return;
    }
    const bool isElse = line.starts_with("#else") && base::Trim(line.substr(5), kBlanks).empty();
    const bool isEndif = line.starts_with("#endif") && base::Trim(line.substr(6), kBlanks).empty();
    // Any other text ends up here as a syntax error, as does an "#else" or "#endif" with no
    // condition open.
    if ((!isElse && !isEndif) || conditions_.empty()) return Fail(PreprocessError::Syntax);
    if (isEndif) return conditions_.pop_back();
    Condition& top = conditions_.back();
    if (top.inElse) return Fail(PreprocessError::Syntax);
    // Only this condition is inverted. The flag makes a second "#else" fail.
    top = {!top.holds, true};
  }

  const DisplaySymbols& symbols_;
  std::vector<Condition> conditions_;
  PreprocessResult result_;
  int line_ = 0;
  bool inComment_ = false;
  size_t commentLength_ = 0;  // of the comment that is open, with its line ends
};

}  // namespace

int32_t DisplaySymbols::Resolution(int32_t pixels, int32_t millimetres) {
  if (millimetres <= 0) return 0;
  // Works in hundredths so that adding 50 rounds to the nearest: 1024 pixels over 270 mm give
  // 379259, then 379309, then 3793. The product needs 64 bits, since 32 would overflow above 21474
  // pixels.
  return static_cast<int32_t>((static_cast<int64_t>(pixels) * kResolutionScale / millimetres + kResolutionRounding) /
                              kResolutionDivisor);
}

PreprocessResult PreprocessResourceFile(std::string_view file, const DisplaySymbols& symbols) {
  return Preprocessor{symbols}.Run(file);
}

}  // namespace xserver
