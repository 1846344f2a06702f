/*
 * Holds the registered kinds in one vector, so that a kind's number is its index. A name is tried
 * against the checks in that order, and the number found then picks the function that makes the
 * element.
 */
#include "xserver/fonts/element/font_path_kinds.h"

#include <vector>

namespace xserver {
namespace {

std::vector<FontPathKind> kinds;

}  // namespace

int RegisterFPEFunctions(const FontPathKind& kind) {
  kinds.push_back(kind);
  return static_cast<int>(kinds.size()) - 1;
}

void FreeFPEFunctions() { kinds.clear(); }

int DetermineFpeKind(std::string& name) {
  for (size_t kind = 0; kind < kinds.size(); ++kind) {
    if (kinds[kind].nameCheck(name)) return static_cast<int>(kind);
  }
  return kNoFontPathKind;
}

std::shared_ptr<FontPathElement> MakeFontPathElement(int kind, const std::string& name, bool configured) {
  // kNoFontPathKind from a failed search ends here too, with null.
  if (kind < 0 || static_cast<size_t>(kind) >= kinds.size()) return nullptr;
  return kinds[static_cast<size_t>(kind)].makeElement(name, configured);
}

void RunSetPathHooks() {
  for (const FontPathKind& kind : kinds) {
    if (kind.setPathHook) kind.setPathHook();
  }
}

}  // namespace xserver
