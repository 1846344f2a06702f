#include "terminal/input/model/named_keys.h"

#include <vector>

#include "base/text.h"

namespace terminal {
namespace {

// In the order of their key codes.
std::vector<NamedKeyDefinition> definitions;

template <typename Matches>
std::optional<KeyCode> FindNewest(Matches matches) {
  for (size_t index = definitions.size(); index-- > 0;) {
    if (matches(definitions[index])) return static_cast<KeyCode>(key::kFirstNamed + index);
  }
  return std::nullopt;
}

}  // namespace

std::optional<KeyCode> DefineKeyName(std::string_view name, ScanCode scan) {
  if (const auto code = FindKeyNameId(name)) {
    definitions[*code - key::kFirstNamed].scan = scan;
    return code;
  }
  if (key::kFirstNamed + definitions.size() > key::kLast) return std::nullopt;
  definitions.push_back({std::string{name}, scan});
  return FindKeyNameId(name);
}

std::optional<KeyCode> DefineScanCodeKey(ScanCode scan) {
  return DefineKeyName(base::Format("[SCANCODE_%s%d]", scan.extended ? "EX_" : "", scan.code), scan);
}

std::optional<KeyCode> FindKeyNameByCode(ScanCode scan) {
  return FindNewest([=](const NamedKeyDefinition& definition) { return definition.scan == scan; });
}

std::optional<KeyCode> FindKeyNameId(std::string_view name) {
  return FindNewest([=](const NamedKeyDefinition& definition) { return definition.name == name; });
}

const NamedKeyDefinition* FindNamedKey(KeyCode code) {
  const bool known = code >= key::kFirstNamed && code - key::kFirstNamed < std::ssize(definitions);
  return known ? &definitions[code - key::kFirstNamed] : nullptr;
}

void FreeKeyNames() { definitions.clear(); }

}  // namespace terminal
