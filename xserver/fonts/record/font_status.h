// The result of every font procedure.
#pragma once

namespace xserver {

enum class FontStatus {
  AllocError = 80,
  StillWorking = 81,
  FontNameAlias = 82,  // the name stands for another one
  BadFontName = 83,
  Suspended = 84,  // the answer comes later; the caller must sleep
  Successful = 85,
  BadFontPath = 86,
  BadCharRange = 87,
  BadFontFormat = 88,
  FpeResetFailed = 89,
  FileTooLarge = 90,  // the font does not fit a Windows font file
  WriteFailed = 91,
  MissingWinFace = 92,  // Windows took the font file but does not list its face
};

}  // namespace xserver
