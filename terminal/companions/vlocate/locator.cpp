// vlocate.dll: the product locator as a COM server.
#include "terminal/companions/vlocate/locator.h"

#include <olectl.h>

#include <string>
#include <vector>

#include "base/com/object.h"
#include "base/com/registration.h"
#include "base/com/variant.h"
#include "base/path.h"
#include "base/win/files.h"
#include "base/win/module.h"

namespace vlocate {
namespace {

struct KnownProgram {
  ProgramId id;
  const char* name;
  const char* file;
  const char* extension;  // of its documents, with the dot; empty when it has none
};

// The suite's programs, which are installed in one folder.
constexpr KnownProgram kPrograms[] = {
    {kXServer, "ZT X Server", "ZT.exe", ".ztc"},
    {kHostSession, "Host Session", "q7win.exe", ""},
    {kTerminal, "Kesta", "KESTA.exe", ".ksw"},
    {kFtpClient, "FTP Client", "vFtpC.exe", ""},
};

constexpr char kSessionPatterns[] = "*.ksw";

struct Found {
  // Points into kPrograms, which lasts as long as the library is loaded.
  const KnownProgram* program;
  std::string path;
};

// Looks beside this library, not beside the program that loaded it. The files are checked anew on
// each call and missing ones leave no gap: with only the first and third program present, index 1
// is the terminal.
std::vector<Found> InstalledPrograms() {
  const std::string folder{base::FolderOf(win::ModulePath(win::ThisModule()))};
  std::vector<Found> found;
  for (const KnownProgram& program : kPrograms) {
    std::string path = base::JoinPath(folder, program.file);
    if (win::FileExists(path)) found.push_back({&program, std::move(path)});
  }
  return found;
}

class Locator : public com::Object<ILocator2> {
 public:
  STDMETHODIMP ProgramCount(long* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<long>(InstalledPrograms().size());
    return S_OK;
  }

  STDMETHODIMP ProductText(long kind, long which, char* buffer, long* length) override {
    if (!buffer || !length || *length <= 0) return E_POINTER;
    if (kind != kDocumentPatterns || which != kSessionDocuments) return E_INVALIDARG;
    const std::string text = kSessionPatterns;
    // The closing zero needs room too: the five characters of the pattern fit a buffer of 6, but
    // not one of 5. On failure the buffer and the length stay as they were.
    if (static_cast<long>(text.size()) >= *length) return E_OUTOFMEMORY;
    text.copy(buffer, text.size());
    buffer[text.size()] = '\0';
    *length = static_cast<long>(text.size());
    // A success code other than S_OK, so callers must test for it or use SUCCEEDED.
    return kTextGiven;
  }

  STDMETHODIMP Program(long index, long* id, BSTR* name, BSTR* path, BSTR* extension) override {
    if (!id || !name || !path || !extension) return E_POINTER;
    // The list is built again here, so an index counted earlier may have moved if files came or
    // went in between.
    const std::vector<Found> programs = InstalledPrograms();
    if (index < 0 || index >= static_cast<long>(programs.size())) return E_INVALIDARG;
    const Found& found = programs[index];
    *id = found.program->id;
    *name = com::MakeBstr(found.program->name).Release();
    *path = com::MakeBstr(found.path).Release();
    *extension = com::MakeBstr(found.program->extension).Release();
    // The three strings now belong to the caller, who frees them with SysFreeString.
    return S_OK;
  }

 protected:
  void* FindInterface(REFIID iid) override {
    // ILocator2 only adds an id of its own, so the same object pointer serves callers that ask for
    // the older interface.
    if (iid == __uuidof(ILocator)) return static_cast<ILocator*>(this);
    return Object::FindInterface(iid);
  }
};

// Shared by registering and unregistering, so that both act on the same class.
const com::ClassRegistration kRegistration{kLocatorClass, "Vantorel product locator", com::ServerKind::InProcess,
                                           "Vantorel.Locator"};

}  // namespace
}  // namespace vlocate

STDAPI DllGetClassObject(REFCLSID classId, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (classId != vlocate::kLocatorClass) return CLASS_E_CLASSNOTAVAILABLE;
  // The caller gets the class factory, not a locator; COM asks the factory for that afterwards.
  return com::MakeClassFactory<vlocate::Locator>()->QueryInterface(iid, out);
}

// S_FALSE keeps the library loaded while something still refers to it.
STDAPI DllCanUnloadNow() { return com::moduleReferences == 0 ? S_OK : S_FALSE; }

STDAPI DllRegisterServer() { return com::RegisterServerClass(vlocate::kRegistration) ? S_OK : SELFREG_E_CLASS; }

STDAPI DllUnregisterServer() { return com::UnregisterServerClass(vlocate::kRegistration) ? S_OK : SELFREG_E_CLASS; }
