#include "terminal/companions/nb230ex/language/parser.h"

#include <cctype>

#include "terminal/companions/nb230ex/language/lexer.h"

namespace nb {
namespace {

// Programs from outside may nest without end; the parser refuses what is too deep for it.
constexpr int kDeepestNesting = 200;

std::string Upper(std::string_view text) {
  std::string upper{text};
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  std::optional<Module> ParseAll(ScriptError& error) {
    Module module;
    while (!failed_ && Peek().kind != TokenKind::EndOfText) {
      if (SkipEnds()) continue;
      if (Word("OPTION")) {
        Expect("EXPLICIT");
        module.optionExplicit = true;
        EndOfStatement();
        continue;
      }
      // Scope words mean nothing here.
      if (Word("PUBLIC") || Word("PRIVATE") || Word("DECLARE")) {
      }
      if (IsWord("SUB") || IsWord("FUNCTION")) {
        auto routine = ParseRoutine();
        if (routine && !failed_) {
          const std::string name = routine->name;
          module.routines[name] = std::move(routine);
        }
        continue;
      }
      if (IsWord("DIM") || IsWord("CONST") || IsWord("GLOBAL")) {
        if (auto statement = ParseStatement()) module.declarations.push_back(std::move(statement));
        continue;
      }
      Fail();
    }
    if (failed_) {
      error = {kErrorSyntax, failLine_, "Syntax error"};
      return std::nullopt;
    }
    return module;
  }

 private:
  const Token& Peek(int ahead = 0) const {
    const size_t at = std::min(position_ + ahead, tokens_.size() - 1);
    return tokens_[at];
  }
  Token Take() {
    const Token token = Peek();
    if (position_ < tokens_.size() - 1) ++position_;
    return token;
  }
  void Fail() {
    if (!failed_) failLine_ = Peek().line;
    failed_ = true;
    // Nothing more is read once the text is known to be wrong.
    position_ = tokens_.size() - 1;
  }
  bool IsWord(std::string_view word, int ahead = 0) const {
    const Token& token = Peek(ahead);
    return token.kind == TokenKind::Name && Upper(token.text) == word;
  }
  bool Word(std::string_view word) {
    if (!IsWord(word)) return false;
    Take();
    return true;
  }
  void Expect(std::string_view word) {
    if (!Word(word)) Fail();
  }
  bool IsSymbol(std::string_view symbol, int ahead = 0) const {
    const Token& token = Peek(ahead);
    return token.kind == TokenKind::Symbol && token.text == symbol;
  }
  bool Symbol(std::string_view symbol) {
    if (!IsSymbol(symbol)) return false;
    Take();
    return true;
  }
  void ExpectSymbol(std::string_view symbol) {
    if (!Symbol(symbol)) Fail();
  }
  bool AtEndOfStatement() const {
    return Peek().kind == TokenKind::EndOfStatement || Peek().kind == TokenKind::EndOfText;
  }
  void EndOfStatement() {
    if (Peek().kind == TokenKind::EndOfStatement) {
      Take();
    } else if (Peek().kind != TokenKind::EndOfText) {
      Fail();
    }
  }
  bool SkipEnds() {
    bool skipped = false;
    while (Peek().kind == TokenKind::EndOfStatement) {
      Take();
      skipped = true;
    }
    return skipped;
  }
  std::string Name() {
    if (Peek().kind != TokenKind::Name) {
      Fail();
      return {};
    }
    return Upper(Take().text);
  }

  class Depth {
   public:
    explicit Depth(Parser& parser) : parser_(parser) {
      if (++parser_.depth_ > kDeepestNesting) parser_.Fail();
    }
    ~Depth() { --parser_.depth_; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;

   private:
    Parser& parser_;
  };

  std::unique_ptr<Routine> ParseRoutine() {
    auto routine = std::make_unique<Routine>();
    routine->line = Peek().line;
    routine->isFunction = Word("FUNCTION");
    if (!routine->isFunction) Expect("SUB");
    routine->name = Name();
    if (Symbol("(")) {
      while (!failed_ && !Symbol(")")) {
        Parameter parameter;
        parameter.optional = Word("OPTIONAL");
        if (Word("BYVAL")) {
          parameter.byValue = true;
        } else {
          Word("BYREF");
        }
        parameter.name = Name();
        if (Symbol("(")) ExpectSymbol(")");
        SkipType();
        if (Symbol("=")) parameter.defaultValue = ParseExpression();
        routine->parameters.push_back(std::move(parameter));
        if (!IsSymbol(")")) ExpectSymbol(",");
      }
    }
    SkipType();
    EndOfStatement();
    routine->body = ParseBlock({routine->isFunction ? "END FUNCTION" : "END SUB"});
    Expect("END");
    Expect(routine->isFunction ? "FUNCTION" : "SUB");
    EndOfStatement();
    return routine;
  }

  void SkipType() {
    if (!Word("AS")) return;
    Word("NEW");
    Name();
  }

  // Whether the statement at the cursor ends the block: "END IF", "ELSE", "LOOP" and so on.
  bool AtBlockEnd(const std::vector<std::string_view>& ends) const {
    for (const std::string_view end : ends) {
      const size_t space = end.find(' ');
      if (space == std::string_view::npos) {
        if (IsWord(end)) return true;
      } else if (IsWord(end.substr(0, space)) && IsWord(end.substr(space + 1), 1)) {
        return true;
      }
    }
    return false;
  }

  Block ParseBlock(const std::vector<std::string_view>& ends) {
    const Depth depth{*this};
    Block block;
    while (!failed_) {
      SkipEnds();
      if (Peek().kind == TokenKind::EndOfText) {
        Fail();
        break;
      }
      if (AtBlockEnd(ends)) break;
      if (auto statement = ParseStatement()) block.push_back(std::move(statement));
    }
    return block;
  }

  std::unique_ptr<Statement> Make(Statement::Kind kind) {
    auto statement = std::make_unique<Statement>();
    statement->kind = kind;
    statement->line = Peek().line;
    return statement;
  }

  std::unique_ptr<Statement> ParseStatement() {
    const Depth depth{*this};
    if (IsWord("DIM") || IsWord("GLOBAL") || IsWord("STATIC") || IsWord("REDIM")) return ParseDim();
    if (Word("CONST")) {
      auto statement = Make(Statement::Kind::Const);
      statement->name = Name();
      SkipType();
      ExpectSymbol("=");
      statement->value = ParseExpression();
      EndOfStatement();
      return statement;
    }
    if (IsWord("IF")) return ParseIf();
    if (IsWord("FOR")) return ParseFor();
    if (IsWord("DO")) return ParseDo();
    if (IsWord("WHILE")) return ParseWhile();
    if (IsWord("SELECT")) return ParseSelect();
    if (Word("WITH")) {
      auto statement = Make(Statement::Kind::With);
      statement->target = ParseExpression();
      EndOfStatement();
      statement->body = ParseBlock({"END WITH"});
      Expect("END");
      Expect("WITH");
      EndOfStatement();
      return statement;
    }
    if (Word("EXIT")) {
      auto statement = Make(Statement::Kind::Exit);
      statement->name = Name();
      if (statement->name != "SUB" && statement->name != "FUNCTION" && statement->name != "FOR" &&
          statement->name != "DO")
        Fail();
      EndOfStatement();
      return statement;
    }
    if (Word("ON")) {
      Expect("ERROR");
      auto statement = Make(Statement::Kind::OnError);
      if (Word("RESUME")) {
        Expect("NEXT");
        statement->name = "RESUME";
      } else {
        Expect("GOTO");
        if (Peek().kind != TokenKind::Number || Take().number != 0) Fail();
        statement->name = "GOTO0";
      }
      EndOfStatement();
      return statement;
    }
    if (Word("CALL")) {
      auto statement = Make(Statement::Kind::Call);
      statement->target = ParsePostfix();
      EndOfStatement();
      return statement;
    }
    const bool set = Word("SET");
    if (!set) Word("LET");
    auto statement = Make(Statement::Kind::Call);
    ExpressionPtr target = ParsePostfix();
    if (Symbol("=")) {
      statement->kind = Statement::Kind::Assign;
      statement->target = std::move(target);
      statement->value = ParseExpression();
      EndOfStatement();
      return statement;
    }
    if (set) Fail();
    // A routine called without parentheses takes the rest of the statement as its arguments.
    if (!AtEndOfStatement()) {
      auto call = std::make_unique<Expression>();
      call->kind = Expression::Kind::Call;
      call->line = statement->line;
      // "f (a), b": the parenthesised part was an argument, not the argument list.
      if (target && target->kind == Expression::Kind::Call && target->arguments.size() == 1 && target->base &&
          spacedCall_) {
        call->arguments.push_back(std::move(target->arguments[0]));
        target = std::move(target->base);
        ExpectSymbol(",");
      }
      call->base = std::move(target);
      do {
        if (IsSymbol(",")) {
          call->arguments.push_back(nullptr);
          continue;
        }
        call->arguments.push_back(ParseExpression());
      } while (!failed_ && Symbol(","));
      target = std::move(call);
    }
    statement->target = std::move(target);
    EndOfStatement();
    return statement;
  }

  std::unique_ptr<Statement> ParseDim() {
    Take();
    Word("PRESERVE");
    auto statement = Make(Statement::Kind::Dim);
    do {
      Declared declared;
      declared.name = Name();
      if (Symbol("(")) {
        declared.isArray = true;
        while (!failed_ && !Symbol(")")) {
          ExpressionPtr bound = ParseExpression();
          if (Word("TO")) {
            declared.bounds.push_back(std::move(bound));
            declared.bounds.push_back(ParseExpression());
            declared.boundHasLower.push_back(true);
          } else {
            declared.bounds.push_back(std::move(bound));
            declared.boundHasLower.push_back(false);
          }
          if (!IsSymbol(")")) ExpectSymbol(",");
        }
      }
      SkipType();
      statement->declared.push_back(std::move(declared));
    } while (!failed_ && Symbol(","));
    EndOfStatement();
    return statement;
  }

  std::unique_ptr<Statement> ParseIf() {
    Take();
    auto statement = Make(Statement::Kind::If);
    ExpressionPtr condition = ParseExpression();
    Expect("THEN");
    if (!AtEndOfStatement()) {
      // The one-line form: statements up to the end of the line, and perhaps an Else part.
      Block then;
      then.push_back(ParseInlineStatement());
      statement->branches.emplace_back(std::move(condition), std::move(then));
      if (Word("ELSE")) statement->body.push_back(ParseInlineStatement());
      EndOfStatement();
      return statement;
    }
    EndOfStatement();
    Block then = ParseBlock({"ELSEIF", "ELSE", "END IF"});
    statement->branches.emplace_back(std::move(condition), std::move(then));
    while (!failed_ && Word("ELSEIF")) {
      ExpressionPtr next = ParseExpression();
      Expect("THEN");
      EndOfStatement();
      Block block = ParseBlock({"ELSEIF", "ELSE", "END IF"});
      statement->branches.emplace_back(std::move(next), std::move(block));
    }
    if (Word("ELSE")) {
      EndOfStatement();
      statement->body = ParseBlock({"END IF"});
    }
    Expect("END");
    Expect("IF");
    EndOfStatement();
    return statement;
  }

  // A statement of a one-line If, which ends at Else or at the end of the line.
  std::unique_ptr<Statement> ParseInlineStatement() {
    const size_t end = FindInlineEnd();
    std::vector<Token> part(tokens_.begin() + position_, tokens_.begin() + end);
    Token stop{TokenKind::EndOfStatement};
    stop.line = Peek().line;
    part.push_back(stop);
    Token last{TokenKind::EndOfText};
    last.line = stop.line;
    part.push_back(last);
    Parser inner{std::move(part)};
    inner.depth_ = depth_;
    auto statement = inner.ParseStatement();
    if (inner.failed_) Fail();
    position_ = end;
    return statement;
  }
  size_t FindInlineEnd() const {
    size_t at = position_;
    while (at < tokens_.size() - 1 && tokens_[at].kind != TokenKind::EndOfStatement &&
           !(tokens_[at].kind == TokenKind::Name && Upper(tokens_[at].text) == "ELSE"))
      ++at;
    return at;
  }

  std::unique_ptr<Statement> ParseFor() {
    Take();
    auto statement = Make(Statement::Kind::For);
    auto counter = std::make_unique<Expression>();
    counter->kind = Expression::Kind::Name;
    counter->line = statement->line;
    counter->name = Name();
    statement->target = std::move(counter);
    ExpectSymbol("=");
    statement->from = ParseExpression();
    Expect("TO");
    statement->to = ParseExpression();
    if (Word("STEP")) statement->step = ParseExpression();
    EndOfStatement();
    statement->body = ParseBlock({"NEXT"});
    Expect("NEXT");
    if (!AtEndOfStatement()) Name();
    EndOfStatement();
    return statement;
  }

  std::unique_ptr<Statement> ParseDo() {
    Take();
    auto statement = Make(Statement::Kind::Do);
    if (Word("WHILE") || (statement->until = Word("UNTIL"))) {
      statement->condition = ParseExpression();
    }
    EndOfStatement();
    statement->body = ParseBlock({"LOOP"});
    Expect("LOOP");
    if (!statement->condition && (Word("WHILE") || (statement->until = Word("UNTIL")))) {
      statement->conditionFirst = false;
      statement->condition = ParseExpression();
    }
    EndOfStatement();
    return statement;
  }

  std::unique_ptr<Statement> ParseWhile() {
    Take();
    auto statement = Make(Statement::Kind::Do);
    statement->condition = ParseExpression();
    EndOfStatement();
    statement->body = ParseBlock({"WEND"});
    Expect("WEND");
    EndOfStatement();
    return statement;
  }

  std::unique_ptr<Statement> ParseSelect() {
    Take();
    Expect("CASE");
    auto statement = Make(Statement::Kind::Select);
    statement->value = ParseExpression();
    EndOfStatement();
    SkipEnds();
    while (!failed_ && Word("CASE")) {
      CaseBlock block;
      if (!Word("ELSE")) {
        do {
          CaseClause clause;
          if (Word("IS")) {
            clause.kind = CaseClause::Kind::Is;
            clause.op = Take().text;
            clause.first = ParseExpression();
          } else {
            clause.first = ParseExpression();
            if (Word("TO")) {
              clause.kind = CaseClause::Kind::Range;
              clause.second = ParseExpression();
            }
          }
          block.clauses.push_back(std::move(clause));
        } while (!failed_ && Symbol(","));
      }
      EndOfStatement();
      block.body = ParseBlock({"CASE", "END SELECT"});
      statement->cases.push_back(std::move(block));
    }
    Expect("END");
    Expect("SELECT");
    EndOfStatement();
    return statement;
  }

  // Expressions, from the loosest operator to the tightest.
  ExpressionPtr ParseExpression() {
    const Depth depth{*this};
    return ParseBinary(0);
  }

  static int Precedence(const Token& token) {
    if (token.kind == TokenKind::Name) {
      const std::string word = Upper(token.text);
      if (word == "OR" || word == "XOR") return 1;
      if (word == "AND") return 2;
      if (word == "MOD") return 8;
      return -1;
    }
    if (token.kind != TokenKind::Symbol) return -1;
    const std::string& s = token.text;
    if (s == "=" || s == "<>" || s == "<" || s == ">" || s == "<=" || s == ">=") return 4;
    if (s == "&") return 5;
    if (s == "+" || s == "-") return 6;
    if (s == "\\") return 7;
    if (s == "*" || s == "/") return 9;
    if (s == "^") return 11;
    return -1;
  }

  ExpressionPtr ParseBinary(int minimum) {
    const Depth depth{*this};
    ExpressionPtr left = ParseUnary();
    for (;;) {
      const int precedence = Precedence(Peek());
      if (failed_ || precedence < 0 || precedence < minimum) return left;
      const Token op = Take();
      ExpressionPtr right = ParseBinary(precedence + 1);
      auto binary = std::make_unique<Expression>();
      binary->kind = Expression::Kind::Binary;
      binary->line = op.line;
      binary->name = op.kind == TokenKind::Name ? Upper(op.text) : op.text;
      binary->base = std::move(left);
      binary->right = std::move(right);
      left = std::move(binary);
    }
  }

  ExpressionPtr ParseUnary() {
    const Depth depth{*this};
    if (Word("NOT")) return Unary("NOT", ParseBinary(3));
    if (Symbol("-")) return Unary("-", ParseBinary(10));
    if (Symbol("+")) return ParseUnary();
    return ParsePostfix();
  }

  ExpressionPtr Unary(std::string op, ExpressionPtr operand) {
    auto unary = std::make_unique<Expression>();
    unary->kind = Expression::Kind::Unary;
    unary->line = Peek().line;
    unary->name = std::move(op);
    unary->base = std::move(operand);
    return unary;
  }

  ExpressionPtr ParsePrimary() {
    const Token& token = Peek();
    auto expression = std::make_unique<Expression>();
    expression->line = token.line;
    if (token.kind == TokenKind::Number) {
      const Token number = Take();
      expression->kind = Expression::Kind::Literal;
      if (number.integral && number.number < 9.2e18) {
        expression->value = static_cast<int64_t>(number.number);
      } else {
        expression->value = number.number;
      }
      return expression;
    }
    if (token.kind == TokenKind::String) {
      expression->kind = Expression::Kind::Literal;
      expression->value = Take().text;
      return expression;
    }
    if (Symbol("(")) {
      ExpressionPtr inner = ParseExpression();
      ExpectSymbol(")");
      return inner;
    }
    if (IsSymbol(".")) {
      Take();
      expression->kind = Expression::Kind::Member;
      expression->name = Name();
      return expression;
    }
    if (token.kind == TokenKind::Name) {
      const std::string upper = Upper(token.text);
      if (upper == "TRUE" || upper == "FALSE") {
        Take();
        expression->kind = Expression::Kind::Literal;
        expression->value = upper == "TRUE";
        return expression;
      }
      if (upper == "NOTHING" || upper == "EMPTY") {
        Take();
        expression->kind = Expression::Kind::Literal;
        return expression;
      }
      expression->kind = Expression::Kind::Name;
      expression->name = Name();
      return expression;
    }
    Fail();
    return expression;
  }

  ExpressionPtr ParsePostfix() {
    const Depth depth{*this};
    ExpressionPtr expression = ParsePrimary();
    spacedCall_ = false;
    for (;;) {
      if (failed_) return expression;
      if (IsSymbol(".") && !Peek().spaceBefore) {
        Take();
        auto member = std::make_unique<Expression>();
        member->kind = Expression::Kind::Member;
        member->line = Peek().line;
        member->name = Name();
        member->base = std::move(expression);
        expression = std::move(member);
        continue;
      }
      if (IsSymbol("(")) {
        spacedCall_ = Peek().spaceBefore;
        Take();
        auto call = std::make_unique<Expression>();
        call->kind = Expression::Kind::Call;
        call->line = Peek().line;
        call->base = std::move(expression);
        while (!failed_ && !Symbol(")")) {
          if (IsSymbol(",")) {
            call->arguments.push_back(nullptr);
          } else {
            call->arguments.push_back(ParseExpression());
          }
          if (!IsSymbol(")")) ExpectSymbol(",");
        }
        expression = std::move(call);
        continue;
      }
      return expression;
    }
  }

  std::vector<Token> tokens_;
  size_t position_ = 0;
  bool failed_ = false;
  int failLine_ = 0;
  int depth_ = 0;
  bool spacedCall_ = false;
};

}  // namespace

std::optional<Module> ParseModule(std::string_view source, ScriptError& error) {
  LexResult lexed = Tokenize(source);
  if (lexed.errorLine != 0) {
    error = {kErrorSyntax, lexed.errorLine, "Syntax error"};
    return std::nullopt;
  }
  return Parser{std::move(lexed.tokens)}.ParseAll(error);
}

}  // namespace nb
