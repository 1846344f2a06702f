#include "base/com/registration.h"

#include <objbase.h>

#include "base/win/module.h"
#include "base/win/unicode.h"

namespace com {
namespace {

constexpr char kClassesPath[] = "Software\\Classes\\";

bool SetDefaultValue(const std::string& path, const std::string& text) {
  return CreateClassesKey(path).WriteText("", text);
}

bool RegisterServerPath(const std::string& classPath, ServerKind kind) {
  if (kind == ServerKind::Local) return SetDefaultValue(classPath + "\\LocalServer32", '"' + win::ModulePath() + '"');
  const win::RegistryKey server = CreateClassesKey(classPath + "\\InprocServer32");
  return server.WriteText("", win::ModulePath()) && server.WriteText("ThreadingModel", "Apartment");
}

}  // namespace

std::string GuidText(const GUID& guid) {
  wchar_t text[40] = L"";
  StringFromGUID2(guid, text, std::size(text));
  return win::ToAnsi(text);
}

win::RegistryKey CreateClassesKey(const std::string& path) {
  if (auto machineKey = win::RegistryKey::Create(HKEY_LOCAL_MACHINE, kClassesPath + path)) return machineKey;
  return win::RegistryKey::Create(HKEY_CURRENT_USER, kClassesPath + path);
}

bool DeleteClassesKey(const std::string& path) {
  const bool userKeyGone = win::DeleteRegistryTree(HKEY_CURRENT_USER, kClassesPath + path);
  return win::DeleteRegistryTree(HKEY_LOCAL_MACHINE, kClassesPath + path) && userKeyGone;
}

bool RegisterServerClass(const ClassRegistration& registration) {
  const std::string clsid = GuidText(registration.clsid);
  const std::string classPath = "CLSID\\" + clsid;
  if (!SetDefaultValue(classPath, registration.description) || !RegisterServerPath(classPath, registration.kind))
    return false;
  if (!registration.progId) return true;
  const std::string progId = registration.progId;
  return SetDefaultValue(classPath + "\\ProgID", progId) && SetDefaultValue(progId, registration.description) &&
         SetDefaultValue(progId + "\\CLSID", clsid);
}

bool UnregisterServerClass(const ClassRegistration& registration) {
  const bool progIdGone = !registration.progId || DeleteClassesKey(registration.progId);
  return DeleteClassesKey("CLSID\\" + GuidText(registration.clsid)) && progIdGone;
}

}  // namespace com
