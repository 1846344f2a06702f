#include "terminal/input/model/named_keys.h"

#include <vector>

#include "base/text.h"

namespace terminal {
namespace {

struct NamedKeys {
  std::vector<NamedKeyDefinition> definitions;  // in the order of their key codes
  // One counter for the program's life: a code once given never names another key, even after the
  // definitions are freed, since key maps and mouse maps may still hold it.
  KeyCode nextCode = key::kFirstNamed;
};

NamedKeys& Named() {
  static NamedKeys named;
  return named;
}

template <typename Matches>
const NamedKeyDefinition* FindNewest(Matches matches) {
  const auto& definitions = Named().definitions;
  for (size_t index = definitions.size(); index-- > 0;) {
    if (matches(definitions[index])) return &definitions[index];
  }
  return nullptr;
}

std::optional<KeyCode> CodeOf(const NamedKeyDefinition* definition) {
  return definition ? std::optional{definition->code} : std::nullopt;
}

}  // namespace

std::optional<KeyCode> DefineKeyName(std::string_view name, ScanCode scan) {
  NamedKeys& named = Named();
  for (NamedKeyDefinition& definition : named.definitions) {
    if (definition.name != name) continue;
    definition.scan = scan;
    return definition.code;
  }
  if (named.nextCode > key::kLast) return std::nullopt;
  named.definitions.push_back({std::string{name}, scan, named.nextCode++});
  return named.definitions.back().code;
}

std::optional<KeyCode> DefineScanCodeKey(ScanCode scan) {
  return DefineKeyName(base::Format("[SCANCODE_%s%d]", scan.extended ? "EX_" : "", scan.code), scan);
}

std::optional<KeyCode> FindKeyNameByCode(ScanCode scan) {
  return CodeOf(FindNewest([=](const NamedKeyDefinition& definition) { return definition.scan == scan; }));
}

std::optional<KeyCode> FindKeyNameId(std::string_view name) {
  return CodeOf(FindNewest([=](const NamedKeyDefinition& definition) { return definition.name == name; }));
}

const NamedKeyDefinition* FindNamedKey(KeyCode code) {
  if (code < key::kFirstNamed) return nullptr;
  return FindNewest([=](const NamedKeyDefinition& definition) { return definition.code == code; });
}

void FreeKeyNames() { Named().definitions.clear(); }

}  // namespace terminal
