// Reads a font folder's fonts.dir, fonts.ali and compiled.fnt, writes the last, and reports what is wrong with them.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "xserver/fonts/directory/font_directory.h"
#include "xserver/fonts/record/font_status.h"

namespace xserver {

struct FontDirectoryWarnings {
  bool quiet = false;     // set by whoever restores an earlier path and wants no warnings
  bool reported = false;  // the last file that was read gave one
};

inline FontDirectoryWarnings fontDirectoryWarnings;

// Any client can name a folder. The server changes files and connects drives only for those of its own settings.
enum class FolderOrigin { Configured, NamedByClient };

// Null, after a warning, when the folder has no usable fonts.dir.
std::unique_ptr<FontDirectory> FontFileReadDirectory(const std::string& folder, FolderOrigin origin);

// Adds the aliases whose targets can be found in `path`, the directories of the whole font path. BadFontPath when
// the file's time cannot be read (nothing added) or a line is bad (the aliases before it are kept).
FontStatus FontFileReadAlias(FontDirectory& directory, std::span<const FontDirectory* const> path);

// Warning 2801 for a font that cannot be added to a directory; `text` is the whole report.
void WarnFontFileNotAdded(const std::string& text);

// Does nothing while the file is newer than fonts.dir and fonts.ali.
void WriteCompiledFontDir(const FontDirectory& directory);

}  // namespace xserver
