// The BASIC language of the engine: a program compiled from its text, and run against a host that supplies objects,
// constants and the user interface. See docs/basic-language.md for the language.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/companions/nb230ex/language/value.h"

namespace nb {

enum class Access { Get, Put, Call };

struct ScriptError {
  int number = 0;
  int line = 0;
  std::string text;
};

// Error numbers of the language.
enum ErrorNumber : int {
  kErrorSyntax = 2,
  kErrorReturnWithoutGosub = 3,
  kErrorIllegalCall = 5,
  kErrorOverflow = 6,
  kErrorSubscript = 9,
  kErrorDivisionByZero = 11,
  kErrorTypeMismatch = 13,
  kErrorUndefinedVariable = 35,
  kErrorUndefinedRoutine = 36,
  kErrorObjectRequired = 424,
  kErrorMemberMissing = 438,
  kErrorObjectFailed = 440,
  kErrorAborted = 1001,
};

// What a script reaches beyond itself.
class Host {
 public:
  virtual ~Host() = default;
  // An object that scripts name directly, such as "Application".
  virtual std::optional<ObjectRef> GlobalObject(std::string_view name) = 0;
  // A member of an object. A failure is reported in `error`, and the script's error number is returned through it.
  virtual std::optional<Value> Invoke(ObjectRef object, std::string_view member, std::vector<Value>& arguments,
                                      Access access, std::string& error) = 0;
  // The script's error number for the last member that failed: the object's own number when it gave one.
  virtual int LastFailureNumber() { return kErrorObjectFailed; }
  virtual std::optional<int64_t> Constant(std::string_view name) = 0;
  // False when the script must end.
  virtual bool MayGoOn() = 0;
  virtual int ShowMessage(const std::string& text, const std::string& title, int style) = 0;
  virtual void SendKeys(const std::string& keys) = 0;
};

struct Routine;
struct Statement;

class Program {
 public:
  Program();
  ~Program();
  Program(Program&&) noexcept;
  Program& operator=(Program&&) noexcept;

  // The text may end its lines with CR, LF or both.
  static std::optional<Program> Compile(std::string_view source, ScriptError& error);

  bool HasRoutine(std::string_view name) const;
  // Runs a routine without arguments, "Main" unless another is named. `command` is what Command$ gives.
  std::optional<ScriptError> Run(Host& host, std::string_view command, std::string_view routine = "Main") const;

  struct Data;

 private:
  std::unique_ptr<Data> data_;
};

}  // namespace nb
