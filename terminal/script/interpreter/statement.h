// One statement being read and carried out. A reader that fails gives an empty value and leaves its error here; the
// first error stays. So a command reads all its arguments, asks End(), and only then acts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "terminal/resources/channel_files_ids.h"
#include "terminal/resources/connection_ids.h"
#include "terminal/resources/script_ids.h"
#include "terminal/script/interpreter/keywords.h"

namespace terminal::ycl {

// The values are the ids of the messages.
enum class Error {
  None = 0,
  Syntax = IDS_YCL_SYNTAX,
  KeyMissing = IDS_YCL_KEY_MISSING,
  ToMissing = IDS_YCL_TO_MISSING,
  ActionMissing = IDS_YCL_ACTION_MISSING,
  BadAction = IDS_YCL_BAD_ACTION,
  BadKey = IDS_YCL_BAD_KEY,
  StringMissing = IDS_YCL_STRING_MISSING,
  KeyReserved = IDS_YCL_KEY_RESERVED,
  UnknownCommand = IDS_YCL_UNKNOWN_COMMAND,
  TooLong = IDS_YCL_TOO_LONG,
  Runtime = IDS_YCL_RUNTIME,
  AlreadyWaiting = IDS_CONNECTION_SCRIPT_REFUSED,
  ScriptTooLarge = IDS_YCL_SCRIPT_TOO_LARGE,
  GosubTooDeep = IDS_YCL_GOSUB_TOO_DEEP,
  ScriptsTooDeep = IDS_YCL_SCRIPTS_TOO_DEEP,
  CannotStart = IDS_YCL_CANNOT_START,
  NoMatch = IDS_YCL_NO_MATCH,
  NotText = IDS_YCL_NOT_TEXT,
  NoRoom = IDS_YCL_NO_ROOM,
  UnknownTransport = IDS_YCL_UNKNOWN_TRANSPORT,
  BadProtectedScript = IDS_YCL_BAD_PROTECTED_SCRIPT,
  WrongPassword = IDS_YCL_WRONG_PASSWORD,
};

inline constexpr std::string_view kBlanks = " \t";
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

class Statement {
 public:
  explicit Statement(std::string text) : text_(std::move(text)) { SkipBlanks(); }

  Command command = Command::NotLexed;
  bool showMessages = false;
  std::optional<std::string> errorArgument;  // for the message, in place of the statement

  explicit operator bool() const { return error_ == Error::None; }
  Error GetError() const { return error_; }
  void Fail(Error error = Error::Syntax);
  // A runtime error, unless a service has left a status that says more.
  void FailAtRuntime();
  // Passes the condition on, and makes it a syntax error when it is false.
  bool Require(bool condition);

  const std::string& Text() const { return text_; }
  std::string_view Rest() const { return std::string_view{text_}.substr(at_); }
  size_t Position() const { return at_; }
  void Seek(size_t position);
  std::string TakeRest();
  char Peek() const { return text_[at_]; }
  bool AtEnd() const { return at_ == text_.size(); }
  // Whether there are more arguments to read.
  bool More() const { return *this && !AtEnd(); }
  // Whether the whole statement has been read without an error.
  bool End() { return Require(AtEnd()) && *this; }

  // Words, in upper case.
  std::string Keyword();
  // The qualifier or function at the cursor; empty, with the cursor unmoved, when there is none.
  std::string Qualifier();
  // A switch, "/" and a letter, as the id of its qualifier; -1 when no "/" stands at the cursor. An unknown switch
  // is a syntax error.
  int Switch();
  bool Accept(char c);
  bool Accept(std::string_view qualifier);
  // Only when a blank or the end follows, for places where a name could stand instead.
  bool AcceptAlone(std::string_view qualifier);
  void Expect(char c) { Require(Accept(c)); }

  // Arguments.
  struct NameForm {
    bool expression = true;
    bool slash = true;
  };
  std::string FileName(NameForm form);
  std::string FileName() { return FileName({}); }
  // Whether the last file name was written in braces; "{}" leaves the name to be asked for.
  bool Braced() const { return braced_; }
  // A file name among the arguments of a function: a string expression, or up to ",", ")" or a blank.
  std::string FunctionFileName();
  std::string WordValue();
  std::string TextArgument();
  // The text behind a slash that follows a name directly.
  std::string Options();
  std::optional<int> TryVariable();
  int Variable();
  // In milliseconds.
  int Time();
  std::optional<int> TryTime() { return Try(&Statement::Time); }

  // Expressions.
  std::string String();
  int Integer();
  int Integer(int minimum, int maximum);
  bool Condition();
  // The rest of the statement, as a string, an integer or a condition.
  std::string Expression();
  std::optional<std::string> TryString() { return Try(&Statement::String); }
  std::optional<int> TryInteger() { return Try<int>(&Statement::Integer); }

  // Keeps the value of a qualifier that may be given once.
  template <class T, class Value>
  void Once(std::optional<T>& slot, Value&& value) {
    if (Require(!slot)) slot = std::forward<Value>(value);
  }

 private:
  class Nesting;

  // A failure leaves neither an error nor the cursor moved.
  template <class T>
  std::optional<T> Try(T (Statement::*read)()) {
    if (!*this) return std::nullopt;
    const size_t start = at_;
    T value = (this->*read)();
    if (*this) return value;
    at_ = start;
    error_ = Error::None;
    return std::nullopt;
  }

  void SkipBlanks();
  std::string_view TakeUntil(std::string_view stops);
  std::optional<int> TimeField(int limit);
  char EscapedCharacter(bool withCodes);
  std::string Quoted();
  std::string StringTerm();
  std::string StringFunction(const std::string& name);
  int Product();
  int Factor();
  int IntegerFunction(const std::string& name);
  bool Conjunction();
  bool Negation();
  bool Compare(int order);
  bool IntegerComparison();
  bool StringComparison();

  std::string text_;
  size_t at_ = 0;
  Error error_ = Error::None;
  int depth_ = 0;
  bool literalBackslash_ = false;
  bool braced_ = false;
};

}  // namespace terminal::ycl
