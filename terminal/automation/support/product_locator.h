// The product locator object of the suite, created on first need and registered from the program's folder when its
// class is missing.
#pragma once

#include <vector>

#include "terminal/common/suite_program.h"

struct ILocator;

namespace terminal::automation {

// Null when there is none; the first failure is reported once.
ILocator* LocatorObject();
ILocator* LocatorObject2();
void ReleaseLocatorObjects();

// The suite's programs that the locator knows.
std::vector<SuiteProgram> LocateSuitePrograms();

}  // namespace terminal::automation
