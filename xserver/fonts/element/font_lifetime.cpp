/*
 * Hands a newly built font out as a counted reference, and takes it out of the server's records
 * when the last reference goes.
 */
#include "xserver/fonts/element/font_lifetime.h"

#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/resources/atoms.h"

namespace xserver {

FontOpenResult PublishFont(std::unique_ptr<FontRec> built, FontPathElement* element) {
  // The font shares ownership of its element, so the element is still there to be told when the
  // font closes.
  if (element) built->element = element->shared_from_this();
  for (const FontProperty& property : built->info.properties) {
    MakeAtom(property.name);
    if (property.text) MakeAtom(*property.text);
  }
  FontRef font(built.release());
  if (screenInfo.screen && !TheScreen().RealizeFont(TheScreen(), *font)) return {FontStatus::AllocError};
  return {FontStatus::Successful, std::move(font)};
}

void RetainFont(FontRec& font) { ++font.refcnt; }

void CloseFont(FontRec& font, XID) {
  if (--font.refcnt > 0) return;
  // Owns the font until the function ends, so the calls below still get a whole record; it is
  // freed after the last of them.
  const std::unique_ptr<FontRec> closing(&font);
  fontNameCache.Remove(&font);
  if (screenInfo.screen) TheScreen().UnrealizeFont(TheScreen(), font);
  if (defaultFont == &font) defaultFont = nullptr;
  lbxHooks.FontClosed(font);
  if (font.element) font.element->CloseFont(font);
}

}  // namespace xserver
