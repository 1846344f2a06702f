// The parsed form of a BASIC program: expressions, statements and routines.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "terminal/companions/nb230ex/language/value.h"

namespace nb {

struct Expression;
using ExpressionPtr = std::unique_ptr<Expression>;

struct Expression {
  enum class Kind { Literal, Name, Member, Call, Unary, Binary };
  Kind kind = Kind::Literal;
  int line = 0;
  Value value;                           // Literal
  std::string name;                      // Name, Member (upper case), Unary and Binary (the operator)
  ExpressionPtr base;                    // Member: null for ".Name" inside With; Call: what is called; Unary: operand
  ExpressionPtr right;                   // Binary
  std::vector<ExpressionPtr> arguments;  // Call
};

struct Statement;
using Block = std::vector<std::unique_ptr<Statement>>;

struct CaseClause {
  enum class Kind { Value, Range, Is };
  Kind kind = Kind::Value;
  std::string op;  // Is
  ExpressionPtr first;
  ExpressionPtr second;  // Range
};

struct CaseBlock {
  std::vector<CaseClause> clauses;  // empty: Case Else
  Block body;
};

struct Declared {
  std::string name;                   // upper case
  std::vector<ExpressionPtr> bounds;  // an array's upper bounds, or its lower and upper ones
  std::vector<bool> boundHasLower;
  bool isArray = false;
};

struct Statement {
  enum class Kind { Assign, Call, If, For, Do, Select, With, Exit, Dim, Const, OnError, Nothing };
  Kind kind = Kind::Nothing;
  int line = 0;
  ExpressionPtr target;  // Assign: what is assigned; Call: the call; For: the counter; With: the object
  ExpressionPtr value;   // Assign; Const
  std::string name;      // Exit: SUB, FUNCTION, FOR or DO; Const: the name; OnError: RESUME or GOTO0
  // If: each condition with its block, then the Else block.
  std::vector<std::pair<ExpressionPtr, Block>> branches;
  Block body;  // For, Do, With, If's Else
  ExpressionPtr from, to, step;
  // Do: a condition before or after the body, While or Until.
  ExpressionPtr condition;
  bool conditionFirst = true;
  bool until = false;
  std::vector<CaseBlock> cases;
  std::vector<Declared> declared;
};

struct Parameter {
  std::string name;  // upper case
  bool byValue = false;
  bool optional = false;
  ExpressionPtr defaultValue;
};

struct Routine {
  std::string name;  // upper case
  bool isFunction = false;
  std::vector<Parameter> parameters;
  Block body;
  int line = 0;
};

struct Module {
  bool optionExplicit = false;
  std::map<std::string, std::unique_ptr<Routine>> routines;
  Block declarations;  // module-level Dim and Const
};

}  // namespace nb
