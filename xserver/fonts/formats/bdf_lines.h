// The lines of a BDF file and the words and numbers in them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace xserver {

// Takes one line apart from the left. Once a step fails, the line stays failed and every later step yields nothing.
class BdfLine {
 public:
  BdfLine() = default;  // stands for the end of the file
  explicit BdfLine(std::string_view text) : rest_(text), ok_(true) {}

  explicit operator bool() const { return ok_; }
  bool StartsWith(std::string_view keyword) const { return ok_ && rest_.starts_with(keyword); }

  BdfLine& Expect(std::string_view keyword);
  std::string_view Word();
  int Integer();
  float Real();
  // What is left, behind any white space.
  std::string_view Rest();
  // What is left, as it stands.
  std::string_view Text() const { return rest_; }

 private:
  template <typename Number>
  Number Read();

  std::string_view rest_;
  bool ok_ = false;
};

class BdfLineReader {
 public:
  explicit BdfLineReader(std::string_view text) : rest_(text) {}

  // The next line that is neither empty nor a comment; it is valid until the next call.
  BdfLine Next();

 private:
  std::string_view rest_;
  std::string line_;
};

}  // namespace xserver
