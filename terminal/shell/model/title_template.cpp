#include "terminal/shell/model/title_template.h"

#include <algorithm>

#include "base/text.h"

namespace terminal {
namespace {

constexpr size_t kLongestTitle = 255;

struct Field {
  char letter;
  std::string TitleFields::*text;
};

constexpr Field kFields[] = {
    {'n', &TitleFields::program},    {'f', &TitleFields::settingsFile}, {'l', &TitleFields::settingsTitle},
    {'c', &TitleFields::connection}, {'h', &TitleFields::host},         {'t', &TitleFields::connectionType},
    {'s', &TitleFields::status},     {'d', &TitleFields::date},         {'v', &TitleFields::version},
};

}  // namespace

std::string ExpandTitle(std::string_view pattern, const TitleFields& fields) {
  std::string title;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char next = pattern[i] == '&' && i + 1 < pattern.size() ? base::ToLower(pattern[i + 1]) : '\0';
    const Field* field = std::ranges::find(kFields, next, &Field::letter);
    const bool known = field != std::end(kFields);
    title += known ? fields.*field->text : std::string(1, pattern[i]);
    if (known || next == '&') ++i;
  }
  return title.substr(0, kLongestTitle);
}

}  // namespace terminal
