// Writes characters in a Japanese code set, designating and invoking their sets as needed.
#pragma once

#include <string>
#include <string_view>

#include "xserver/codecs/codeset/character.h"

namespace xserver::codeset {

class Encoder {
 public:
  Encoder(CodeSet codeSet, const JapaneseCodePages& codePages);

  void PutChar(Character character);

  // Returns the output to the initial state of its code set and hands it over.
  std::string Close();

 private:
  void PutControl(uint8_t byte);
  void PutShiftJis(Character character);
  void PutEuc(Character character);
  void PutSevenBitJis(Character character);
  void PutCompoundText(Character character);
  void PutDecKanji(Character character);

  void Designate(GraphicSet target, CharacterSet set, std::string_view sequence);
  void DesignateRoman();
  void DesignateKanjiToG1(uint16_t code);
  void DesignateDecGraphicsToG1(CharacterSet set);
  void InvokeLeft(GraphicSet set);
  void InvokeRight(GraphicSet set);
  void Escape(std::string_view sequence);
  void Put(unsigned byte) { output_ += static_cast<char>(byte); }
  void PutLeft(Character character);
  void PutRight(Character character);

  Character PreferSupplementary(Character character) const;
  Character PreferExtension(Character character) const;

  const JapaneseCodePages& codePages_;
  CodeSet codeSet_;
  Iso2022State state_;
  std::string output_;
};

}  // namespace xserver::codeset
