/*
 * Creates the suite's locator objects on demand, keeps them for later calls and lists the programs
 * they know. Both accessors share one static state and go through CreateLocator, which registers
 * the library and tries again when COM does not know the class. ReleaseLocatorObjects empties that
 * state, and a later request fills it again.
 */
#include "terminal/automation/support/product_locator.h"

#include "base/com/ptr.h"
#include "base/com/variant.h"
#include "base/path.h"
#include "base/win/module.h"
#include "terminal/companions/vlocate/locator.h"
#include "terminal/resources/frame_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"

namespace terminal::automation {
namespace {

constexpr char kLocatorLibrary[] = "vlocate.dll";

struct LocatorState {
  com::Ptr<ILocator> first;
  com::Ptr<ILocator2> second;
  bool reportFailure = true;
};

LocatorState& Locator() {
  static LocatorState state;
  return state;
}

// Lets the library beside the program register its class.
void RegisterLocatorLibrary() {
  const std::string program = win::ModulePath();
  const std::string path = program.find('\\') == std::string::npos
                               ? std::string(kLocatorLibrary)
                               : base::JoinPath(base::FolderOf(program), kLocatorLibrary);
  // The error mode belongs to the whole process, so the earlier one is put back right after the
  // load.
  const UINT earlierMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  const HMODULE library = LoadLibraryA(path.c_str());
  SetErrorMode(earlierMode);
  if (!library) return;
  using Register = HRESULT(STDAPICALLTYPE*)();
  if (const auto registerServer =
          reinterpret_cast<Register>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer"))))
    registerServer();
  FreeLibrary(library);
}

template <class Interface>
com::Ptr<Interface> CreateLocator() {
  com::Ptr<Interface> object;
  HRESULT created =
      CoCreateInstance(vlocate::kLocatorClass, nullptr, CLSCTX_INPROC_SERVER, __uuidof(Interface), object.PutVoid());
  // Only a missing class leads to registration, and only once; after any other error the result is
  // null straight away.
  if (created == REGDB_E_CLASSNOTREG) {
    RegisterLocatorLibrary();
    created =
        CoCreateInstance(vlocate::kLocatorClass, nullptr, CLSCTX_INPROC_SERVER, __uuidof(Interface), object.PutVoid());
  }
  return SUCCEEDED(created) ? object : com::Ptr<Interface>{};
}

}  // namespace

ILocator* LocatorObject() {
  LocatorState& state = Locator();
  if (!state.first) {
    state.first = CreateLocator<ILocator>();
    // The flag is cleared by the first failure and never set again. Later calls still try to
    // create the object, but silently.
    if (!state.first && std::exchange(state.reportFailure, false))
      usek::MessageBoxById(MainWindow(), {usek::Icon::None}, IDS_PROGRAM_NAME, IDS_LIBRARY_MISSING, {kLocatorLibrary});
  }
  // The state keeps its reference, so callers must not release the pointer or use it after
  // ReleaseLocatorObjects.
  return state.first.Get();
}

ILocator* LocatorObject2() {
  LocatorState& state = Locator();
  if (!state.second) state.second = CreateLocator<ILocator2>();
  return state.second.Get();
}

void ReleaseLocatorObjects() {
  Locator().first.Reset();
  Locator().second.Reset();
  // Comes after both resets, because COM can unload the library only when no object from it is
  // left.
  CoFreeUnusedLibraries();
}

std::vector<SuiteProgram> LocateSuitePrograms() {
  std::vector<SuiteProgram> programs;
  ILocator* locator = LocatorObject();
  long count = 0;
  if (!locator || FAILED(locator->ProgramCount(&count))) return programs;
  for (long i = 0; i < count; ++i) {
    long id = 0;
    BSTR name = nullptr;
    BSTR path = nullptr;
    BSTR extension = nullptr;
    // One unreadable entry is skipped and the rest are still listed, so the result may hold fewer
    // than count programs.
    if (FAILED(locator->Program(i, &id, &name, &path, &extension))) continue;
    programs.push_back({static_cast<int>(id), com::BstrText(name), com::BstrText(path), com::BstrText(extension)});
    // The caller owns the returned strings, and they are freed only after their text has been
    // read. SysFreeString accepts null.
    SysFreeString(name);
    SysFreeString(path);
    SysFreeString(extension);
  }
  return programs;
}

}  // namespace terminal::automation
