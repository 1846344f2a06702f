// The host-emulation types whose sessions the framework opens, and the extensions of their settings files, for the
// Open dialog that recognises a settings file's type from its name.
#include <windows.h>

#include <string_view>

#include "base/text.h"
#include "hostsession/companions/framework/core_session.h"

namespace q7 {

namespace {

struct HostType {
  UINT number;
  std::string_view files;  // a description, then each extension after a dot and before ";"
};

// Type 1 is the framework's own session settings and type 5 the plain settings file, which the other types fall back
// on; the dialog lists the types between and after them.
constexpr HostType kHostTypes[] = {
    {1, "Session settings *.q7p;"},      {2, "3270 display sessions *.w32;*.ws;"}, {3, "5250 display sessions *.5wd;"},
    {4, "3270 printer sessions *.p32;"}, {5, "Plain settings files *.ini;"},       {6, "VT terminal sessions *.vtp;"},
};

}  // namespace

extern "C" {

UINT WINAPI CountHostTypes(Instance instance) { return FindSession(instance) ? UINT(std::size(kHostTypes)) : 0; }

// The type number at a place of the list, 0 past its end.
UINT WINAPI GetHostType(Instance instance, UINT index) {
  return FindSession(instance) && index < std::size(kHostTypes) ? kHostTypes[index].number : 0;
}

// The description and extensions of a type's settings files; the length written, 0 for an unknown type.
UINT WINAPI GetHostTypeFiles(Instance instance, UINT type, char* buffer, UINT size) {
  if (!FindSession(instance) || !buffer || size == 0) return 0;
  buffer[0] = 0;
  for (const HostType& row : kHostTypes) {
    if (row.number == type) return UINT(base::CopyText({buffer, size}, row.files));
  }
  return 0;
}

}  // extern "C"

}  // namespace q7
