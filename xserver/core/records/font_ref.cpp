/*
 * Hands the counting behind FontRef to fontHooks; a release is a close with kNone.
 */
#include "xserver/core/records/font_ref.h"

#include "xserver/core/hooks/font_hooks.h"

namespace xserver {

void Retain(FontRec* font) { fontHooks.RetainFont(*font); }

void Release(FontRec* font) { fontHooks.CloseFont(*font, kNone); }

}  // namespace xserver
