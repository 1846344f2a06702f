#include "xserver/frontend/program/free_resources.h"

#include "base/text.h"
#include "base/win/module.h"
#include "xserver/frontend/program/server_hooks.h"
#include "xserver/gdi/desktop_link.h"

namespace xserver {
namespace {

struct FreeResourceLibrary {
  win::Library library;
  zttc32::FreeResourcesFunction* freeResources = nullptr;
  zttc32::FreeSpaceFunction* freeSpace = nullptr;
};

FreeResourceLibrary freeResourceLibrary;

// Message reporting may not be there yet, so this goes without the language library.
bool Refuse(const char* format) {
  freeResourceLibrary = {};
  const std::string text = base::Format(format, zttc32::kLibrary);
  MessageBoxA(nullptr, text.c_str(), win::ModulePath().c_str(), MB_ICONERROR);
  return false;
}

}  // namespace

bool LoadFreeResourceLibrary() {
  if (GetWindowsPlatform() != WindowsPlatform::Windows95) return true;
  FreeResourceLibrary& loaded = freeResourceLibrary;
  loaded.library = win::LoadSuiteLibrary(zttc32::kLibrary);
  if (!loaded.library) return Refuse("Error: NOT FOUND %s");
  loaded.freeResources = win::FindExport<zttc32::FreeResourcesFunction>(loaded.library, zttc32::kFreeResourcesEntry);
  if (!loaded.freeResources) return Refuse("Error: INVALID %s");
  loaded.freeSpace = win::FindExport<zttc32::FreeSpaceFunction>(loaded.library, zttc32::kFreeSpaceEntry);
  if (!loaded.freeSpace) return Refuse("Error: INVALID %s");
  gdiHooks.FreeGdiResourcesPercent = [] { return static_cast<int>(*FreeResourcesPercent(zttc32::kGdiResources)); };
  return true;
}

void UnloadFreeResourceLibrary() {
  if (freeResourceLibrary.library) gdiHooks.FreeGdiResourcesPercent = nullptr;
  freeResourceLibrary = {};
}

std::optional<UINT> FreeResourcesPercent(zttc32::ResourceKind kind) {
  if (!freeResourceLibrary.freeResources) return std::nullopt;
  return freeResourceLibrary.freeResources(kind);
}

std::optional<DWORD> FreeMemoryBytes() {
  if (!freeResourceLibrary.freeSpace) return std::nullopt;
  return freeResourceLibrary.freeSpace(0);
}

}  // namespace xserver
