// The terminal's own faces and their files: the bitmap fonts, which are loaded from the program's font folder at
// start, and the TrueType copies, which are registered with the system through a scalable-font resource file.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace terminal {

// By their index in the table of the program's faces.
enum class ProgramFace { Ansi, Symbol, Control, Thai, Dialog, Greek, Turkish, EastEurope, Cyrillic, Hebrew };

inline constexpr int kProgramFaceCount = 10;
// Every face has a bitmap font file; Ansi to Thai also have TrueType copies, named after them.
inline constexpr int kFacesWithCopies = 4;

std::string_view ProgramFaceName(ProgramFace face);
std::optional<ProgramFace> ProgramFaceNamed(std::string_view name);
// "v_ansi_.FON".
std::string BitmapFontFileName(ProgramFace face);
// The face name cut to eight characters, with ".TTF" and ".FOT".
std::string TrueTypeFileName(ProgramFace face);
std::string ResourceFileName(ProgramFace face);

// Loads the bitmap fonts from the folder of the terminal face's file, and registers the TrueType copies of the
// terminal and symbol faces when it loaded them now. False when the terminal or the symbol face cannot be had.
bool InstallBitmapFonts();
// Takes the bitmap fonts that InstallBitmapFonts loaded out of the system again; registered copies stay.
void RemoveBitmapFonts();
bool IsBitmapFaceLoaded(ProgramFace face);
// Whether the face was loaded as a bitmap font and its TrueType copy registered by this program.
bool HasTrueTypeCopy(ProgramFace face);

// Registers the TrueType copy of a face when it is not yet, and tells whether it is there. Needs TrueType enabled.
bool IsTrueTypeFontInstalled(ProgramFace face);
// Writes the face's .FOT file for its .TTF file and adds it. `resourceFolder` names where the .FOT goes (empty: it
// is looked for) and receives the folder used; empty again on failure.
bool InstallFontFile(ProgramFace face, std::string& resourceFolder, const std::string& trueTypeFolder,
                     const std::string& defaultFolder);
// Whether the system gives the face, by its own name, as a TrueType font; the Thai face counts by its name alone.
bool IsFontAvailable(ProgramFace face);

// "major.minor" of the revision of a TrueType face; a bitmap file stem names its face. Empty for any other.
std::string GetFontVersion(std::string_view name);

}  // namespace terminal
