#include "terminal/services/product_text.h"

#include <algorithm>
#include <cstring>

#include "terminal/common/automation_hooks.h"
#include "terminal/companions/vlocate/locator.h"
#include "terminal/resources/channel_files_ids.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

std::string Cut(std::string text, size_t length) {
  text.resize(std::min(text.size(), length > 0 ? length - 1 : 0));
  return text;
}

}  // namespace

std::string GetAppObjectText(size_t length) {
  const auto locator = static_cast<ILocator*>(Automation().LocatorObject());
  if (!locator) return Cut(LoadLangString(IDS_SETTINGS_PATTERN), length);
  std::string buffer(length + 1, '\0');
  long size = static_cast<long>(length);
  if (length == 0 || locator->ProductText(vlocate::kDocumentPatterns, vlocate::kSessionDocuments, buffer.data(),
                                          &size) != vlocate::kTextGiven)
    return Cut(LoadLangString(IDS_SETTINGS_EXTENSION), length);
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

}  // namespace terminal
