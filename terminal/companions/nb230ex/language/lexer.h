// The tokens of a BASIC program, line by line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nb {

enum class TokenKind { Name, Number, String, Symbol, EndOfStatement, EndOfText };

struct Token {
  TokenKind kind = TokenKind::EndOfText;
  std::string text;  // a name as written, a symbol, or a string's value
  double number = 0;
  bool integral = false;
  int line = 1;
  bool spaceBefore = false;  // tells "f (x)" from "f(x)"
};

struct LexResult {
  std::vector<Token> tokens;
  int errorLine = 0;  // 0 when the text is sound
};

// With `cStrings` string literals take the backslash escapes of C, hexadecimal and octal ones included.
LexResult Tokenize(std::string_view source);

}  // namespace nb
