// doc_container [/browser LOG | /object] FILE: opens the document in a frame of its own, as a browser that logs what it
// sees of the document's event sink in LOG when asked to, or as a container of OLE objects that has no document site.
#include <windows.h>

#include <shellapi.h>

#include "base/com/ptr.h"
#include "base/win/unicode.h"
#include "testing/container/container.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const com::Apartment apartment;
  if (!apartment) return 1;
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!arguments) return 1;
  testing::container::ContainerOptions options;
  int next = 1;
  if (count > next + 1 && lstrcmpiW(arguments[next], L"/browser") == 0) {
    options.browserLog = win::ToAnsi(arguments[next + 1]);
    next += 2;
  } else if (count > next && lstrcmpiW(arguments[next], L"/object") == 0) {
    options.withoutDocumentSite = true;
    ++next;
  }
  // An unquoted name may hold blanks.
  std::string file;
  for (int i = next; i < count; ++i) file += (i > next ? " " : "") + win::ToAnsi(arguments[i]);
  LocalFree(arguments);
  return testing::container::RunContainer(file, options);
}
