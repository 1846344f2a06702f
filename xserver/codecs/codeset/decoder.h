// Reads the characters of Japanese text, following its designations, shifts and control sequences.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "xserver/codecs/codeset/character.h"

namespace xserver::codeset {

class Decoder {
 public:
  Decoder(std::string_view text, CodeSet codeSet, const JapaneseCodePages& codePages);

  // The next character; none at the end of the text.
  std::optional<Character> GetChar();

 private:
  // None when the bytes read only changed the state.
  using Step = std::optional<Character>;
  enum class Passage { Text, PassedEscape, ControlSequence, ControlString };

  int Peek() const;
  int Take();
  bool TakeIf(int byte);

  Step ReadByte(uint8_t byte);
  Character ReadInControlSequence(uint8_t byte);
  Character ReadInControlString(uint8_t byte);
  Step ReadNec(uint8_t byte);
  Step ReadShiftJis(uint8_t byte);
  Step ReadIso2022(uint8_t byte);
  Step ReadIso2022Escape();
  Step ReadC1(uint8_t byte);
  Step ReadSingleShifted(GraphicSet from);
  Character ReadGraphic(uint8_t byte, CharacterSet set);
  Character BeginControlSequence();
  Character PassEscape();
  void DesignateSingleByte(GraphicSet target);
  void DesignateTwoByte();
  void SwitchTo(CodeSet codeSet);

  std::string_view text_;
  std::string_view inserted_;  // read before the text
  const JapaneseCodePages& codePages_;
  CodeSet codeSet_;
  Iso2022State state_;
  Passage passage_ = Passage::Text;
  std::string parameters_;
  bool revised_ = false;  // ESC & announced the 1990 edition
  bool necKanjiMode_ = false;
};

}  // namespace xserver::codeset
