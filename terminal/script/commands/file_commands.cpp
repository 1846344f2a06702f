// Files, the five file channels of scripts, the session log and saving display memory.
#include "terminal/connect/files/file_commands.h"

#include <array>

#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "terminal/common/app_state.h"
#include "terminal/common/periphery_hooks.h"
#include "terminal/common/settings/settings.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/screen/text_range.h"
#include "terminal/resources/channel_files_ids.h"
#include "terminal/resources/script_ids.h"
#include "terminal/script/commands/commands.h"
#include "terminal/script/interpreter/interpreter.h"
#include "terminal/script/interpreter/variables.h"
#include "terminal/services/messages.h"
#include "terminal/settings/documents/file_prompts.h"

namespace terminal::ycl {
namespace {

constexpr int kFileChannels = 5;
constexpr int kFirstFileChannel = 33;  // language channel n is I/O channel n + 32
constexpr int kDefaultReadLimit = 80;
constexpr int kLongestRead = 256;
constexpr DWORD kMatchBlock = 512;

// What READ needs beyond the channel: whether it reads, and a byte given back by the line reader.
struct ScriptChannel {
  bool input = false;
  bool binary = false;
  std::optional<char> pushedBack;
};
std::array<ScriptChannel, kFileChannels + 1> scriptChannels;

int IoChannel(int channel) { return channel + kFirstFileChannel - 1; }

int ReadChannelNumber(Statement& s) { return s.Integer(1, kFileChannels); }

OpenFlags ReportFlag(const Statement& s) { return s.showMessages ? OpenFlags{OpenFlag::ReportErrors} : OpenFlags{}; }

void Open(Statement& s) {
  std::optional<std::string> device;
  std::string name;
  for (const char* word : {"DISPLAY", "PRINTER", "REMOTE"}) {
    if (!device && s.AcceptAlone(word)) device = word;
  }
  if (!device) name = s.FileName({.expression = true, .slash = true});
  std::optional<bool> append, remove, ascii, binary, input, output;
  std::optional<int> channel;
  while (s.More()) {
    if (s.Accept("APPEND")) {
      s.Once(append, true);
    } else if (s.Accept("DELETE")) {
      s.Once(remove, true);
    } else if (s.Accept("ASCII")) {
      s.Once(ascii, true);
    } else if (s.Accept("BINARY")) {
      s.Once(binary, true);
    } else if (s.Accept("INPUT")) {
      s.Once(input, true);
    } else if (s.Accept("OUTPUT")) {
      s.Once(output, true);
    } else if (s.Accept("AS")) {
      s.Once(channel, ReadChannelNumber(s));
    } else {
      s.Fail();
    }
  }
  s.Require(!(append && remove) && !(ascii && binary) && !(input && output));
  if (device) {
    s.Require(!binary && !input && !output && !channel);
  } else if (channel) {
    s.Require(input ? !append && !remove : output || append || remove);
  } else {
    s.Require(!input && !output);
  }
  if (!s.End()) return;
  if (device) {
    if (*device == std::string_view{"PRINTER"}) {
      SetSettingOn(SettingId::ToPrinter);
      SetSettingOn(SettingId::ToExternalDevice);
    }
    return;
  }
  OpenFlags flags = OpenFlag::Buffered;
  flags.Set(ReportFlag(s));
  if (append) flags.Set(OpenFlag::Append);
  if (remove) flags.Set(OpenFlag::Replace);
  if (!channel) {
    if (IsChannelOpen(kLogChannel)) CloseChannel(kLogChannel);
    NameFileDialog(IDS_YCL_OPEN_OUTPUT_TITLE, IDS_OK_BUTTON, PromptKind::SessionLog);
    if (!OpenChannel(kLogChannel, ChannelKind::TextFile, ChannelMode::Output, flags, name)) return s.FailAtRuntime();
    SetSettingOn(SettingId::ToDisk);
    return;
  }
  if (IsChannelOpen(IoChannel(*channel))) return s.FailAtRuntime();
  if (!binary) flags.Set(OpenFlag::Translate);
  if (input) flags.Clear(OpenFlag::Append | OpenFlag::Replace);
  const ChannelKind kind = binary ? ChannelKind::BinaryFile : ChannelKind::TextFile;
  if (input) NameFileDialog(IDS_YCL_OPEN_INPUT_TITLE, IDS_SELECT_BUTTON, PromptKind::OpenInput);
  if (!input) NameFileDialog(IDS_YCL_OPEN_OUTPUT_TITLE, IDS_OK_BUTTON, PromptKind::CommandFileOpen);
  if (!OpenChannel(IoChannel(*channel), kind, input ? ChannelMode::Input : ChannelMode::Output, flags, name))
    return s.FailAtRuntime();
  scriptChannels[*channel] = {input.has_value(), binary.has_value(), std::nullopt};
}

void Close(Statement& s) {
  if (s.AcceptAlone("DISK")) {
    if (!s.End()) return;
    if (IsChannelOpen(kLogChannel)) CloseChannel(kLogChannel);
    SetSettingOff(SettingId::ToDisk);
    return;
  }
  if (s.AcceptAlone("PRINTER")) {
    if (!s.End()) return;
    SetSettingOff(SettingId::ToPrinter);
    Periphery().ClosePrinterOutput(true);
    SetSettingOff(SettingId::ToExternalDevice);
    return;
  }
  if (s.AcceptAlone("DISPLAY") || s.AcceptAlone("REMOTE")) {
    s.End();
    return;
  }
  const int channel = ReadChannelNumber(s);
  if (!s.End()) return;
  if (IsChannelOpen(IoChannel(channel))) CloseChannel(IoChannel(channel));
  scriptChannels[channel] = {};
}

std::optional<char> ReadByte(int channel) {
  ScriptChannel& state = scriptChannels[channel];
  if (state.pushedBack) return std::exchange(state.pushedBack, std::nullopt);
  char c;
  if (ChannelRead(IoChannel(channel), {&c, 1}) != 1) return std::nullopt;
  return c;
}

void Read(Statement& s) {
  const int channel = ReadChannelNumber(s);
  const int variable = s.Variable();
  int limit = kDefaultReadLimit;
  if (s.Accept("LIMIT")) limit = s.Integer(1, static_cast<int>(VariableLength()));
  if (!s.End()) return;
  limit = std::min(limit, kLongestRead);
  const ScriptChannel& state = scriptChannels[channel];
  if (!IsChannelOpen(IoChannel(channel)) || !state.input) return s.FailAtRuntime();
  std::string value;
  // A line keeps its end: CR LF, a CR alone or an LF alone.
  while (static_cast<int>(value.size()) < limit) {
    const auto c = ReadByte(channel);
    if (!c) break;
    value += *c;
    if (state.binary) continue;
    if (*c == '\n') break;
    if (*c == '\r') {
      const auto next = ReadByte(channel);
      if (next == '\n') {
        value += '\n';
      } else if (next) {
        scriptChannels[channel].pushedBack = next;
      }
      break;
    }
  }
  if (value.empty()) return s.FailAtRuntime();
  SetStringVariable(variable, value);
}

void Write(Statement& s) {
  const int channel = ReadChannelNumber(s);
  const std::string text = s.String();
  if (!s.End()) return;
  if (!IsChannelOpen(IoChannel(channel)) || scriptChannels[channel].input) return s.FailAtRuntime();
  if (!ChannelWrite(IoChannel(channel), text)) s.FailAtRuntime();
}

void Copy(Statement& s) {
  const std::string source = s.FileName({.expression = true, .slash = true});
  const bool braced = s.Braced();
  s.Require(!base::EqualsIgnoringCase(source, "CON"));
  // "{}" asks for the source; it cannot also leave the destination to be asked for.
  s.Require(!(braced && source.empty() && s.AtEnd()));
  std::string destination;
  if (s.More()) destination = s.FileName({.expression = true, .slash = true});
  if (!s.End()) return;
  if (!CopyFiles(s.showMessages, source, destination)) s.FailAtRuntime();
}

void Erase(Statement& s) {
  std::string name = s.FileName({.expression = true, .slash = true});
  if (!s.End()) return;
  if (!AskForEmptyName(name, IDS_YCL_ERASE_TITLE, IDS_YCL_ERASE_BUTTON, PromptKind::Erase)) return s.FailAtRuntime();
  const std::string folder{base::FolderOf(name)};
  bool matched = false;
  bool failed = false;
  for (const WIN32_FIND_DATAA& found : win::FindFiles(name)) {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    matched = true;
    if (!failed && !DeleteFilePath(s.showMessages, base::JoinPath(folder, found.cFileName))) failed = true;
  }
  if (failed) return s.FailAtRuntime();
  if (!matched && App().commandErrorStatus == CommandStatus::Success) s.Fail(Error::NoMatch);
}

void Rename(Statement& s) {
  const std::string from = s.FileName({.expression = true, .slash = true});
  const std::string to = s.FileName({.expression = true, .slash = true});
  if (!s.End()) return;
  if (!RenameFilePath(s.showMessages, from, to)) s.FailAtRuntime();
}

void ChangeDirectory(Statement& s) {
  if (s.AtEnd()) {
    if (!IsSettingOn(SettingId::QuietDisplay)) DisplayThroughEmulator(GetCurrentDirectoryPath() + "\r\n");
    return;
  }
  const std::string name = s.FileName({.expression = true, .slash = true});
  if (s.End() && !SetCurrentDirectoryPath(name)) s.FailAtRuntime();
}

// Every character of every line of display memory, trailing blanks included, each line ended by CR LF.
std::string DisplayMemoryText() {
  const DisplayMemory& memory = Engine().screen.Memory();
  return RangeText(memory, Engine().translation, WholeLines(0, memory.LineCount() - 1)) + "\r\n";
}

void MSave(Statement& s) {
  if (s.AcceptAlone("REMOTE")) {
    if (!s.End() || !IsConnected()) return;
    for (const std::string_view line : base::Split(DisplayMemoryText(), '\n')) {
      if (!line.empty()) HostChannelWrite(base::TrimRight(line, "\r"));
      if (!line.empty()) HostChannelWrite("\r");
    }
    FlushChannel(kHostChannel);
    return;
  }
  if (s.AcceptAlone("PRINTER")) {
    if (s.End() && !Periphery().PrintAll()) s.FailAtRuntime();
    return;
  }
  s.Require(!s.AtEnd());
  const std::string name = s.FileName({.expression = true, .slash = true});
  OpenFlags flags = OpenFlag::Buffered;
  if (s.Accept("APPEND")) {
    flags.Set(OpenFlag::Append);
  } else if (s.Accept("DELETE")) {
    flags.Set(OpenFlag::Replace);
  } else if (s.showMessages) {
    flags.Set(OpenFlag::AskBeforeReplacing);
  }
  flags.Set(ReportFlag(s));
  if (!s.End()) return;
  NameFileDialog(IDS_YCL_MSAVE_TITLE, IDS_OK_BUTTON, PromptKind::ScreenSave);
  if (!OpenChannel(kRequestChannel, ChannelKind::TextFile, ChannelMode::Output, flags, name)) return;
  const bool written = ChannelWrite(kRequestChannel, DisplayMemoryText());
  if (!CloseChannel(kRequestChannel) || !written) s.FailAtRuntime();
}

void Type(Statement& s) {
  if (Ycl().waitNesting > 0) return s.Fail(Error::AlreadyWaiting);
  const std::string name = s.FileName({.expression = true, .slash = true});
  if (!s.End()) return;
  OpenFlags flags = OpenFlag::Buffered | OpenFlag::Translate;
  flags.Set(ReportFlag(s));
  NameFileDialog(IDS_YCL_TYPE_TITLE, IDS_YCL_TYPE_BUTTON, PromptKind::TypeFile);
  if (!OpenChannel(kRequestChannel, ChannelKind::TextFile, ChannelMode::Input, flags, name)) return s.FailAtRuntime();
  // The file is no host, so nothing answers what it holds.
  const ScopedSetting noAnswerback{SettingId::EnqAck, false};
  const int tabWidth = std::max(1, GetSetting(SettingId::SpacesPerTab));
  std::array<char, 256> block;
  int column = 0;
  while (!IsSettingOn(SettingId::QuietDisplay)) {
    const size_t count = ChannelRead(kRequestChannel, block);
    if (count == 0) break;
    std::string piece;
    for (const char c : std::string_view{block.data(), count}) {
      if (c == '\t') {
        piece.append(tabWidth - column % tabWidth, ' ');
        column = 0;
      } else {
        piece += c;
        column = c == '\n' ? 0 : column + 1;
      }
    }
    DisplayThroughEmulator(piece);
    if (PumpWhileBusy(false)) break;
  }
  CloseChannel(kRequestChannel);
}

// Both files open, of one size and with equal contents, compared block by block so that a file of any size can be.
bool FilesMatch(const std::string& first, const std::string& second) {
  const win::Handle a = win::OpenForReading(first);
  const win::Handle b = win::OpenForReading(second);
  LARGE_INTEGER sizeA{};
  LARGE_INTEGER sizeB{};
  if (!a || !b || !GetFileSizeEx(a, &sizeA) || !GetFileSizeEx(b, &sizeB) || sizeA.QuadPart != sizeB.QuadPart)
    return false;
  std::array<char, kMatchBlock> blockA;
  std::array<char, kMatchBlock> blockB;
  for (;;) {
    DWORD readA = 0;
    DWORD readB = 0;
    if (!ReadFile(a, blockA.data(), kMatchBlock, &readA, nullptr) ||
        !ReadFile(b, blockB.data(), kMatchBlock, &readB, nullptr) || readA != readB)
      return false;
    if (readA == 0) return true;
    if (!std::equal(blockA.begin(), blockA.begin() + readA, blockB.begin())) return false;
  }
}

}  // namespace

// EOF (n): true unless the channel is open for input with data left; MATCH (a, b): two files alike.

std::optional<bool> FileCondition(const std::string& name, Statement& s) {
  if (name == "EOF") {
    s.Expect('(');
    const int channel = ReadChannelNumber(s);
    s.Expect(')');
    if (!s) return false;
    if (!IsChannelOpen(IoChannel(channel))) {
      s.FailAtRuntime();
      return false;
    }
    if (!scriptChannels[channel].input) return true;
    const auto c = ReadByte(channel);
    if (!c) return true;
    scriptChannels[channel].pushedBack = c;
    return false;
  }
  if (name == "MATCH") {
    s.Expect('(');
    const std::string first = s.FunctionFileName();
    s.Expect(',');
    const std::string second = s.FunctionFileName();
    s.Expect(')');
    if (!s) return false;
    return FilesMatch(first, second);
  }
  return std::nullopt;
}

void NameFileDialog(int titleId, int buttonId, std::optional<PromptKind> kind) {
  PendingDialogTexts() = {.title = LoadLangString(titleId), .button = LoadLangString(buttonId), .kind = kind};
}

bool AskForEmptyName(std::string& name, int titleId, int buttonId, PromptKind kind) {
  if (!name.empty()) return true;
  FileRequest request{.texts = {.title = LoadLangString(titleId), .button = LoadLangString(buttonId), .kind = kind}};
  if (!RunOpenFileDialog(request)) return false;
  name = request.name;
  return true;
}

void InstallFileCommands() {
  SetHandlers({
      {Command::Open, Open},
      {Command::Close, Close},
      {Command::Read, Read},
      {Command::Write, Write},
      {Command::Copy, Copy},
      {Command::Erase, Erase},
      {Command::Rename, Rename},
      {Command::ChangeDirectory, ChangeDirectory},
      {Command::MSave, MSave},
      {Command::Type, Type},
  });
}

}  // namespace terminal::ycl
