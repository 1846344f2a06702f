// The product's own texts that the product locator knows, such as the patterns of the session documents.
#pragma once

#include <cstddef>
#include <string>

namespace terminal {

// The patterns of the session documents, at most `length` - 1 characters, as the locator gives them. A locator that
// does not give them leaves the session documents' extension; without a locator their pattern stands in.
std::string GetAppObjectText(size_t length);

}  // namespace terminal
