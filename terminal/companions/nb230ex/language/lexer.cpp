#include "terminal/companions/nb230ex/language/lexer.h"

#include <cctype>
#include <cstdlib>

namespace nb {
namespace {

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNamePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

LexResult Tokenize(std::string_view source) {
  LexResult result;
  auto& tokens = result.tokens;
  bool cStrings = false;
  int line = 1;
  size_t i = 0;
  bool space = false;
  const auto push = [&](TokenKind kind, std::string text) {
    Token token{kind, std::move(text)};
    token.line = line;
    token.spaceBefore = space;
    tokens.push_back(std::move(token));
    space = false;
  };
  const auto endStatement = [&] {
    if (!tokens.empty() && tokens.back().kind != TokenKind::EndOfStatement) push(TokenKind::EndOfStatement, {});
  };
  while (i < source.size()) {
    const char c = source[i];
    if (c == '\r' || c == '\n') {
      endStatement();
      if (c == '\r' && i + 1 < source.size() && source[i + 1] == '\n') ++i;
      ++i;
      ++line;
      continue;
    }
    if (c == ' ' || c == '\t') {
      space = true;
      ++i;
      continue;
    }
    // A blank and an underscore at the end of a line continue the statement on the next.
    if (c == '_' && space) {
      size_t j = i + 1;
      while (j < source.size() && (source[j] == ' ' || source[j] == '\t')) ++j;
      if (j == source.size() || source[j] == '\r' || source[j] == '\n') {
        i = j;
        if (i < source.size() && source[i] == '\r') ++i;
        if (i < source.size() && source[i] == '\n') ++i;
        ++line;
        continue;
      }
    }
    const bool rem = StartsWithNoCase(source.substr(i), "REM") &&
                     (i + 3 == source.size() || !IsNamePart(source[i + 3])) &&
                     (tokens.empty() || tokens.back().kind == TokenKind::EndOfStatement);
    if (c == '\'' || rem) {
      const size_t end = source.find_first_of("\r\n", i);
      const std::string_view comment = source.substr(i, end == std::string_view::npos ? end : end - i);
      if (StartsWithNoCase(comment, "'$CSTRINGS")) cStrings = true;
      i = end == std::string_view::npos ? source.size() : end;
      continue;
    }
    if (c == ':') {
      endStatement();
      ++i;
      continue;
    }
    if (c == '"') {
      std::string text;
      ++i;
      for (;;) {
        if (i >= source.size() || source[i] == '\r' || source[i] == '\n') {
          result.errorLine = line;
          return result;
        }
        const char d = source[i++];
        if (d == '"') {
          if (i < source.size() && source[i] == '"') {
            text += '"';
            ++i;
            continue;
          }
          break;
        }
        if (d == '\\' && cStrings && i < source.size()) {
          const char e = source[i++];
          switch (e) {
            case 'n':
              text += '\n';
              break;
            case 'r':
              text += '\r';
              break;
            case 't':
              text += '\t';
              break;
            case 'a':
              text += '\a';
              break;
            case 'b':
              text += '\b';
              break;
            case 'f':
              text += '\f';
              break;
            case 'v':
              text += '\v';
              break;
            case 'x': {
              int value = 0;
              int digits = 0;
              while (i < source.size() && digits < 3 && HexValue(source[i]) >= 0) {
                value = value * 16 + HexValue(source[i++]);
                ++digits;
              }
              text += static_cast<char>(value);
              break;
            }
            default:
              if (e >= '0' && e <= '7') {
                int value = e - '0';
                for (int digits = 1; digits < 3 && i < source.size() && source[i] >= '0' && source[i] <= '7';
                     ++digits) {
                  value = value * 8 + (source[i++] - '0');
                }
                text += static_cast<char>(value);
              } else {
                text += e;
              }
          }
          continue;
        }
        text += d;
      }
      push(TokenKind::String, std::move(text));
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && i + 1 < source.size() && std::isdigit(static_cast<unsigned char>(source[i + 1])) &&
         (tokens.empty() || tokens.back().kind != TokenKind::Name || space))) {
      size_t end = i;
      while (end < source.size() && (std::isdigit(static_cast<unsigned char>(source[end])) || source[end] == '.'))
        ++end;
      const std::string digits{source.substr(i, end - i)};
      Token token{TokenKind::Number, digits};
      token.number = std::strtod(digits.c_str(), nullptr);
      token.integral = digits.find('.') == std::string::npos;
      token.line = line;
      token.spaceBefore = space;
      tokens.push_back(token);
      space = false;
      i = end;
      // Type suffixes of numbers mean nothing here.
      if (i < source.size() && (source[i] == '&' || source[i] == '#' || source[i] == '!') &&
          (i + 1 == source.size() || !IsNamePart(source[i + 1])))
        ++i;
      continue;
    }
    if (c == '&' && i + 1 < source.size() && (source[i + 1] == 'H' || source[i + 1] == 'h')) {
      size_t end = i + 2;
      // Too many digits wrap round rather than overflow.
      uint64_t value = 0;
      while (end < source.size() && HexValue(source[end]) >= 0)
        value = value * 16 + static_cast<uint64_t>(HexValue(source[end++]));
      Token token{TokenKind::Number, std::string{source.substr(i, end - i)}};
      token.number = static_cast<double>(static_cast<int64_t>(value));
      token.integral = true;
      token.line = line;
      token.spaceBefore = space;
      tokens.push_back(token);
      space = false;
      i = end;
      continue;
    }
    if (IsNameStart(c)) {
      size_t end = i;
      while (end < source.size() && IsNamePart(source[end])) ++end;
      if (end < source.size() && (source[end] == '$' || source[end] == '%')) ++end;
      push(TokenKind::Name, std::string{source.substr(i, end - i)});
      i = end;
      continue;
    }
    bool matched = false;
    for (const std::string_view symbol :
         {"<>", "<=", ">=", "=", "<", ">", "+", "-", "*", "/", "\\", "^", "&", "(", ")", ",", ".", ";", "#"}) {
      if (!matched && source.substr(i).starts_with(symbol)) {
        push(TokenKind::Symbol, std::string{symbol});
        i += symbol.size();
        matched = true;
      }
    }
    if (!matched) {
      result.errorLine = line;
      return result;
    }
  }
  endStatement();
  Token end{TokenKind::EndOfText};
  end.line = line;
  tokens.push_back(end);
  return result;
}

}  // namespace nb
