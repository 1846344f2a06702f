#include "ftp/client/text/command_line.h"

#include "base/text.h"

namespace ftp {
namespace {

void TakeSwitch(ClientCommandLine& line, std::string_view name) {
  if (base::EqualsIgnoringCase(name, "VFS")) line.script = true;
  if (base::EqualsIgnoringCase(name, "L")) line.log = true;
  if (base::EqualsIgnoringCase(name, "W")) line.mode = ConnectionMode::Address;
  if (base::EqualsIgnoringCase(name, "VFW")) line.mode = ConnectionMode::ConvertSettings;
  if (base::EqualsIgnoringCase(name, "Embedding")) line.embedding = true;
  if (base::EqualsIgnoringCase(name, "Automation")) line.automation = true;
  if (base::EqualsIgnoringCase(name, "P")) line.print = PrintCommand::Print;
  if (base::EqualsIgnoringCase(name, "PT")) line.print = PrintCommand::PrintTo;
  if (base::EqualsIgnoringCase(name, "Unregister") || base::EqualsIgnoringCase(name, "Unregserver"))
    line.unregister = true;
}

void TakeWord(ClientCommandLine& line, const std::string& word) {
  bool filled = false;
  const auto fill = [&](bool pending, std::string& slot) {
    if (pending && slot.empty()) {
      slot = word;
      filled = true;
    }
  };
  fill(line.script, line.scriptFile);
  fill(line.log, line.logFile);
  fill(line.mode == ConnectionMode::Address, line.site);
  fill(line.mode == ConnectionMode::ConvertSettings, line.settingsFile);
  if (filled) return;
  if (line.fileName.empty()) {
    line.fileName = word;
    return;
  }
  if (line.print != PrintCommand::PrintTo) return;
  for (std::string* slot : {&line.printer, &line.driver, &line.port})
    if (slot->empty()) {
      *slot = word;
      return;
    }
}

}  // namespace

ClientCommandLine ParseClientCommandLine(const std::vector<std::string>& words) {
  ClientCommandLine line;
  for (const std::string& word : words) {
    if (word.size() > 1 && (word[0] == '/' || word[0] == '-'))
      TakeSwitch(line, std::string_view{word}.substr(1));
    else if (!word.empty())
      TakeWord(line, word);
  }
  // A plain file name never opens a document; it names the site to connect to.
  // A document named for printing is opened and printed.
  if (line.mode == ConnectionMode::None && !line.embedding && !line.automation && line.print == PrintCommand::None)
    line.mode = ConnectionMode::Plain;
  return line;
}

}  // namespace ftp
