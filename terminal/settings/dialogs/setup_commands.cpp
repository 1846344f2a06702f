#include "terminal/settings/dialogs/setup_commands.h"

#include "terminal/input/executor.h"
#include "terminal/settings/dialogs/display_sheet.h"
#include "terminal/settings/dialogs/small_dialogs.h"
#include "terminal/settings/dialogs/terminal_sheet.h"

namespace terminal {
namespace {

struct TerminalEntry {
  CommandId command;
  TerminalSheetPage page;
};
constexpr TerminalEntry kTerminalEntries[] = {{CommandId::TerminalSetup, TerminalSheetPage::First},
                                              {CommandId::TerminalTypeSetup, TerminalSheetPage::TerminalType},
                                              {CommandId::EmulationSetup, TerminalSheetPage::Terminal},
                                              {CommandId::KeyboardSetup, TerminalSheetPage::Keyboard},
                                              {CommandId::TabsSetup, TerminalSheetPage::Tabs}};

struct DisplayEntry {
  CommandId command;
  DisplaySheetPage page;
};
constexpr DisplayEntry kDisplayEntries[] = {{CommandId::DisplaySetup, DisplaySheetPage::First},
                                            {CommandId::ColorSetup, DisplaySheetPage::Colors},
                                            {CommandId::TerminalFonts, DisplaySheetPage::Font},
                                            {CommandId::ScreenSetup, DisplaySheetPage::Screen},
                                            {CommandId::DisplayOptions, DisplaySheetPage::WindowOptions}};

}  // namespace

void InstallSetupDialogs() {
  for (const auto& [command, page] : kTerminalEntries)
    SetCommandHandler(command, [page](CommandId) { ShowSetupSheet(page); });
  for (const auto& [command, page] : kDisplayEntries)
    SetCommandHandler(command, [page](CommandId) { ShowDisplaySheet(page); });
  for (const CommandId command : {CommandId::PreferencesSetup, CommandId::ConnectPreferences})
    SetCommandHandler(command, [](CommandId) { ShowPreferencesDialog(); });
  SetCommandHandler(CommandId::DDESetup, [](CommandId) { ShowDdeSetupDialog(); });
}

}  // namespace terminal
