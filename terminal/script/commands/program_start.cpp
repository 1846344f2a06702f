// Starting another program for a script.
#include "terminal/script/commands/program_start.h"

#include "base/byte_reader.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/handles.h"
#include "terminal/common/app_state.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/resources/script_ids.h"
#include "terminal/services/messages.h"

namespace terminal::ycl {
namespace {

constexpr uint16_t kDosSignature = 0x5A4D;  // "MZ"
constexpr uint16_t kNeSignature = 0x454E;   // "NE"
constexpr uint32_t kPeSignature = 0x4550;   // "PE\0\0"
constexpr size_t kRelocationsOffset = 24;
constexpr uint16_t kLeastRelocationsOffset = 64;
constexpr size_t kReservedOffset = 28;  // four words that are 0; the overlay number before them is not looked at
constexpr size_t kNewHeaderOffset = 60;
constexpr size_t kFileHeaderSize = 20;
constexpr size_t kSubsystemOffset = 68;  // in the optional header, at both widths
constexpr uint16_t kWindowsSubsystem = 2;
constexpr DWORD kWaitStep = 55;  // ms, one tick of the system clock

// The file as the system would load it, read-only.
std::optional<ProgramKind> ClassifyFileAt(const std::string& path) {
  const win::Handle file = win::OpenForReading(path);
  if (!file) return std::nullopt;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size) || size.QuadPart == 0 || size.HighPart != 0) return std::nullopt;
  const win::Handle mapping{CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr)};
  if (!mapping) return std::nullopt;
  const win::MappedView view{MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0)};
  if (!view) return std::nullopt;
  return ClassifyProgramFile({static_cast<const uint8_t*>(view.Get()), size.LowPart});
}

UINT MessageOfError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return IDS_YCL_NO_MATCH;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return IDS_YCL_NO_MEMORY_TO_START;
    case ERROR_BAD_EXE_FORMAT:
      return IDS_YCL_NOT_A_PROGRAM;
    default:
      return IDS_YCL_CANNOT_START;
  }
}

bool Refuse(const ProgramStart& start, DWORD error, DWORD& systemError) {
  systemError = error;
  // A start failure is told system-modal, above whatever window the user is in.
  if (start.report)
    ShowMessage(MessageOfError(error), {.icon = usek::Icon::Error, .systemModal = true}, {start.program});
  return false;
}

}  // namespace

std::optional<ProgramKind> ClassifyProgramFile(base::ByteSpan file) {
  base::ByteReader header{file};
  if (header.U16() != kDosSignature || !header) return std::nullopt;
  header.Seek(kRelocationsOffset);
  const uint16_t relocations = header.U16();
  header.Seek(kReservedOffset);
  const bool reservedClear = header.U16() == 0 && header.U16() == 0 && header.U16() == 0 && header.U16() == 0;
  header.Seek(kNewHeaderOffset);
  const uint32_t newHeader = header.U32();
  if (!header || relocations < kLeastRelocationsOffset || !reservedClear || newHeader == 0 ||
      newHeader >= file.size()) {
    return ProgramKind::Dos;
  }
  base::ByteReader next{file.subspan(newHeader)};
  if (next.U16() == kNeSignature && next) return ProgramKind::Windows16;
  next.Seek(0);
  if (next.U32() != kPeSignature || !next) return std::nullopt;
  next.Skip(kFileHeaderSize + kSubsystemOffset);
  const uint16_t subsystem = next.U16();
  if (!next) return std::nullopt;
  return subsystem == kWindowsSubsystem ? ProgramKind::Windows32 : ProgramKind::Console32;
}

bool ShellStartProgram(const ProgramStart& start, DWORD& systemError) {
  std::optional<ProgramKind> kind;
  if (base::EndsWithIgnoringCase(start.program, ".COM")) {
    kind = ProgramKind::Dos;
  } else if (!win::FileExists(start.program)) {
    return Refuse(start, ERROR_FILE_NOT_FOUND, systemError);
  } else if (!(kind = ClassifyFileAt(start.program))) {
    return Refuse(start, ERROR_BAD_EXE_FORMAT, systemError);
  }
  // The path is quoted and stays the command line's first word, so that the program finds its own arguments where
  // programs look for them.
  std::string commandLine = "\"" + start.program + "\"" + start.arguments;
  const char* applicationName =
      *kind == ProgramKind::Windows32 || *kind == ProgramKind::Console32 ? start.program.c_str() : nullptr;
  STARTUPINFOA startup{.cb = sizeof startup};
  startup.dwFlags = STARTF_USESHOWWINDOW | start.startFlags;
  startup.wShowWindow = static_cast<WORD>(start.showState);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(applicationName, commandLine.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                      nullptr, &startup, &process)) {
    return Refuse(start, GetLastError(), systemError);
  }
  const win::Handle thread{process.hThread};
  const win::Handle child{process.hProcess};
  if (*kind != ProgramKind::Windows32 && *kind != ProgramKind::Windows16 && !start.noWait) {
    while (WaitForSingleObject(child, kWaitStep) == WAIT_TIMEOUT && !App().state.Has(AppState::Closing))
      Shell().DrainIdleWork();
  }
  systemError = ERROR_SUCCESS;
  return true;
}

}  // namespace terminal::ycl
