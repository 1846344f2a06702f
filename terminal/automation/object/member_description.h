// What the member table gives to those outside the program: the method table that the BASIC engine is handed, and
// the reference page for script writers.
#pragma once

#include <string>

#include "base/bytes.h"

namespace terminal::automation {

// The resource "NBMETHODS" of type "NBMETHODSTABLE".
base::ByteVector MethodTableResource();

// A Markdown page: every member with its kind, parameters, result and interface slot.
std::string ReferencePage();

}  // namespace terminal::automation
