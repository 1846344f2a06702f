#include "terminal/companions/nb230ex/language/program.h"

#include <cctype>
#include <cmath>
#include <ctime>
#include <functional>

#include "terminal/companions/nb230ex/language/parser.h"
#include "terminal/companions/nb230ex/language/syntax.h"

namespace nb {

struct Program::Data {
  Module module;
};

namespace {

constexpr int kDeepestCalls = 200;
// Routines, blocks and expressions together: the engine runs on the program's own thread and its stack.
constexpr int kDeepestNesting = 600;

std::string Upper(std::string_view text) {
  std::string upper{text};
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

std::string Lower(std::string_view text) {
  std::string lower{text};
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// A failure that unwinds to the statement that can take it: On Error Resume Next, or the end of the run.
struct Failure {
  ScriptError error;
};

enum class Flow { Normal, ExitSub, ExitFor, ExitDo };

// A variable's storage; arguments passed by reference share it.
using Slot = std::shared_ptr<Value>;

struct Frame {
  const Routine* routine = nullptr;
  std::map<std::string, Slot> locals;
  std::vector<Value> withObjects;
  bool resumeNext = false;
};

class Runner {
 public:
  Runner(const Module& module, Host& host, std::string command) : module_(module), host_(host), command_(command) {}

  std::optional<ScriptError> Run(std::string_view name) {
    try {
      // Module-level declarations belong to every routine.
      frames_.push_back(&globals_);
      for (const auto& statement : module_.declarations) Execute(*statement);
      frames_.pop_back();
      const auto found = module_.routines.find(Upper(name));
      if (found == module_.routines.end())
        return ScriptError{kErrorUndefinedRoutine, 0, "No routine " + std::string{name}};
      std::vector<Slot> arguments;
      CallRoutine(*found->second, arguments);
    } catch (const Failure& failure) {
      return failure.error;
    }
    return std::nullopt;
  }

 private:
  [[noreturn]] void Throw(int number, std::string text) { throw Failure{{number, line_, std::move(text)}}; }

  Frame& Current() { return *frames_.back(); }

  class Nesting {
   public:
    explicit Nesting(Runner& runner) : runner_(runner) {
      if (++runner_.nesting_ > kDeepestNesting) {
        --runner_.nesting_;
        runner_.Throw(kErrorOverflow, "The script nests too deeply");
      }
    }
    ~Nesting() { --runner_.nesting_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    Runner& runner_;
  };

  // Statements.
  Flow ExecuteBlock(const Block& block) {
    const Nesting nesting{*this};
    for (const auto& statement : block) {
      const Flow flow = ExecuteGuarded(*statement);
      if (flow != Flow::Normal) return flow;
    }
    return Flow::Normal;
  }

  Flow ExecuteGuarded(const Statement& statement) {
    line_ = statement.line;
    if (!host_.MayGoOn()) Throw(kErrorAborted, "The script was stopped");
    if (!Current().resumeNext) return Execute(statement);
    try {
      return Execute(statement);
    } catch (const Failure& failure) {
      if (failure.error.number == kErrorAborted) throw;
      lastError_ = failure.error;
      return Flow::Normal;
    }
  }

  Flow Execute(const Statement& statement) {
    line_ = statement.line;
    switch (statement.kind) {
      case Statement::Kind::Assign:
        Assign(*statement.target, Evaluate(*statement.value));
        return Flow::Normal;
      case Statement::Kind::Call:
        CallStatement(*statement.target);
        return Flow::Normal;
      case Statement::Kind::If:
        for (const auto& [condition, block] : statement.branches) {
          if (ToTruth(Evaluate(*condition))) return ExecuteBlock(block);
        }
        return ExecuteBlock(statement.body);
      case Statement::Kind::For:
        return ExecuteFor(statement);
      case Statement::Kind::Do:
        return ExecuteDo(statement);
      case Statement::Kind::Select:
        return ExecuteSelect(statement);
      case Statement::Kind::With: {
        Current().withObjects.push_back(Evaluate(*statement.target));
        const Flow flow = ExecuteBlock(statement.body);
        Current().withObjects.pop_back();
        return flow;
      }
      case Statement::Kind::Exit:
        if (statement.name == "FOR") return Flow::ExitFor;
        if (statement.name == "DO") return Flow::ExitDo;
        return Flow::ExitSub;
      case Statement::Kind::Dim:
        for (const Declared& declared : statement.declared) Declare(declared);
        return Flow::Normal;
      case Statement::Kind::Const:
        Current().locals[statement.name] = std::make_shared<Value>(Evaluate(*statement.value));
        return Flow::Normal;
      case Statement::Kind::OnError:
        Current().resumeNext = statement.name == "RESUME";
        return Flow::Normal;
      case Statement::Kind::Nothing:
        return Flow::Normal;
    }
    return Flow::Normal;
  }

  void Declare(const Declared& declared) {
    Value value;
    if (declared.isArray) {
      auto array = std::make_shared<Array>();
      int64_t lower = 0;
      int64_t upper = -1;
      if (!declared.bounds.empty()) {
        const bool hasLower = declared.boundHasLower[0];
        lower = hasLower ? Integer(Evaluate(*declared.bounds[0])) : 0;
        upper = Integer(Evaluate(*declared.bounds[hasLower ? 1 : 0]));
      }
      if (upper - lower + 1 > 1 << 20) Throw(kErrorOverflow, "The array is too large");
      array->lower = static_cast<int>(lower);
      array->items.resize(upper >= lower ? static_cast<size_t>(upper - lower + 1) : 0);
      value = array;
    }
    Current().locals[declared.name] = std::make_shared<Value>(std::move(value));
  }

  Flow ExecuteFor(const Statement& statement) {
    const double from = Number(Evaluate(*statement.from));
    const double to = Number(Evaluate(*statement.to));
    const double step = statement.step ? Number(Evaluate(*statement.step)) : 1;
    const bool integral = std::floor(from) == from && std::floor(step) == step;
    const auto store = [&](double value) {
      Assign(*statement.target, integral ? Value{static_cast<int64_t>(value)} : Value{value});
    };
    store(from);
    for (;;) {
      const double now = Number(Evaluate(*statement.target));
      if (step >= 0 ? now > to : now < to) return Flow::Normal;
      const Flow flow = ExecuteBlock(statement.body);
      if (flow == Flow::ExitFor) return Flow::Normal;
      if (flow != Flow::Normal) return flow;
      store(Number(Evaluate(*statement.target)) + step);
    }
  }

  Flow ExecuteDo(const Statement& statement) {
    const auto holds = [&] {
      if (!statement.condition) return true;
      const bool value = ToTruth(Evaluate(*statement.condition));
      return statement.until ? !value : value;
    };
    if (statement.conditionFirst && !holds()) return Flow::Normal;
    for (;;) {
      const Flow flow = ExecuteBlock(statement.body);
      if (flow == Flow::ExitDo) return Flow::Normal;
      if (flow != Flow::Normal) return flow;
      if (!holds()) return Flow::Normal;
      if (!host_.MayGoOn()) Throw(kErrorAborted, "The script was stopped");
    }
  }

  Flow ExecuteSelect(const Statement& statement) {
    const Value value = Evaluate(*statement.value);
    for (const CaseBlock& block : statement.cases) {
      bool matched = block.clauses.empty();
      for (const CaseClause& clause : block.clauses) {
        if (matched) break;
        switch (clause.kind) {
          case CaseClause::Kind::Value:
            matched = Compare(value, Evaluate(*clause.first)) == 0;
            break;
          case CaseClause::Kind::Range:
            matched = Compare(value, Evaluate(*clause.first)) >= 0 && Compare(value, Evaluate(*clause.second)) <= 0;
            break;
          case CaseClause::Kind::Is:
            matched = ToTruth(Binary(clause.op, value, Evaluate(*clause.first)));
            break;
        }
      }
      if (matched) return ExecuteBlock(block.body);
    }
    return Flow::Normal;
  }

  // Calls.
  void CallStatement(const Expression& expression) {
    if (expression.kind == Expression::Kind::Call) {
      EvaluateCall(expression, true);
    } else {
      Evaluate(expression, true);
    }
  }

  Value CallRoutine(const Routine& routine, std::vector<Slot>& arguments) {
    if (frames_.size() > kDeepestCalls) Throw(kErrorOverflow, "Routines are nested too deeply");
    if (arguments.size() > routine.parameters.size()) Throw(kErrorIllegalCall, "Too many arguments");
    Frame frame;
    frame.routine = &routine;
    for (size_t i = 0; i < routine.parameters.size(); ++i) {
      const Parameter& parameter = routine.parameters[i];
      Slot slot;
      if (i < arguments.size() && arguments[i]) {
        slot = parameter.byValue ? std::make_shared<Value>(*arguments[i]) : arguments[i];
      } else if (parameter.optional) {
        slot = std::make_shared<Value>(parameter.defaultValue ? Evaluate(*parameter.defaultValue) : Value{});
      } else {
        Throw(kErrorIllegalCall, "Argument missing: " + parameter.name);
      }
      frame.locals[parameter.name] = slot;
    }
    Slot result = std::make_shared<Value>();
    if (routine.isFunction) frame.locals[routine.name] = result;
    frames_.push_back(&frame);
    const int callerLine = line_;
    try {
      ExecuteBlock(routine.body);
    } catch (...) {
      frames_.pop_back();
      throw;
    }
    frames_.pop_back();
    line_ = callerLine;
    return *result;
  }

  std::optional<Slot> FindVariable(const std::string& name) {
    for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame) {
      const auto found = (*frame)->locals.find(name);
      if (found != (*frame)->locals.end()) return found->second;
      // Inside a routine only its own variables and the module's are seen.
      if ((*frame)->routine) {
        const auto global = globals_.locals.find(name);
        if (global != globals_.locals.end()) return global->second;
        return std::nullopt;
      }
    }
    const auto global = globals_.locals.find(name);
    if (global != globals_.locals.end()) return global->second;
    return std::nullopt;
  }

  Slot VariableSlot(const std::string& name, bool create) {
    if (auto slot = FindVariable(name)) return *slot;
    if (!create || module_.optionExplicit) Throw(kErrorUndefinedVariable, "Variable not defined: " + name);
    Slot slot = std::make_shared<Value>();
    Current().locals[name] = slot;
    return slot;
  }

  // Where a value may be stored: a variable, an array element, or an object's property.
  void Assign(const Expression& target, Value value) {
    if (target.kind == Expression::Kind::Name) {
      *VariableSlot(target.name, true) = std::move(value);
      return;
    }
    if (target.kind == Expression::Kind::Member) {
      const Value object = MemberBase(target);
      std::vector<Value> arguments{std::move(value)};
      InvokeObject(object, target.name, arguments, Access::Put);
      return;
    }
    if (target.kind == Expression::Kind::Call && target.base->kind == Expression::Kind::Name) {
      if (auto slot = FindVariable(target.base->name); slot && std::holds_alternative<ArrayRef>(**slot)) {
        *Element(std::get<ArrayRef>(**slot), target.arguments) = std::move(value);
        return;
      }
    }
    if (target.kind == Expression::Kind::Call && target.base->kind == Expression::Kind::Member) {
      const Value object = MemberBase(*target.base);
      std::vector<Value> arguments = EvaluateArguments(target.arguments);
      arguments.push_back(std::move(value));
      InvokeObject(object, target.base->name, arguments, Access::Put);
      return;
    }
    Throw(kErrorSyntax, "Cannot assign to this");
  }

  Value* Element(const ArrayRef& array, const std::vector<ExpressionPtr>& indexes) {
    if (indexes.size() != 1 || !indexes[0]) Throw(kErrorSubscript, "Subscript out of range");
    const int64_t index = Integer(Evaluate(*indexes[0])) - array->lower;
    if (index < 0 || index >= static_cast<int64_t>(array->items.size()))
      Throw(kErrorSubscript, "Subscript out of range");
    return &array->items[static_cast<size_t>(index)];
  }

  Value MemberBase(const Expression& member) {
    if (member.base) return Evaluate(*member.base);
    if (Current().withObjects.empty()) Throw(kErrorObjectRequired, "Object required");
    return Current().withObjects.back();
  }

  Value InvokeObject(const Value& object, const std::string& member, std::vector<Value>& arguments, Access access) {
    const auto* reference = std::get_if<ObjectRef>(&object);
    if (!reference || !reference->handle) Throw(kErrorObjectRequired, "Object required");
    std::string error;
    auto result = host_.Invoke(*reference, member, arguments, access, error);
    if (!result) Throw(host_.LastFailureNumber(), error.empty() ? "The object refused " + member : error);
    return *result;
  }

  std::vector<Value> EvaluateArguments(const std::vector<ExpressionPtr>& expressions) {
    std::vector<Value> values;
    for (const auto& expression : expressions) values.push_back(expression ? Evaluate(*expression) : Value{});
    return values;
  }

  // A call with arguments: a routine, an array element, a built-in function or an object's member.
  Value EvaluateCall(const Expression& call, bool asStatement = false) {
    const Expression& callee = *call.base;
    if (callee.kind == Expression::Kind::Member) {
      const Value object = MemberBase(callee);
      std::vector<Value> arguments = EvaluateArguments(call.arguments);
      return InvokeObject(object, callee.name, arguments, Access::Call);
    }
    if (callee.kind == Expression::Kind::Name) {
      if (auto slot = FindVariable(callee.name); slot && std::holds_alternative<ArrayRef>(**slot))
        return *Element(std::get<ArrayRef>(**slot), call.arguments);
      if (const auto routine = module_.routines.find(callee.name); routine != module_.routines.end()) {
        std::vector<Slot> arguments;
        for (const auto& argument : call.arguments) arguments.push_back(ArgumentSlot(argument.get()));
        return CallRoutine(*routine->second, arguments);
      }
      std::vector<Value> arguments = EvaluateArguments(call.arguments);
      if (auto value = BuiltIn(callee.name, arguments)) return *value;
      Throw(kErrorUndefinedRoutine, "Unknown routine " + callee.name);
    }
    if (callee.kind == Expression::Kind::Call && !asStatement) {
      // An element of what a call gives: an array that a function returned.
      const Value inner = EvaluateCall(callee);
      if (const auto* array = std::get_if<ArrayRef>(&inner)) return *Element(*array, call.arguments);
    }
    Throw(kErrorSyntax, "Cannot call this");
  }

  // A variable is passed by reference; anything else as a new value.
  Slot ArgumentSlot(const Expression* argument) {
    if (!argument) return nullptr;
    if (argument->kind == Expression::Kind::Name) {
      if (auto slot = FindVariable(argument->name)) return *slot;
    }
    return std::make_shared<Value>(Evaluate(*argument));
  }

  // Expressions.
  Value Evaluate(const Expression& expression, bool asStatement = false) {
    const Nesting nesting{*this};
    switch (expression.kind) {
      case Expression::Kind::Literal:
        return expression.value;
      case Expression::Kind::Name:
        return EvaluateName(expression.name, asStatement);
      case Expression::Kind::Member: {
        const Value object = MemberBase(expression);
        std::vector<Value> arguments;
        return InvokeObject(object, expression.name, arguments, asStatement ? Access::Call : Access::Get);
      }
      case Expression::Kind::Call:
        return EvaluateCall(expression, asStatement);
      case Expression::Kind::Unary: {
        const Value operand = Evaluate(*expression.base);
        if (expression.name == "NOT") {
          if (const auto* truth = std::get_if<bool>(&operand)) return !*truth;
          return ~Integer(operand);
        }
        if (const auto* integer = std::get_if<int64_t>(&operand)) return -*integer;
        return -Number(operand);
      }
      case Expression::Kind::Binary: {
        const Value left = Evaluate(*expression.base);
        const Value right = Evaluate(*expression.right);
        return Binary(expression.name, left, right);
      }
    }
    return {};
  }

  Value EvaluateName(const std::string& name, bool asStatement) {
    if (auto slot = FindVariable(name)) return **slot;
    if (const auto routine = module_.routines.find(name); routine != module_.routines.end()) {
      std::vector<Slot> arguments;
      return CallRoutine(*routine->second, arguments);
    }
    if (name == "ERR") return Value{static_cast<int64_t>(lastError_.number)};
    if (auto constant = host_.Constant(name)) return Value{*constant};
    if (auto object = host_.GlobalObject(name)) return Value{*object};
    std::vector<Value> none;
    if (auto value = BuiltIn(name, none)) return *value;
    if (asStatement) Throw(kErrorUndefinedRoutine, "Unknown routine " + name);
    return *VariableSlot(name, true);
  }

  int Compare(const Value& a, const Value& b) {
    if (std::holds_alternative<std::string>(a) && std::holds_alternative<std::string>(b)) {
      const int order = std::get<std::string>(a).compare(std::get<std::string>(b));
      return order < 0 ? -1 : order > 0 ? 1 : 0;
    }
    const auto x = ToNumber(a);
    const auto y = ToNumber(b);
    if (!x || !y) {
      const int order = ToText(a).compare(ToText(b));
      return order < 0 ? -1 : order > 0 ? 1 : 0;
    }
    return *x < *y ? -1 : *x > *y ? 1 : 0;
  }

  Value Binary(const std::string& op, const Value& left, const Value& right) {
    if (op == "&") return ToText(left) + ToText(right);
    if (op == "=") return Compare(left, right) == 0;
    if (op == "<>") return Compare(left, right) != 0;
    if (op == "<") return Compare(left, right) < 0;
    if (op == ">") return Compare(left, right) > 0;
    if (op == "<=") return Compare(left, right) <= 0;
    if (op == ">=") return Compare(left, right) >= 0;
    if (op == "AND" || op == "OR" || op == "XOR") {
      if (std::holds_alternative<bool>(left) && std::holds_alternative<bool>(right)) {
        const bool a = std::get<bool>(left);
        const bool b = std::get<bool>(right);
        return op == "AND" ? a && b : op == "OR" ? a || b : a != b;
      }
      const int64_t a = Integer(left);
      const int64_t b = Integer(right);
      return op == "AND" ? a & b : op == "OR" ? a | b : a ^ b;
    }
    if (op == "+" && std::holds_alternative<std::string>(left) && std::holds_alternative<std::string>(right))
      return std::get<std::string>(left) + std::get<std::string>(right);
    const bool integral = !std::holds_alternative<double>(left) && !std::holds_alternative<double>(right) &&
                          !std::holds_alternative<std::string>(left) && !std::holds_alternative<std::string>(right);
    if (op == "\\" || op == "MOD") {
      const int64_t divisor = Integer(right);
      if (divisor == 0) Throw(kErrorDivisionByZero, "Division by zero");
      const int64_t dividend = Integer(left);
      if (dividend == INT64_MIN && divisor == -1) return op == "MOD" ? Value{int64_t{0}} : Value{dividend};
      return op == "\\" ? dividend / divisor : dividend % divisor;
    }
    const double a = Number(left);
    const double b = Number(right);
    double result = 0;
    if (op == "+") {
      result = a + b;
    } else if (op == "-") {
      result = a - b;
    } else if (op == "*") {
      result = a * b;
    } else if (op == "/") {
      if (b == 0) Throw(kErrorDivisionByZero, "Division by zero");
      return a / b;
    } else if (op == "^") {
      return std::pow(a, b);
    }
    if (integral && std::fabs(result) < 9e18) return static_cast<int64_t>(result);
    return result;
  }

  double Number(const Value& value) {
    const auto number = ToNumber(value);
    if (!number) Throw(kErrorTypeMismatch, "Type mismatch");
    return *number;
  }
  int64_t Integer(const Value& value) {
    const auto number = ToInteger(value);
    if (!number) Throw(kErrorTypeMismatch, "Type mismatch");
    return *number;
  }
  std::string Text(const std::vector<Value>& arguments, size_t index) {
    return index < arguments.size() ? ToText(arguments[index]) : std::string{};
  }
  int64_t IntegerArgument(const std::vector<Value>& arguments, size_t index, int64_t otherwise) {
    return index < arguments.size() && !std::holds_alternative<Empty>(arguments[index]) ? Integer(arguments[index])
                                                                                        : otherwise;
  }

  std::optional<Value> BuiltIn(std::string name, std::vector<Value>& arguments);

  const Module& module_;
  Host& host_;
  std::string command_;
  std::vector<Frame*> frames_;
  Frame globals_;
  int line_ = 0;
  int nesting_ = 0;
  ScriptError lastError_;
};

std::optional<Value> Runner::BuiltIn(std::string name, std::vector<Value>& arguments) {
  if (name.ends_with('$')) name.pop_back();
  const auto need = [&](size_t count) {
    if (arguments.size() < count) Throw(kErrorIllegalCall, "Argument missing for " + name);
  };
  if (name == "COMMAND") return command_;
  if (name == "LEN") {
    need(1);
    return static_cast<int64_t>(ToText(arguments[0]).size());
  }
  if (name == "LEFT" || name == "RIGHT") {
    need(2);
    const std::string text = ToText(arguments[0]);
    const auto count = static_cast<size_t>(std::clamp<int64_t>(Integer(arguments[1]), 0, text.size()));
    return name == "LEFT" ? text.substr(0, count) : text.substr(text.size() - count);
  }
  if (name == "MID") {
    need(2);
    const std::string text = ToText(arguments[0]);
    const int64_t start = Integer(arguments[1]);
    if (start < 1) Throw(kErrorIllegalCall, "Invalid start");
    if (static_cast<size_t>(start) > text.size()) return std::string{};
    const int64_t count = IntegerArgument(arguments, 2, static_cast<int64_t>(text.size()));
    return text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(std::max<int64_t>(count, 0)));
  }
  if (name == "INSTR") {
    need(2);
    const bool withStart = arguments.size() >= 3;
    const int64_t start = withStart ? Integer(arguments[0]) : 1;
    const std::string text = ToText(arguments[withStart ? 1 : 0]);
    const std::string wanted = ToText(arguments[withStart ? 2 : 1]);
    if (start < 1) Throw(kErrorIllegalCall, "Invalid start");
    const size_t at = static_cast<size_t>(start - 1) <= text.size() ? text.find(wanted, start - 1) : std::string::npos;
    return at == std::string::npos ? int64_t{0} : static_cast<int64_t>(at + 1);
  }
  if (name == "UCASE") return Upper(Text(arguments, 0));
  if (name == "LCASE") return Lower(Text(arguments, 0));
  if (name == "TRIM" || name == "LTRIM" || name == "RTRIM") {
    std::string text = Text(arguments, 0);
    if (name != "RTRIM") text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
    if (name != "LTRIM") text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  if (name == "CHR") {
    need(1);
    return std::string(1, static_cast<char>(Integer(arguments[0]) & 0xFF));
  }
  if (name == "ASC") {
    const std::string text = Text(arguments, 0);
    if (text.empty()) Throw(kErrorIllegalCall, "Asc of an empty string");
    return static_cast<int64_t>(static_cast<unsigned char>(text[0]));
  }
  if (name == "SPACE")
    return std::string(static_cast<size_t>(std::clamp<int64_t>(IntegerArgument(arguments, 0, 0), 0, 1 << 20)), ' ');
  if (name == "STRING") {
    need(2);
    const std::string character = ToText(arguments[1]);
    const char c = IsNumeric(arguments[1]) ? static_cast<char>(Integer(arguments[1]))
                   : character.empty()     ? ' '
                                           : character[0];
    return std::string(static_cast<size_t>(std::clamp<int64_t>(Integer(arguments[0]), 0, 1 << 20)), c);
  }
  if (name == "STR") {
    const std::string text = ToText(arguments.empty() ? Value{} : arguments[0]);
    return Number(arguments.empty() ? Value{} : arguments[0]) >= 0 ? " " + text : text;
  }
  if (name == "CSTR") return Text(arguments, 0);
  if (name == "VAL") return ToNumber(Value{Text(arguments, 0)}).value_or(0.0);
  if (name == "CINT" || name == "CLNG") return IntegerArgument(arguments, 0, 0);
  if (name == "CDBL") return Number(arguments.empty() ? Value{} : arguments[0]);
  if (name == "CBOOL") return !arguments.empty() && ToTruth(arguments[0]);
  if (name == "ISEMPTY") return arguments.empty() || std::holds_alternative<Empty>(arguments[0]);
  if (name == "ISNUMERIC") return !arguments.empty() && ToNumber(arguments[0]).has_value();
  if (name == "UBOUND" || name == "LBOUND") {
    need(1);
    const auto* array = std::get_if<ArrayRef>(&arguments[0]);
    if (!array) Throw(kErrorTypeMismatch, "Not an array");
    const int64_t lower = (*array)->lower;
    return name == "LBOUND" ? lower : lower + static_cast<int64_t>((*array)->items.size()) - 1;
  }
  if (name == "MSGBOX") {
    need(1);
    return static_cast<int64_t>(host_.ShowMessage(ToText(arguments[0]), Text(arguments, 2),
                                                  static_cast<int>(IntegerArgument(arguments, 1, 0))));
  }
  if (name == "SENDKEYS") {
    need(1);
    host_.SendKeys(ToText(arguments[0]));
    return Value{};
  }
  if (name == "DATE" || name == "TIME" || name == "NOW" || name == "TIMER") {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char buffer[32];
    if (name == "TIMER") return static_cast<double>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    std::strftime(buffer, sizeof buffer,
                  name == "DATE"   ? "%m-%d-%Y"
                  : name == "TIME" ? "%H:%M:%S"
                                   : "%m-%d-%Y %H:%M:%S",
                  &local);
    return std::string{buffer};
  }
  return std::nullopt;
}

}  // namespace

Program::Program() : data_(std::make_unique<Data>()) {}
Program::~Program() = default;
Program::Program(Program&&) noexcept = default;
Program& Program::operator=(Program&&) noexcept = default;

std::optional<Program> Program::Compile(std::string_view source, ScriptError& error) {
  auto module = ParseModule(source, error);
  if (!module) return std::nullopt;
  Program program;
  program.data_->module = std::move(*module);
  return program;
}

bool Program::HasRoutine(std::string_view name) const { return data_->module.routines.contains(Upper(name)); }

std::optional<ScriptError> Program::Run(Host& host, std::string_view command, std::string_view routine) const {
  return Runner{data_->module, host, std::string{command}}.Run(routine);
}

}  // namespace nb
