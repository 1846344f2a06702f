// doc_container FILE: opens the document in a frame of its own.
#include "base/com/ptr.h"
#include "testing/container/container.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  const com::Apartment apartment;
  if (!apartment) return 1;
  std::string file = commandLine;
  if (file.size() >= 2 && file.front() == '"' && file.back() == '"') file = file.substr(1, file.size() - 2);
  return testing::container::RunContainer(file);
}
