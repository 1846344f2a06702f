// The Wyse 50 and Wyse 60, with their protected forms, attribute fields and block transmission.
#pragma once

#include "terminal/engine/families/command_emulation.h"

namespace terminal {

class Wyse : public CommandEmulation<Wyse> {
 public:
  struct Place {
    int row = 0;
    int column = 0;
    auto operator<=>(const Place&) const = default;
  };

  using CommandEmulation::CommandEmulation;

  static std::span<const ByteCommand<Wyse>> Commands();
  bool TakesTextRuns() const override;
  void Print(uint8_t byte) override;
  void ParserStep(uint8_t byte) override;
  void Reset() override;
  void SoftReset() override;
  bool AllowsScrolling() const override { return !IsProtecting(); }
  std::span<const std::string_view> PrinterControllerEnds() const override;

  bool IsModel50() const { return terminal.Type() == TerminalType::Wyse50; }
  static bool IsProtecting() { return IsSettingOn(SettingId::WyseProtectMode); }
  Place CursorPlace() const { return {screen.Row(), screen.Column()}; }
  Place LastPlace() const { return {screen.Rows() - 1, screen.Columns() - 1}; }

  // Writes a cell at the cursor; in the line and page attribute modes it looks like its field.
  void Put(Cell cell);
  void PutGraphic(uint8_t key);
  void SetAttribute(CellAttributes look);
  // In protect mode, moves the cursor on (1) or back (-1) until it is on an unprotected cell.
  void SkipProtected(int direction);
  void TabToField(int direction);
  // Fills a part of the screen, in protect mode only its unprotected cells.
  void Clear(Place from, Place to, Cell filler);
  void ClearScreen(Cell filler);
  void ShiftField(int count);
  // The end of the line, or of the field that the cursor is in.
  Place EndOfField() const;
  void Send(Place from, Place to, bool withProtected);
  void SendMessage(bool withProtected);

  bool graphics = false;

 private:
  bool UsesFields() const;
  bool IsProtectedAt(Place place) const { return screen.CellAt(place.row, place.column).IsProtected(); }
  Place Step(Place place, int direction) const;
  CellAttributes FieldLookAt(Place place) const;
  void PaintField(Place from, CellAttributes look);
  std::string TextOfRow(int row, int first, int last, bool withProtected) const;
};

// The look that an attribute code of the terminal stands for.
CellAttributes WyseLook(char code);

}  // namespace terminal
