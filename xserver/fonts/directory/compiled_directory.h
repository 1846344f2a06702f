// compiled.fnt: a directory's two tables as they stand once the aliases are in, so that no name is parsed again.
#pragma once

#include <memory>
#include <string_view>

#include "base/bytes.h"
#include "xserver/fonts/directory/font_directory.h"

namespace xserver {

inline constexpr char kCompiledDirFile[] = "compiled.fnt";

base::ByteVector CompileFontDirectory(const FontDirectory& directory);

// Null when the bytes are cut short, of another format, or inconsistent.
std::unique_ptr<FontDirectory> ParseCompiledFontDirectory(base::ByteSpan bytes, std::string_view folder);

}  // namespace xserver
