// The key bindings in the settings files of earlier program generations, which are only read.
#pragma once

#include "base/byte_reader.h"

namespace terminal {

// Both move the reader past the record, and give false for a damaged one or another tag.
bool CheckKeyMapItem(int tag, base::ByteReader& in);
// Replaces the current key map and the named keys; a damaged record leaves them as they were.
bool ReadKeyMapSection(int tag, base::ByteReader& in);

}  // namespace terminal
