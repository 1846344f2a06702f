/*
 * Reads a statement by recursive descent and works out its values while reading, without building
 * a tree. The methods share the text, a cursor and the first error; a reader that succeeds on a
 * whole argument or expression leaves the cursor behind the blanks that follow, which the next one
 * relies on. Conditions go down from OR to AND to NOT to a comparison, whose sides are integer or
 * string expressions, and these end in literals, variables and functions. Where the grammar is
 * ambiguous, one reading is tried, and the cursor and error are put back before the next.
 * Functions not known here go to the platform, which reads their arguments from the same
 * statement.
 */
#include "terminal/script/interpreter/statement.h"

#include <array>
#include <cstdint>
#include <cstdlib>

#include "base/text.h"
#include "terminal/common/app_state.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/text.h"
#include "terminal/script/interpreter/interpreter.h"
#include "terminal/script/interpreter/variables.h"

namespace terminal::ycl {
namespace {

// Automation hands in text of any shape; the parser must not follow it without bound.
constexpr int kDeepestNesting = 256;
constexpr size_t kLongestFileName = 260;
// The highest hour, not a number of digits.
constexpr int kHourDigitsMost = 23;
// Bounds the seconds as well as the minutes.
constexpr int kMinutesMost = 59;
constexpr int kMillisecondsPerHour = 3600000;
constexpr int kMillisecondsPerMinute = 60000;
constexpr int kMillisecondsPerSecond = 1000;
constexpr char kControlCaret = '^';
constexpr char kDelete = 127;

// Letters and what else a word may hold; keyword mode adds the characters of command and qualifier names.
bool IsWordCharacter(char c, bool keywordMode) {
  if (base::IsLetter(c) || base::IsDigit(c)) return true;
  if (std::string_view{"#$:<>_|"}.find(c) != std::string_view::npos) return true;
  // With "-" a name such as "$NATIVE-OS" is read in one piece, but "=" and "/" also draw in what
  // is written directly behind a name; Qualifier() cuts that off again.
  return keywordMode && std::string_view{"'-./="}.find(c) != std::string_view::npos;
}

// The lexer's class of each byte value; bytes from 128 on are of no class.
enum class LexClass : std::uint8_t { Other, Letter, Digit, Control, Minus, Equals, Slash, Dollar, Colon };

constexpr std::array<LexClass, 256> kLexClasses = [] {
  std::array<LexClass, 256> classes{};
  for (int c = 0; c < ' '; ++c) classes[c] = LexClass::Control;
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] = classes[c - 'A' + 'a'] = LexClass::Letter;
  for (int c = '0'; c <= '9'; ++c) classes[c] = LexClass::Digit;
  // These three may start a word, as a letter does. "#" and "_" may stand inside a word but not
  // start one.
  for (const char c : {'<', '>', '|'}) classes[static_cast<unsigned char>(c)] = LexClass::Letter;
  classes['-'] = LexClass::Minus;
  classes['='] = LexClass::Equals;
  classes['/'] = LexClass::Slash;
  classes['$'] = LexClass::Dollar;
  classes[':'] = LexClass::Colon;
  return classes;
}();

// The cast matters where char is signed: a byte from 128 on would otherwise give a negative index.
LexClass ClassOf(char c) { return kLexClasses[static_cast<unsigned char>(c)]; }

bool StartsWord(char c, bool keywordMode) {
  switch (ClassOf(c)) {
    case LexClass::Letter:
    case LexClass::Dollar:
    case LexClass::Colon:
      return true;
    case LexClass::Digit:
      return keywordMode;
    default:
      return false;
  }
}

// Asked for at each literal, so a changed setting holds from the next literal on. A value of 0
// means that there is no escape character.
char LiteralEscape() { return static_cast<char>(GetSetting(SettingId::LiteralEscape)); }

// Keeps the low 32 bits of a result computed in 64, so that script arithmetic wraps instead of
// running into undefined signed overflow: 2147483647 + 1 gives -2147483648.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

// Drops leading spaces and makes one of every later run, the last included: "  a   b  " becomes "a
// b ". A run is held back in a flag until the next character is seen. Tabs are copied as they are.
std::string Pack(std::string_view text) {
  std::string packed;
  bool blank = false;
  for (const char c : base::TrimLeft(text, " ")) {
    if (c == ' ') {
      blank = true;
      continue;
    }
    if (std::exchange(blank, false)) packed += ' ';
    packed += c;
  }
  if (blank) packed += ' ';
  return packed;
}

// Runs of blanks become tabs, as columns of a listing would be read by a spreadsheet.
std::string PackTabs(std::string_view text) {
  std::string packed;
  const std::string_view rest = base::TrimLeft(text, " \t");
  int blanks = 0;
  for (size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == ' ' || c == '\t') {
      // A tab counts as two blanks, so that one alone is enough to make a new column.
      blanks += c == '\t' ? 2 : 1;
      continue;
    }
    // Keeps a dash between words from splitting a column: "5 - 7" stays as it is, where the rule
    // for digits below would make "5 -" and "7" two columns.
    const bool dashBetweenWords = c == '-' && blanks == 1 && i + 2 < rest.size() && rest[i + 1] == ' ' &&
                                  rest[i + 2] != ' ' && rest[i + 2] != '\t';
    if (dashBetweenWords) {
      packed += " - ";
      ++i;
      blanks = 0;
      continue;
    }
    // Blanks before a carriage return are dropped, so that they add no empty column at the end of
    // a line. Blanks at the very end of the text are lost too, as a run is written only when a
    // character follows it.
    if (c == '\r') {
      blanks = 0;
    } else if (blanks >= 2 || (blanks == 1 && base::IsDigit(c))) {
      packed += '\t';
    } else if (blanks == 1) {
      packed += ' ';
    }
    blanks = 0;
    packed += c;
  }
  return packed;
}

}  // namespace

// Counts the depth of recursion for as long as the object lives. Past the limit it only sets the
// error; the readers below then see the failed statement and return, which unwinds the recursion.
// The destructor counts down after a failure too, so the depth is right again when another reading
// is tried. A copy would count down twice.
class Statement::Nesting {
 public:
  explicit Nesting(Statement& statement) : statement_(statement) {
    if (++statement_.depth_ > kDeepestNesting) statement_.Fail();
  }
  ~Nesting() { --statement_.depth_; }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

 private:
  Statement& statement_;
};

void Statement::Fail(Error error) {
  if (error_ == Error::None) error_ = error;
}

// When a service has left another status, no error is set here and the statement still tests as
// good, so a caller can't take a false statement for granted afterwards.
void Statement::FailAtRuntime() {
  if (App().commandErrorStatus == CommandStatus::Success) Fail(Error::Runtime);
}

bool Statement::Require(bool condition) {
  if (!condition) Fail();
  return condition;
}

// The cursor must never pass the end: AtEnd() tests for equality, and Rest() takes a substring
// from the cursor.
void Statement::Seek(size_t position) { at_ = std::min(position, text_.size()); }

std::string Statement::TakeRest() {
  std::string rest{Rest()};
  at_ = text_.size();
  return rest;
}

void Statement::SkipBlanks() {
  while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
}

// The result is a view into the statement's text, and may be empty. Neither the stop character nor
// any blanks are skipped.
std::string_view Statement::TakeUntil(std::string_view stops) {
  const size_t start = at_;
  while (at_ < text_.size() && stops.find(text_[at_]) == std::string_view::npos) ++at_;
  return std::string_view{text_}.substr(start, at_ - start);
}

std::string Statement::Keyword() {
  SkipBlanks();
  const size_t start = at_;
  if (!AtEnd() && StartsWord(Peek(), true)) {
    while (!AtEnd() && IsWordCharacter(Peek(), true)) ++at_;
  } else if (!AtEnd()) {
    // A character that starts no word is returned as a word of its own, so that the cursor moves
    // on unless it is at the end.
    ++at_;
  }
  std::string word = base::ToUpper(std::string_view{text_}.substr(start, at_ - start));
  SkipBlanks();
  return word;
}

// Tries the longest word first and then shorter ones, so a longer known name wins over a shorter
// one it begins with. When nothing fits, the cursor is put back, though behind any leading blanks.
std::string Statement::Qualifier() {
  if (!*this) return {};
  SkipBlanks();
  const size_t start = at_;
  if (AtEnd()) return {};
  std::string word = Keyword();
  if (IsQualifier(word)) return word;
  // Shorten the word from its end, so that a name written directly before "=", "(" or a digit is found.
  while (word.size() > 1) {
    const char last = word.back();
    word.pop_back();
    // No cut is made directly before a letter, so that an unknown word does not pass for a known
    // one it begins with. In "KEY=AB" the letters and then "=" are dropped, and the first word
    // looked up is "KEY".
    if (base::IsLetter(last)) continue;
    if (word.size() <= 1) break;
    at_ = start + word.size();
    if (IsQualifier(word)) {
      SkipBlanks();
      return word;
    }
  }
  // A word of letters and digits only, so that "H" is found in "H1".
  at_ = start;
  if (StartsWord(Peek(), false)) {
    while (!AtEnd() && IsWordCharacter(Peek(), false)) ++at_;
    std::string plain = base::ToUpper(std::string_view{text_}.substr(start, at_ - start));
    if (IsQualifier(plain)) {
      SkipBlanks();
      return plain;
    }
  }
  at_ = start;
  return {};
}

// A result of -1 means either no switch or an unknown one; only the error tells them apart. The
// colon is optional, so "/X:5" and "/X5" both leave the cursor at "5".
int Statement::Switch() {
  SkipBlanks();
  if (!*this || AtEnd() || Peek() != '/') return -1;
  const char letter = at_ + 1 < text_.size() ? base::ToUpper(text_[at_ + 1]) : '\0';
  const int id = FindQualifier(std::string{'/', letter});
  if (id < 0) {
    Fail();
    return -1;
  }
  at_ += 2;
  if (!AtEnd() && Peek() == ':') ++at_;
  SkipBlanks();
  return id;
}

// Blanks are skipped behind the character but not before it, so the reader called earlier must
// have skipped them.
bool Statement::Accept(char c) {
  if (!*this || AtEnd() || Peek() != c) return false;
  ++at_;
  SkipBlanks();
  return true;
}

bool Statement::Accept(std::string_view qualifier) {
  const size_t start = at_;
  if (Qualifier() == qualifier) return true;
  at_ = start;
  return false;
}

bool Statement::AcceptAlone(std::string_view qualifier) {
  const size_t start = at_;
  if (!Accept(qualifier)) return false;
  // Accept() has already passed the blanks, so this looks back for the last character that is
  // none. Were TO the qualifier, "TO x" would leave the cursor at 3 and find "O" at 1, so a blank
  // lies between; in "TO=x" the cursor is at 2, directly behind the "O", and the qualifier is
  // refused.
  const size_t end = std::string_view{text_}.find_last_not_of(kBlanks, at_ == 0 ? 0 : at_ - 1);
  if (at_ == text_.size() || (end != std::string_view::npos && end + 1 < at_)) return true;
  at_ = start;
  return false;
}

std::string Statement::FileName(NameForm form) {
  braced_ = false;
  if (!*this) return {};
  SkipBlanks();
  if (form.expression && !AtEnd()) {
    const size_t start = at_;
    // What opens with a quote or parenthesis is taken as an expression even when text follows
    // directly, as the slash does in "'a b'/x".
    const bool quoted = Peek() == '"' || Peek() == '\'' || Peek() == '(';
    // A backslash in a quoted path must stay a character of the path, even where it is the escape
    // character. The former value is put back because file names may be read within other
    // readings.
    const bool before = std::exchange(literalBackslash_, true);
    auto value = TryString();
    literalBackslash_ = before;
    // A variable or function counts only as a whole name, so that "v1.txt" stays a name of its own.
    const bool whole = value && (AtEnd() || IsBlank(text_[at_ - 1]) || Peek() == ',' || (!form.slash && Peek() == '/'));
    if (value && (quoted || whole)) return *value;
    at_ = start;
  }
  std::string name;
  if (!AtEnd() && Peek() == '{') {
    ++at_;
    braced_ = true;
    for (;;) {
      if (AtEnd()) {
        Fail();
        return {};
      }
      const char c = text_[at_++];
      // A doubled brace stands for one: "{a}}b}" gives "a}b".
      if (c == '}' && !AtEnd() && Peek() == '}') {
        ++at_;
        name += '}';
      } else if (c == '}') {
        break;
      } else {
        name += c;
      }
    }
  } else {
    // With the slash flag set, a slash belongs to the name; without it, the name ends there and
    // Options() can read on.
    name = TakeUntil(form.slash ? " \t," : " \t,/");
    if (name.empty()) Fail();
  }
  if (name.size() > kLongestFileName) Fail();
  SkipBlanks();
  return *this ? name : std::string{};
}

std::string Statement::FunctionFileName() {
  if (auto value = TryString()) return *value;
  SkipBlanks();
  std::string name{TakeUntil(" \t,)")};
  Require(!name.empty());
  SkipBlanks();
  return *this ? name : std::string{};
}

// A string expression if one can be read, else the text up to a blank. An empty word is not an
// error here.
std::string Statement::WordValue() {
  if (auto value = TryString()) return *value;
  SkipBlanks();
  std::string word{TakeUntil(kBlanks)};
  SkipBlanks();
  return word;
}

// Called with the cursor behind the caret. "^m" and "^M" give 13, "^?" gives 127, and "^(27)"
// gives 27 where codes are allowed. Before anything else the caret stands for itself and the next
// character is left unread, so "^5" stays "^5"; but "^^" gives 30, as the caret lies between "@"
// and "_".
char Statement::EscapedCharacter(bool withCodes) {
  const char c = AtEnd() ? '\0' : text_[at_];
  if (c >= 'a' && c <= 'z') {
    ++at_;
    return static_cast<char>(c - 'a' + 1);
  }
  if (c >= '@' && c <= '_') {
    ++at_;
    return static_cast<char>(c - '@');
  }
  if (c == '?') {
    ++at_;
    return kDelete;
  }
  if (withCodes && c == '(') {
    ++at_;
    SkipBlanks();
    const int code = Integer();
    Require(!AtEnd() && Peek() == ')');
    if (!AtEnd()) ++at_;
    return static_cast<char>(code);
  }
  return kControlCaret;
}

std::string Statement::TextArgument() {
  if (!*this) return {};
  SkipBlanks();
  if (AtEnd() || Peek() != '(') {
    std::string word{TakeUntil(kBlanks)};
    SkipBlanks();
    return word;
  }
  // Within the parentheses quotes have no meaning, and ")" needs the escape character to be part
  // of the text. The end of the statement closes the text as well.
  ++at_;
  const char escape = LiteralEscape();
  std::string text;
  while (!AtEnd() && Peek() != ')') {
    const char c = text_[at_++];
    if (c == escape && escape != '\0') {
      if (!Require(!AtEnd())) return {};
      text += text_[at_++];
    } else if (c == kControlCaret) {
      text += EscapedCharacter(false);
    } else {
      text += c;
    }
  }
  if (!AtEnd()) ++at_;
  SkipBlanks();
  return text;
}

std::string Statement::Options() {
  // A slash after a blank is left alone, since it starts a switch. The look back is needed because
  // FileName() has already skipped the blanks.
  if (!*this || AtEnd() || Peek() != '/' || at_ == 0 || IsBlank(text_[at_ - 1])) return {};
  ++at_;
  // Read as a file name, so that braces may hold blanks and the length is bounded alike.
  return FileName({.expression = false, .slash = true});
}

std::optional<int> Statement::TryVariable() {
  if (!*this) return std::nullopt;
  SkipBlanks();
  if (AtEnd() || base::ToUpper(Peek()) != 'V') return std::nullopt;
  size_t end = at_ + 1;
  int64_t number = 0;
  // The bound on the number also ends the loop, so that a long row of digits can't overflow.
  while (end < text_.size() && base::IsDigit(text_[end]) && number < VariableCount()) {
    number = number * 10 + (text_[end] - '0');
    ++end;
  }
  if (end == at_ + 1 || number >= VariableCount()) return std::nullopt;
  // "V1A" is no variable, but "V1.txt" passes this test, because a dot belongs to words in keyword
  // mode only.
  if (end < text_.size() && IsWordCharacter(text_[end], false)) return std::nullopt;
  at_ = end;
  SkipBlanks();
  return static_cast<int>(number);
}

// The 0 returned on failure is also the number of V0, so test the statement before using it.
int Statement::Variable() {
  const auto number = TryVariable();
  Require(number.has_value());
  return number.value_or(0);
}

std::optional<int> Statement::TimeField(int limit) {
  if (AtEnd() || !base::IsDigit(Peek())) return std::nullopt;
  int value = text_[at_++] - '0';
  if (!AtEnd() && base::IsDigit(Peek())) {
    // A single digit needs no check, as both limits in use are above 9. A third digit is left for
    // Time() to refuse.
    value = value * 10 + (text_[at_++] - '0');
    if (value > limit) return std::nullopt;
  }
  return value;
}

// Hours come first, so "1:30" is 5400000 and a bare "5" is five hours. The longest time,
// 23:59:59.99, is 86399990 and fits an int.
int Statement::Time() {
  if (!*this) return 0;
  SkipBlanks();
  const auto hours = TimeField(kHourDigitsMost);
  if (!Require(hours.has_value())) return 0;
  int64_t total = int64_t{*hours} * kMillisecondsPerHour;
  if (!AtEnd() && Peek() == ':') {
    ++at_;
    const auto minutes = TimeField(kMinutesMost);
    if (!Require(minutes.has_value())) return 0;
    total += int64_t{*minutes} * kMillisecondsPerMinute;
    if (!AtEnd() && Peek() == ':') {
      ++at_;
      // The seconds may be left out before a fraction: "0:0:.25" is 200 + 50 = 250.
      if (AtEnd() || Peek() != '.') {
        const auto seconds = TimeField(kMinutesMost);
        if (!Require(seconds.has_value())) return 0;
        total += int64_t{*seconds} * kMillisecondsPerSecond;
      }
    }
  }
  if (!AtEnd() && Peek() == '.') {
    ++at_;
    if (!Require(!AtEnd() && base::IsDigit(Peek()))) return 0;
    int fraction = (text_[at_++] - '0') * 100;
    if (!AtEnd() && base::IsDigit(Peek())) fraction += (text_[at_++] - '0') * 10;
    total += fraction;
  }
  if (!Require(AtEnd() || !IsWordCharacter(Peek(), false))) return 0;
  SkipBlanks();
  return static_cast<int>(total);
}

std::string Statement::Quoted() {
  const char quote = text_[at_++];
  const char escape = LiteralEscape();
  std::string text;
  for (;;) {
    if (AtEnd()) {
      Fail();
      return {};
    }
    const char c = text_[at_++];
    if (c == quote) {
      // A doubled quote stands for one, so 'it''s' gives it's.
      if (AtEnd() || Peek() != quote) break;
      ++at_;
      // File names switch off the backslash only; another escape character still works in them.
      text += quote;
    } else if (c == escape && escape != '\0' && !(literalBackslash_ && escape == '\\')) {
      if (!Require(!AtEnd())) return {};
      text += text_[at_++];
    } else if (c == kControlCaret) {
      text += EscapedCharacter(true);
      if (!*this) return {};
    } else {
      text += c;
    }
  }
  SkipBlanks();
  return text;
}

std::string Statement::String() {
  Nesting nesting{*this};
  std::string value = StringTerm();
  while (*this && Accept('&')) value += StringTerm();
  return *this ? value : std::string{};
}

std::string Statement::StringTerm() {
  if (!*this) return {};
  SkipBlanks();
  if (AtEnd()) {
    Fail();
    return {};
  }
  const char c = Peek();
  if (c == '"' || c == '\'') return Quoted();
  if (c == '(') {
    Nesting nesting{*this};
    ++at_;
    SkipBlanks();
    std::string value = String();
    Expect(')');
    return value;
  }
  // Variables come before functions, so a word such as V1 is never looked up as a function name.
  if (const auto variable = TryVariable()) return GetStringVariable(*variable);
  const std::string name = Qualifier();
  if (name.empty()) {
    Fail();
    return {};
  }
  return StringFunction(name);
}

std::string Statement::StringFunction(const std::string& name) {
  if (name == "LOWER" || name == "UPPER" || name == "PACK" || name == "PACKTAB") {
    Expect('(');
    std::string value = String();
    Expect(')');
    if (!*this) return {};
    if (name == "PACK") return Pack(value);
    if (name == "PACKTAB") return PackTabs(value);
    // The accented letters of Latin-1 change case too, but not the multiplication and division signs.
    for (char& c : value) {
      // The two cases lie 32 apart, so 192 becomes 224. 223 and 255 lie outside the ranges, as
      // they have no partner at that distance.
      const auto byte = static_cast<uint8_t>(c);
      if (name == "LOWER" && ((c >= 'A' && c <= 'Z') || (byte >= 192 && byte <= 222 && byte != 215))) c += 32;
      if (name == "UPPER" && ((c >= 'a' && c <= 'z') || (byte >= 224 && byte <= 254 && byte != 247))) c -= 32;
    }
    return value;
  }
  // Both numbers are positions counted from 1, the end included: MID('ABCDE',2,4) takes 3
  // characters from index 1, "BCD". A negative or too large end means the end of the text, a start
  // below 1 counts as 1, and a start past the text or the end gives an empty string.
  if (name == "MID") {
    Expect('(');
    const std::string value = String();
    Expect(',');
    const int start = Integer();
    Expect(',');
    int end = Integer();
    Expect(')');
    const int length = static_cast<int>(value.size());
    if (end < 0 || end > length) end = length;
    if (!*this || start > length || end < start) return {};
    const int first = std::max(start, 1) - 1;
    return value.substr(first, end - first);
  }
  if (name == "$DATE") return FormatDate();
  if (name == "$TIME") return FormatTime();
  if (name == "$NATIVE-OS") return "Windows/32";
  if (name == "ENV") {
    Expect('(');
    const std::string variable = base::ToUpper(String());
    Expect(')');
    if (!*this) return {};
    const char* value = std::getenv(variable.c_str());
    // A second lookup is made with a blank behind the name. A variable found neither way gives an
    // empty string, not an error.
    if (!value) value = std::getenv((variable + " ").c_str());
    return value ? value : "";
  }
  if (auto value = Platform().StringFunction(name, *this)) return *this ? *value : std::string{};
  Fail();
  return {};
}

int Statement::Integer() {
  Nesting nesting{*this};
  int32_t value = Product();
  for (;;) {
    SkipBlanks();
    if (!*this || AtEnd() || (Peek() != '+' && Peek() != '-')) return *this ? value : 0;
    const char op = text_[at_++];
    SkipBlanks();
    const int32_t right = Product();
    value = Wrap(op == '+' ? int64_t{value} + right : int64_t{value} - right);
  }
}

// Returns 0 on failure even when 0 is outside the range.
int Statement::Integer(int minimum, int maximum) {
  const int value = Integer();
  Require(value >= minimum && value <= maximum);
  return *this ? value : 0;
}

// Works from left to right, so 7/2*2 is 6. A "/" behind a number is always taken as division, so a
// switch can't follow an integer expression.
int Statement::Product() {
  int32_t value = Factor();
  for (;;) {
    SkipBlanks();
    if (!*this || AtEnd() || (Peek() != '*' && Peek() != '/')) return value;
    const char op = text_[at_++];
    SkipBlanks();
    const int32_t right = Factor();
    if (op == '*') {
      value = Wrap(int64_t{value} * right);
    } else {
      // Division by zero gives 0, and the lowest number divided by -1 wraps round to itself.
      value = right == 0 ? 0 : Wrap(int64_t{value} / right);
    }
  }
}

int Statement::Factor() {
  Nesting nesting{*this};
  if (!*this) return 0;
  SkipBlanks();
  if (AtEnd()) {
    Fail();
    return 0;
  }
  const char c = Peek();
  if (c == '-') {
    ++at_;
    return Wrap(-int64_t{Factor()});
  }
  if (c == '(') {
    ++at_;
    SkipBlanks();
    const int value = Integer();
    Expect(')');
    return value;
  }
  if (base::IsDigit(c)) {
    // Unsigned, so that too many digits wrap without undefined behaviour: 4294967295 is read as
    // -1.
    uint32_t value = 0;
    while (!AtEnd() && base::IsDigit(Peek())) value = value * 10 + static_cast<uint32_t>(text_[at_++] - '0');
    SkipBlanks();
    return static_cast<int32_t>(value);
  }
  if (const auto variable = TryVariable()) {
    const std::string_view text = base::TrimRight(GetStringVariable(*variable), " ");
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    // Only digits with at most one "-" before them count, once trailing blanks are gone; an empty
    // variable is no number. Failing here is what lets Negation() go on to compare such a variable
    // as a string.
    const bool number = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (!Require(number)) return 0;
    return ParseSignedDecimal(text);
  }
  const std::string name = Qualifier();
  if (name.empty()) {
    Fail();
    return 0;
  }
  return IntegerFunction(name);
}

int Statement::IntegerFunction(const std::string& name) {
  if (name == "LENGTH") {
    Expect('(');
    const std::string value = String();
    Expect(')');
    return *this ? static_cast<int>(value.size()) : 0;
  }
  if (name == "FIND") {
    Expect('(');
    const std::string needle = String();
    Expect(',');
    const std::string haystack = String();
    Expect(')');
    if (!*this) return 0;
    // The position is counted from 1, with 0 for not found: "C" in "ABC" gives 3. An empty needle
    // gives 1.
    const size_t at = haystack.find(needle);
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
  }
  if (name == "ERROR-CODE") return Ycl().resultCode;
  if (const auto value = Platform().IntegerFunction(name, *this)) return *this ? *value : 0;
  Fail();
  return 0;
}

bool Statement::Condition() {
  Nesting nesting{*this};
  // In the loop below the right side is called before the former value is looked at. The other way
  // round, a true value would skip the call and leave the rest of the condition unread.
  bool value = Conjunction();
  while (*this && Accept("OR")) value = Conjunction() || value;
  return *this && value;
}

bool Statement::Conjunction() {
  bool value = Negation();
  while (*this && Accept("AND")) value = Negation() && value;
  return value;
}

bool Statement::Negation() {
  Nesting nesting{*this};
  if (!*this) return false;
  // NOT takes only the next term, so NOT a AND b means (NOT a) AND b. After an error this may
  // return true; Condition() turns that into false.
  if (Accept("NOT")) return !Negation();
  const size_t start = at_;
  // Numbers come first, so a variable holding "010" equals 10; text is compared only when a side
  // is no integer. A parenthesis is tried last, because "(1+2)*3 = 9" opens with one too. A
  // function may run again in the second attempt.
  if (const auto value = Try(&Statement::IntegerComparison)) return *value;
  if (const auto value = Try(&Statement::StringComparison)) return *value;
  at_ = start;
  if (Accept('(')) {
    const bool value = Condition();
    Expect(')');
    return value;
  }
  const std::string name = Qualifier();
  if (name == "FOUND") return Ycl().found;
  if (name == "ERROR") return Ycl().resultCode != kSuccess;
  if (name == "TSR") return false;
  if (!name.empty()) {
    if (const auto value = Platform().ConditionFunction(name, *this)) return *this && *value;
  }
  Fail();
  return false;
}

// The verdict of the comparison operator at the cursor on an order of -1, 0 or 1.
bool Statement::Compare(int order) {
  struct Operator {
    std::string_view text;
    bool less, equal, greater;
  };
  // The two-character operators come first, so that "<" does not take the start of "<=".
  static constexpr Operator kOperators[] = {{"<>", true, false, true}, {"<=", true, true, false},
                                            {">=", false, true, true}, {"=", false, true, false},
                                            {"<", true, false, false}, {">", false, false, true}};
  SkipBlanks();
  for (const Operator& op : kOperators) {
    if (!Rest().starts_with(op.text)) continue;
    at_ += op.text.size();
    SkipBlanks();
    return order < 0 ? op.less : order == 0 ? op.equal : op.greater;
  }
  Fail();
  return false;
}

bool Statement::IntegerComparison() {
  const int left = Integer();
  if (!*this) return false;
  const size_t op = at_;
  // The operator stands before the right side, so it is read twice: here only to step over it,
  // with the verdict ignored, and again once both values are known. The cursor then returns to the
  // end of the right side.
  Compare(0);
  if (!*this) return false;
  const int right = Integer();
  const size_t end = at_;
  at_ = op;
  const bool result = Compare(left < right ? -1 : left == right ? 0 : 1);
  at_ = end;
  return *this && result;
}

bool Statement::StringComparison() {
  const std::string left = String();
  if (!*this) return false;
  const size_t op = at_;
  Compare(0);
  if (!*this) return false;
  const std::string right = String();
  const size_t end = at_;
  at_ = op;
  // Compares byte by byte, so case and trailing blanks count, and "10" comes before "9".
  const int order = left.compare(right);
  const bool result = Compare(order < 0 ? -1 : order == 0 ? 0 : 1);
  at_ = end;
  return *this && result;
}

std::string Statement::Expression() {
  const size_t start = at_;
  // A reading counts only if it uses up the statement; otherwise the next starts afresh. "V1"
  // gives the variable's text unchanged, "V1+1" stops the string reader at "+" and is added up,
  // and "1=1" stops the integer reader at "=" and gives "1" as a condition.
  const auto whole = [&](auto value) -> std::optional<decltype(value)> {
    if (*this && AtEnd()) return value;
    at_ = start;
    error_ = Error::None;
    return std::nullopt;
  };
  if (const auto value = whole(String())) return *value;
  if (const auto value = whole(Integer())) return std::to_string(*value);
  if (const auto value = whole(Condition())) return *value ? "1" : "0";
  Fail();
  return {};
}

}  // namespace terminal::ycl
