// The parser of the terminals whose commands are a few fixed bytes followed by a fixed number of
// arguments or by a terminated text. Each of them describes its commands in a table.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "terminal/engine/ascii.h"
#include "terminal/engine/emulator.h"

namespace terminal {

template <typename Family>
struct ByteCommand {
  // The longest that matches counts, so a short one may swallow the unknown commands of its group.
  std::string_view code;
  size_t argumentCount;
  void (*run)(Family& family, std::string_view arguments);  // null: the command is ignored
};

// `Family` derives from this class and has `static std::span<const ByteCommand<Family>> Commands()`.
template <typename Family>
class CommandEmulation : public Emulation {
 public:
  explicit CommandEmulation(Emulator& emulator) : Emulation{emulator}, screen{emulator.screen} {}

  bool InGround() const override { return collected_.empty() && !takeText_; }

  void ParserToGround() override {
    collected_.clear();
    takeText_ = nullptr;
  }

  void ParserStep(uint8_t byte) override {
    if (takeText_) return CollectText(static_cast<char>(byte));
    collected_ += static_cast<char>(byte);

    const ByteCommand<Family>* match = nullptr;
    for (const ByteCommand<Family>& command : Family::Commands()) {
      if (command.code[0] != collected_[0]) continue;
      if (command.code.size() > collected_.size() && command.code.starts_with(collected_)) return;
      if (collected_.starts_with(command.code) && (!match || command.code.size() > match->code.size()))
        match = &command;
    }
    if (match && collected_.size() < match->code.size() + match->argumentCount) return;

    const std::string bytes = std::exchange(collected_, {});
    if (match && match->run)
      match->run(static_cast<Family&>(*this), std::string_view{bytes}.substr(match->code.size()));
  }

  // Lets a command go on with a text. A text that is too long is dropped.
  void ExpectText(char terminator, std::function<void(std::string_view text)> take) {
    terminator_ = terminator;
    takeText_ = std::move(take);
  }

  // Most of these terminals send a row or column as a character counted from the blank.
  static int Coordinate(char c) { return static_cast<uint8_t>(c) - ' '; }

  CellRect RestOfLine() const { return {screen.Row(), screen.Column(), screen.Row(), screen.Columns() - 1}; }
  CellRect RowsBelow() const { return {screen.Row() + 1, 0, screen.Rows() - 1, screen.Columns() - 1}; }

  void EraseToEndOfScreen() {
    screen.Erase(RestOfLine());
    screen.Erase(RowsBelow());
  }

  void ClearAndHome() {
    screen.ClearPage();
    screen.MoveTo(0, 0);
  }

  void NewLine() {
    terminal.LineFeed(ascii::kLf);
    screen.CarriageReturn();
  }

  // These three run over the edges of the screen onto its other side.
  void WrapUp() { screen.MoveTo((screen.Row() + screen.Rows() - 1) % screen.Rows(), screen.Column()); }

  void WrapLeft() {
    if (screen.Column() > 0) return screen.MoveColumns(-1);
    WrapUp();
    screen.MoveTo(screen.Row(), screen.Columns() - 1);
  }

  void WrapRight() {
    if (screen.Column() < screen.RightLimit()) return screen.MoveColumns(1);
    if (screen.modes.autoWrap) NewLine();
  }

  Screen& screen;

 private:
  static constexpr size_t kMaximumText = 256;

  void CollectText(char c) {
    if (c == terminator_) return std::exchange(takeText_, nullptr)(std::exchange(collected_, {}));
    collected_ += c;
    if (collected_.size() > kMaximumText) CommandEmulation::ParserToGround();
  }

  std::string collected_;
  char terminator_ = 0;
  std::function<void(std::string_view)> takeText_;
};

}  // namespace terminal
