#include "terminal/testing/terminal_test.h"

#include <algorithm>
#include <stdexcept>

#include "terminal/settings/format/section_contents.h"
#include "terminal/shell/model/menu_model.h"

namespace terminal {
namespace {

constexpr char kNothingCopied[] = "(nothing copied)";
// An empty display copies nothing.
constexpr testing::Duration kCopyPatience{1000};

}  // namespace

TerminalProgram::TerminalProgram(const Desktop& desktop, const std::string& arguments)
    : process_(desktop.Start("KESTA.exe", "/N /U \"" + desktop.Folder().WindowsPath() + "\\.\" " + arguments)) {
  WaitFor(
      [&] {
        const auto windows = Desktop::FindAll({.className = "ksWindow"});
        const auto own = std::ranges::find(windows, process_.Id(), &Window::ProcessId);
        if (own != windows.end()) main_ = *own;
        return own != windows.end();
      },
      "the terminal's main window");
}

Window TerminalProgram::Display() const { return main_.Child({.className = "ksDisplay"}); }

void TerminalProgram::Run(CommandId command) const { main_.Command(kCommandMenuIds + static_cast<int>(command)); }

// Enter reaches the line only once it has the keyboard, and the line goes once it has taken the command.
void TerminalProgram::RunCommandLine(const std::string& command) const {
  main_.Activate();
  Run(CommandId::ShowCommandLine);
  const Window line = main_.Child({.className = "Edit"});
  line.SetText(command);
  WaitFor([&] { return Desktop::Focused() == line; }, "the command line to have the keyboard");
  Desktop::Press(Key::Enter);
  WaitFor([&] { return !line.Visible(); }, "the command line to take its command");
}

void TerminalProgram::Type(const std::string& text) const {
  main_.Activate();
  Desktop::Type(text);
}

std::string TerminalProgram::Text() const {
  Desktop::SetClipboard(kNothingCopied);
  Run(CommandId::EditSelectAll);
  Run(CommandId::EditCopy);
  std::string text;
  const bool copied = testing::Eventually(
      [&] { return (text = Desktop::Clipboard().value_or(kNothingCopied)) != kNothingCopied; }, kCopyPatience);
  return copied ? text : "";
}

void TerminalProgram::WaitForText(const std::string& part) const {
  std::string text;
  try {
    WaitFor([&] { return (text = Text()).find(part) != std::string::npos; }, "the text \"" + part + "\"");
  } catch (const std::exception& error) {
    throw std::runtime_error(error.what() + ("\nThe terminal shows:\n" + text));
  }
}

std::string TerminalProgram::Status() const {
  std::string status;
  for (const std::string& pane : main_.Child({.className = "msctls_statusbar32"}).Items()) status += pane + "|";
  return status;
}

void TerminalProgram::SaveAs(const std::string& name) const { AnswerFileDialog(CommandId::FileSaveAs, name); }

void TerminalProgram::Open(const std::string& name) const { AnswerFileDialog(CommandId::FileOpen, name); }

void TerminalProgram::AnswerFileDialog(CommandId command, const std::string& name) const {
  Run(command);
  const Window dialog = Desktop::WaitForDialog(command == CommandId::FileOpen ? "Open" : "Save");
  dialog.Child({.className = "Edit"}).SetText(name);
  dialog.Command(testing::kIdOk);
  dialog.WaitUntilGone();
}

TerminalProgram TerminalTest::Start(const std::string& arguments) const {
  return {desktop_, "/NOCONNECT " + arguments};
}

TerminalProgram TerminalTest::StartConnected(int port, const std::string& arguments) const {
  return {desktop_, arguments + " telnet://127.0.0.1:" + std::to_string(port)};
}

TerminalTest::HostSession TerminalTest::StartWithHost(const std::string& arguments) const {
  const testing::TcpListener listener;
  TerminalProgram terminal = StartConnected(listener.Port(), arguments);
  return {terminal, listener.Accept()};
}

std::string TerminalTest::WithSettings(std::initializer_list<std::pair<SettingId, SettingValue>> settings) const {
  constexpr char kName[] = "test.ksw";
  LoadSettingTable();
  SettingsRecord record = GetDefaultRecord(DefaultSet::BuiltIn);
  for (const auto& [id, value] : settings) PutSettingValue(id, value, record, StoreFlag::Internal);
  DocumentWriter out(DocumentType::Session);
  WriteContents(out, record);
  UserFolder().Write(kName, base::AsText(out.Finish().value()));
  return '"' + UserFolder().WindowsPath(kName) + '"';
}

TerminalProgram TerminalTest::StartAtPrompt(const testing::TelnetServer& server, const std::string& arguments) const {
  TerminalProgram terminal = StartConnected(server.Port(), arguments);
  terminal.WaitForText("$");
  return terminal;
}

}  // namespace terminal
