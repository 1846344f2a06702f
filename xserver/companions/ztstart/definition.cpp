#include "xserver/companions/ztstart/definition.h"

#include <windows.h>

#include "base/text.h"

namespace ztstart {
namespace {

constexpr char kSection[] = "ZT Connection";
constexpr int kCurrentVersion = 3;
constexpr int kRemoteClientType = 1;
constexpr DWORD kTextSize = 261;
constexpr DWORD kLineSize = 315;

struct MethodRow {
  StartMethod method;
  const char* name;
};

constexpr MethodRow kMethods[] = {
    {StartMethod::Telnet, "TELNET"}, {StartMethod::KerberizedTelnet, "KERBERIZED TELNET"},
    {StartMethod::Rexec, "REXEC"},   {StartMethod::Rsh, "RSH"},
    {StartMethod::Rlogin, "RLOGIN"}, {StartMethod::PcxServer, "PCX$SERVER"},
};

std::string ReadText(const std::string& path, const char* key, DWORD size = kTextSize) {
  std::string text(size, '\0');
  const DWORD length = GetPrivateProfileStringA(kSection, key, "", text.data(), size, path.c_str());
  text.resize(length);
  return text;
}

int ReadNumber(const std::string& path, const char* key, int fallback) {
  return static_cast<int>(GetPrivateProfileIntA(kSection, key, fallback, path.c_str()));
}

StartMethod MethodByName(std::string_view name) {
  for (const auto& [method, methodName] : kMethods)
    if (base::EqualsIgnoringCase(name, methodName)) return method;
  return kMethods[0].method;
}

}  // namespace

const char* MethodName(StartMethod method) {
  for (const auto& [code, name] : kMethods)
    if (code == method) return name;
  return kMethods[0].name;
}

std::optional<RemoteClientDefinition> ReadRemoteClientDefinition(const std::string& path) {
  if (ReadNumber(path, "Version", 0) < kCurrentVersion || ReadNumber(path, "Type", 1) != kRemoteClientType)
    return std::nullopt;
  RemoteClientDefinition definition{path};
  definition.description = ReadText(path, "Description");
  definition.host = std::string(base::Trim(ReadText(path, "Host")));
  definition.method = MethodByName(ReadText(path, "Method"));
  definition.responseTimeoutSeconds = ReadNumber(path, "ResponseTimeout", definition.responseTimeoutSeconds);
  definition.receiveTimeoutSeconds = ReadNumber(path, "ReceiveTimeout", definition.receiveTimeoutSeconds);
  definition.neverCloseConnection = ReadNumber(path, "NeverCloseConnection", 0) != 0;
  for (int number = 1;; ++number) {
    const std::string stored = ReadText(path, base::Format("line%d", number).c_str(), kLineSize);
    if (stored.empty()) break;
    auto line = ParseScriptLine(stored);
    if (!line) return std::nullopt;
    definition.script.push_back(std::move(*line));
  }
  return definition;
}

}  // namespace ztstart
