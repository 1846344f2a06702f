// The atom table of the current server generation.
#pragma once

#include <string>
#include <string_view>

#include "xserver/core/protocol/predefined_atoms.h"

namespace xserver {

// The atom of the name, made when `create` is set; otherwise kNone for an unknown name.
Atom MakeAtom(std::string_view name, bool create = true);
// Null for an unknown atom. The text lasts until the generation ends.
const std::string* NameForAtom(Atom atom);
bool ValidAtom(Atom atom);

// Leaves only the predefined atoms.
void InitAtoms();
void FreeAllAtoms();

void RegisterAtomRequests();

}  // namespace xserver
