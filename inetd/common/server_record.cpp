#include "inetd/common/server_record.h"

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "base/enums.h"
#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/module.h"
#include "base/win/process.h"
#include "inetd/common/suite_registry.h"

namespace inetd {
namespace {

constexpr std::string FunctionNames::*kStoredFunctions[] = {
    &FunctionNames::connection, &FunctionNames::configure,    &FunctionNames::activityLog, &FunctionNames::start,
    &FunctionNames::stop,       &FunctionNames::statusView,   &FunctionNames::query,       &FunctionNames::showWindow,
    &FunctionNames::hideWindow, &FunctionNames::deleteWindow,
};

// A field that fills its place loses its last character to the terminator.
std::string ReadField(base::ByteReader& in, size_t size) { return std::string{in.FixedText(size).substr(0, size - 1)}; }

std::vector<std::string> LibraryFolders() {
  char system[MAX_PATH] = "";
  char windows[MAX_PATH] = "";
  GetSystemDirectoryA(system, sizeof system);
  GetWindowsDirectoryA(windows, sizeof windows);
  std::vector<std::string> folders{win::ProgramFolder(), system, windows};
  const std::string path = win::EnvironmentValue("PATH").value_or("");
  for (const std::string_view folder : base::SplitWords(path, ";"))
    if (base::IsAbsolutePath(folder)) folders.emplace_back(folder);
  return folders;
}

}  // namespace

base::ByteVector EncodeServerRecord(const ServerRecord& record) {
  base::ByteWriter out;
  out.U32(record.displayNameId).FixedText(record.serviceName, kNameSize);
  out.I32(base::ToNumber(record.protocol)).I32(base::ToNumber(record.kind)).U32(record.port);
  out.FixedText(record.libraryName, kLibraryNameSize);
  for (const auto function : kStoredFunctions) out.FixedText(record.functions.*function, kNameSize);
  return out.U32(record.flags).U32(record.stopped).Take();
}

std::optional<ServerRecord> DecodeServerRecord(base::ByteSpan bytes) {
  base::ByteReader in{bytes};
  ServerRecord record{.displayNameId = in.U32(),
                      .serviceName = ReadField(in, kNameSize),
                      .protocol = Protocol{in.I32()},
                      .kind = ServerKind{in.I32()},
                      .port = LowWord(in.U32()),
                      .libraryName = ReadField(in, kLibraryNameSize)};
  for (const auto function : kStoredFunctions) record.functions.*function = ReadField(in, kNameSize);
  record.flags = in.U32();
  record.stopped = in.U32() != 0;

  if (!in || !in.AtEnd()) return std::nullopt;
  if (record.protocol != Protocol::Tcp && record.protocol != Protocol::Udp) return std::nullopt;
  if (record.kind != ServerKind::Library && record.kind != ServerKind::Listener) return std::nullopt;
  return record;
}

std::optional<std::string> FindServerLibrary(const std::string& name) {
  if (base::IsAbsolutePath(name)) return win::FileExists(name) ? std::optional{name} : std::nullopt;
  for (const std::string& folder : LibraryFolders())
    if (std::string path = base::JoinPath(folder, name); win::FileExists(path)) return path;
  return std::nullopt;
}

}  // namespace inetd
