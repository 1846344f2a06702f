// A font lives from the moment its source publishes it until its last reference goes.
#pragma once

#include <memory>

#include "xserver/fonts/element/font_path_element.h"
#include "xserver/fonts/names/name_cache.h"

namespace xserver {

// The open fonts by the names under which clients asked for them.
inline FontNameCache fontNameCache;

// Makes a newly built font an open one. `element` may be null. AllocError when the screen refuses the font.
FontOpenResult PublishFont(std::unique_ptr<FontRec> font, FontPathElement* element);

void RetainFont(FontRec& font);
// Drops one reference. It is also the delete function of font resources.
void CloseFont(FontRec& font, XID id = kNone);

}  // namespace xserver
