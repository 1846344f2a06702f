// Where the lines of a trace report go: a file in the program, a string in the tests.
#pragma once

#include <string>
#include <string_view>

namespace xserver::trace {

class ReportOutput {
 public:
  virtual ~ReportOutput() = default;
  // False when nothing could be written.
  virtual bool Write(std::string_view text) = 0;
};

class StringOutput final : public ReportOutput {
 public:
  bool Write(std::string_view text) override {
    text_.append(text);
    return true;
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace xserver::trace
