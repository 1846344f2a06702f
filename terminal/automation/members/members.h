// The groups of members of the Application object. Each hands its behaviour to the dispatcher once, at start-up.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "terminal/common/command_id.h"
#include "terminal/companions/filk6x/file.h"
#include "terminal/engine/local_road.h"

namespace terminal::automation {

void BindProgramProperties();
void BindScreenTextMembers();
void BindHostMembers();
void BindProfileMembers();
void BindScriptMembers();
void BindWindowMembers();
void BindDdeMembers();
void BindConnectionMembers();
void BindDialogMembers();
void BindDocumentMembers();
void BindResetMembers();
void BindFileDialogMembers();
void BindPropertyInformation();
void BindTerminalKeyMembers();
// The scripting constant of a key of the terminal's keyboard, or empty.
std::string TerminalKeyConstant(CommandId command);
void BindPrintMembers();
void BindFileMembers();
void BindToolbarMembers();
void BindStatusBoxMembers();
void BindColorMembers();
void BindTransferMembers();
void BindKeyMapMembers();

// Runs a command as the automation call's own: the rule that commands wait while a script or call runs is lifted,
// but a command that the profile disabled stays refused, without an error.
class Call;
void RunCommandForScript(Call& call, CommandId command);

// Sending or showing text ends the user's selection and a held screen.
void EndSelectionAndHold();

// A text that a script looks for, in the host's character set in which the host sends it and display memory holds it.
std::string HostTextOfWanted(const std::string& text);

// Shows text in the host's character set as the host would have sent it: in eight bits, and in the session log as
// received bytes.
void DisplayAsReceived(std::string_view text, LocalRoad road = LocalRoad::Input);

// A text file's tabs as blanks up to the next multiple of the tab width, when the settings ask for that; columns
// count from the last line feed, which `column` carries from one block of the file to the next.
std::string TabsAsSpaces(std::string_view text, size_t& column);

// A text file that a member sends or shows, found among the product's text files and opened for reading; raises
// 10043 when it cannot be found or opened, 10045 when the file services refuse it access.
std::optional<filk::File> OpenTextFile(Call& call, const std::string& name);

// All of them, then the properties that settings carry, and the hooks through which the lower layers reach them.
void InstallAutomation();

// Once the main window and the settings are there: OLE and the DDE server. False when the program cannot run.
bool StartAutomation(bool startedForAutomation);
void StopAutomation();

}  // namespace terminal::automation
