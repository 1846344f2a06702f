// The shell extension's view of a large folder, and what opening a site again and again leaves behind.
#include <windows.h>

#include <tlhelp32.h>

#include "base/text.h"
#include "bench/ratio.h"
#include "ftp/shellext/tests/test_browser.h"

namespace {

constexpr int kManyFiles = 10'000;
constexpr int kFewFiles = 1'000;
constexpr int kOpenings = 100;

int ThreadCount() {
  const win::Handle snapshot{CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0)};
  THREADENTRY32 thread{sizeof thread};
  int count = 0;
  for (bool more = Thread32First(snapshot, &thread); more; more = Thread32Next(snapshot, &thread))
    count += thread.th32OwnerProcessID == GetCurrentProcessId();
  return count;
}

// Sockets are handles too.
int HandleCount() {
  constexpr uintptr_t kStep = 4;
  constexpr uintptr_t kHighest = 0x4000;
  int count = 0;
  DWORD flags = 0;
  for (uintptr_t handle = kStep; handle < kHighest; handle += kStep)
    count += GetHandleInformation(reinterpret_cast<HANDLE>(handle), &flags) != 0;
  return count;
}

// Rows a second.
double ListingRate(const char* folder, int files) {
  const auto browser = com::Make<ftp::TestBrowser>();
  browser->BrowseObject(ftp::Extension::Site("A"), 0);
  browser->Open(folder);
  const double rate = bench::Rate(
      files, [&] { browser->view->Refresh(); }, 2);
  if (browser->List().Count() != files) throw std::runtime_error{"rows are missing"};
  browser->Close();
  return rate;
}

bool OpenAndClose(const ftp::Extension& extension) {
  const auto browser = com::Make<ftp::TestBrowser>();
  browser->BrowseObject(ftp::Extension::Site("A"), 0);
  browser->Close();
  return extension.Call("DllCanUnloadNow") == S_OK;
}

}  // namespace

int main() {
  const com::Apartment apartment;
  const ftp::Extension extension;
  const testing::FtpServer server;
  testing::RunCommand(
      base::Format("cd %s && mkdir many few && (cd many && seq -f f%%g.txt %d | xargs touch) && cd few && seq -f "
                   "f%%g.txt %d | xargs touch",
                   server.Home().Path().c_str(), kManyFiles, kFewFiles));
  ftp::LoopbackSite(server.Port(), "A").Save();

  // Against a tenth of the files: with linear time the ratio is about 1.
  const double few = ListingRate("few", kFewFiles);
  bench::PrintRatio("ftp.shelllisting", ListingRate("many", kManyFiles), few);

  bool clean = OpenAndClose(extension);
  const int threads = ThreadCount();
  const int handles = HandleCount();
  for (int i = 0; i < kOpenings; ++i) clean = OpenAndClose(extension) && clean;
  if (clean && ThreadCount() <= threads && HandleCount() <= handles) return EXIT_SUCCESS;
  std::fprintf(stderr, "Left behind: %s, %d threads, %d handles.\n", clean ? "no objects" : "objects",
               ThreadCount() - threads, HandleCount() - handles);
  return EXIT_FAILURE;
}
