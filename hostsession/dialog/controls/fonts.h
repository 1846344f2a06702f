// The framework's terminal fonts: registering their files, or standing in installed faces where a file is missing,
// and fitting a font of one of their families to a character cell.
#pragma once

#include <windows.h>

#include <string>

namespace q7dlg {

// What registering the font files gives: a file could not be had, all are there, or the slashed face is missing.
enum class FontRegistration { FileFailed, Registered, FamilyMissing };

// Registers the framework's font files and the font of the code page, and makes its face the default; `failed`
// receives the name of a file that could not be had.
FontRegistration RegisterFontFiles(UINT codePage, std::string& failed);

// The face that a framework face name stands for on this system: itself when registered, else an installed face.
std::string ResolveFace(const std::string& face);

// The font of a cell: width, height, ascent, whether it fits, and the character set.
struct FontCell {
  int width;
  int height;
  int ascent;
  BYTE fits;
  BYTE charSet;
};

}  // namespace q7dlg
