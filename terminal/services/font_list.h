// The owner-drawn face lists of the terminal font page and the printer font dialog: each entry shows a mark of its
// face's kind before the face's name.
#pragma once

#include <windows.h>

#include "base/win/handles.h"

namespace terminal {

// How a list marks a face; an entry's item data holds it.
enum class FaceKind : char { Other = ' ', TrueType = 'T', Device = 'P' };

class FontListPainter {
 public:
  // Takes the marks from the language library.
  FontListPainter();

  SIZE MarkSize() const { return markSize_; }
  // An entry is drawn when it is drawn whole or its selection changes, and gets the focus rectangle when the focus
  // comes or goes; the field part of a combo box shows only the focus.
  void PaintFontSample(const DRAWITEMSTRUCT& item) const;
  // The entry's face in the dialog font, after the mark of its kind; nothing for a name longer than 64 characters.
  void DrawFontListItem(const DRAWITEMSTRUCT& item) const;

 private:
  // A picture on black, and a mask that is black where the picture is drawn.
  struct KindMark {
    win::Bitmap picture;
    win::Bitmap mask;
  };
  KindMark trueType_, device_;
  SIZE markSize_{};
};

}  // namespace terminal
