// TransmitTerminalKey: the keys of the terminal's keyboard by the numbers of their scripting constants.
#include <algorithm>

#include "terminal/automation/members/members.h"
#include "terminal/automation/object/application.h"
#include "terminal/common/command_id.h"

namespace terminal::automation {
namespace {

struct TerminalKey {
  int id;
  CommandId command;
  const char* name;
};

constexpr TerminalKey kTerminalKeys[] = {
    {700, CommandId::AnsiCenter, "vcAnsiCenterKey"},
    {701, CommandId::AnsiCtrlF1, "vcAnsiCtrlF1Key"},
    {702, CommandId::AnsiCtrlF2, "vcAnsiCtrlF2Key"},
    {703, CommandId::AnsiCtrlF3, "vcAnsiCtrlF3Key"},
    {704, CommandId::AnsiCtrlF4, "vcAnsiCtrlF4Key"},
    {705, CommandId::AnsiCtrlF5, "vcAnsiCtrlF5Key"},
    {706, CommandId::AnsiCtrlF6, "vcAnsiCtrlF6Key"},
    {707, CommandId::AnsiCtrlF7, "vcAnsiCtrlF7Key"},
    {708, CommandId::AnsiCtrlF8, "vcAnsiCtrlF8Key"},
    {709, CommandId::AnsiCtrlF9, "vcAnsiCtrlF9Key"},
    {710, CommandId::AnsiCtrlF10, "vcAnsiCtrlF10Key"},
    {711, CommandId::AnsiCtrlF11, "vcAnsiCtrlF11Key"},
    {712, CommandId::AnsiCtrlF12, "vcAnsiCtrlF12Key"},
    {713, CommandId::AnsiCtrlShiftF1, "vcAnsiCtrlShiftF1Key"},
    {714, CommandId::AnsiCtrlShiftF2, "vcAnsiCtrlShiftF2Key"},
    {715, CommandId::AnsiCtrlShiftF3, "vcAnsiCtrlShiftF3Key"},
    {716, CommandId::AnsiCtrlShiftF4, "vcAnsiCtrlShiftF4Key"},
    {717, CommandId::AnsiCtrlShiftF5, "vcAnsiCtrlShiftF5Key"},
    {718, CommandId::AnsiCtrlShiftF6, "vcAnsiCtrlShiftF6Key"},
    {719, CommandId::AnsiCtrlShiftF7, "vcAnsiCtrlShiftF7Key"},
    {720, CommandId::AnsiCtrlShiftF8, "vcAnsiCtrlShiftF8Key"},
    {721, CommandId::AnsiCtrlShiftF9, "vcAnsiCtrlShiftF9Key"},
    {722, CommandId::AnsiCtrlShiftF10, "vcAnsiCtrlShiftF10Key"},
    {723, CommandId::AnsiCtrlShiftF11, "vcAnsiCtrlShiftF11Key"},
    {724, CommandId::AnsiCtrlShiftF12, "vcAnsiCtrlShiftF12Key"},
    {725, CommandId::AnsiDelete, "vcAnsiDeleteKey"},
    {726, CommandId::AnsiEnd, "vcAnsiEndKey"},
    {727, CommandId::AnsiF1, "vcAnsiF1Key"},
    {728, CommandId::AnsiF2, "vcAnsiF2Key"},
    {729, CommandId::AnsiF3, "vcAnsiF3Key"},
    {730, CommandId::AnsiF4, "vcAnsiF4Key"},
    {731, CommandId::AnsiF5, "vcAnsiF5Key"},
    {732, CommandId::AnsiF6, "vcAnsiF6Key"},
    {733, CommandId::AnsiF7, "vcAnsiF7Key"},
    {734, CommandId::AnsiF8, "vcAnsiF8Key"},
    {735, CommandId::AnsiF9, "vcAnsiF9Key"},
    {736, CommandId::AnsiF10, "vcAnsiF10Key"},
    {737, CommandId::AnsiF11, "vcAnsiF11Key"},
    {738, CommandId::AnsiF12, "vcAnsiF12Key"},
    {739, CommandId::AnsiHome, "vcAnsiHomeKey"},
    {740, CommandId::AnsiInsert, "vcAnsiInsertKey"},
    {741, CommandId::AnsiPageDown, "vcAnsiPageDownKey"},
    {742, CommandId::AnsiPageUp, "vcAnsiPageUpKey"},
    {743, CommandId::AnsiShiftF1, "vcAnsiShiftF1Key"},
    {744, CommandId::AnsiShiftF2, "vcAnsiShiftF2Key"},
    {745, CommandId::AnsiShiftF3, "vcAnsiShiftF3Key"},
    {746, CommandId::AnsiShiftF4, "vcAnsiShiftF4Key"},
    {747, CommandId::AnsiShiftF5, "vcAnsiShiftF5Key"},
    {748, CommandId::AnsiShiftF6, "vcAnsiShiftF6Key"},
    {749, CommandId::AnsiShiftF7, "vcAnsiShiftF7Key"},
    {750, CommandId::AnsiShiftF8, "vcAnsiShiftF8Key"},
    {751, CommandId::AnsiShiftF9, "vcAnsiShiftF9Key"},
    {752, CommandId::AnsiShiftF10, "vcAnsiShiftF10Key"},
    {753, CommandId::AnsiShiftF11, "vcAnsiShiftF11Key"},
    {754, CommandId::AnsiShiftF12, "vcAnsiShiftF12Key"},
    {800, CommandId::VtCompose, "vcVtComposeKey"},
    {801, CommandId::VtSendF1, "vcVtF1Key"},
    {802, CommandId::VtF2, "vcVtF2Key"},
    {803, CommandId::VtF3, "vcVtF3Key"},
    {804, CommandId::VtF4, "vcVtF4Key"},
    {805, CommandId::VtSendF5, "vcVtF5Key"},
    {808, CommandId::VtPrintScreen, "vcVtPrintScreenKey"},
    {809, CommandId::VtSendNull, "vcVtSendNullKey"},
    {810, CommandId::VtUdk6, "vcVtUdk6Key"},
    {811, CommandId::VtUdk7, "vcVtUdk7Key"},
    {812, CommandId::VtUdk8, "vcVtUdk8Key"},
    {813, CommandId::VtUdk9, "vcVtUdk9Key"},
    {814, CommandId::VtUdk10, "vcVtUdk10Key"},
    {815, CommandId::VtUdk11, "vcVtUdk11Key"},
    {816, CommandId::VtUdk12, "vcVtUdk12Key"},
    {817, CommandId::VtUdk13, "vcVtUdk13Key"},
    {818, CommandId::VtUdk14, "vcVtUdk14Key"},
    {819, CommandId::VtUdk15, "vcVtUdk15Key"},
    {820, CommandId::VtUdk16, "vcVtUdk16Key"},
    {821, CommandId::VtUdk17, "vcVtUdk17Key"},
    {822, CommandId::VtUdk18, "vcVtUdk18Key"},
    {823, CommandId::VtUdk19, "vcVtUdk19Key"},
    {824, CommandId::VtUdk20, "vcVtUdk20Key"},
    {830, CommandId::Vt0, "vcVt0Key"},
    {831, CommandId::Vt1, "vcVt1Key"},
    {832, CommandId::Vt2, "vcVt2Key"},
    {833, CommandId::Vt3, "vcVt3Key"},
    {834, CommandId::Vt4, "vcVt4Key"},
    {835, CommandId::Vt5, "vcVt5Key"},
    {836, CommandId::Vt6, "vcVt6Key"},
    {837, CommandId::Vt7, "vcVt7Key"},
    {838, CommandId::Vt8, "vcVt8Key"},
    {839, CommandId::Vt9, "vcVt9Key"},
    {840, CommandId::VtBackArrow, "vcVtBackArrowKey"},
    {841, CommandId::VtBreak, "vcVtBreakKey"},
    {842, CommandId::VtComma, "vcVtCommaKey"},
    {843, CommandId::VtDecimal, "vcVtDecimalKey"},
    {844, CommandId::VtDisconnect, "vcVtDisconnectKey"},
    {845, CommandId::CursorDown, "vcVtDownKey"},
    {846, CommandId::VtEnter, "vcVtEnterKey"},
    {847, CommandId::EscKey, "vcVtEscKey"},
    {852, CommandId::VtF10, "vcVtF10Key"},
    {853, CommandId::VtF11, "vcVtF11Key"},
    {854, CommandId::VtF12, "vcVtF12Key"},
    {855, CommandId::VtF13, "vcVtF13Key"},
    {856, CommandId::VtF14, "vcVtF14Key"},
    {857, CommandId::VtF15, "vcVtF15Key"},
    {858, CommandId::VtF16, "vcVtF16Key"},
    {859, CommandId::VtF17, "vcVtF17Key"},
    {860, CommandId::VtF18, "vcVtF18Key"},
    {861, CommandId::VtF19, "vcVtF19Key"},
    {862, CommandId::VtF20, "vcVtF20Key"},
    {848, CommandId::VtF6, "vcVtF6Key"},
    {849, CommandId::VtF7, "vcVtF7Key"},
    {850, CommandId::VtF8, "vcVtF8Key"},
    {851, CommandId::VtF9, "vcVtF9Key"},
    {863, CommandId::VtFind, "vcVtFindKey"},
    {864, CommandId::VtHoldScreen, "vcVtHoldScreenKey"},
    {865, CommandId::VtInsertHere, "vcVtInsertHereKey"},
    {866, CommandId::CursorLeft, "vcVtLeftKey"},
    {867, CommandId::VtMinus, "vcVtMinusKey"},
    {868, CommandId::VtNextScreen, "vcVtNextScreenKey"},
    {869, CommandId::VtNotBackArrow, "vcVtNotBackArrowKey"},
    {870, CommandId::VtPf1, "vcVtPF1Key"},
    {871, CommandId::VtPf2, "vcVtPF2Key"},
    {872, CommandId::VtPf3, "vcVtPF3Key"},
    {873, CommandId::VtPf4, "vcVtPF4Key"},
    {874, CommandId::VtPrevScreen, "vcVtPrevScreenKey"},
    {875, CommandId::VtRemove, "vcVtRemoveKey"},
    {876, CommandId::Return, "vcVtReturnKey"},
    {877, CommandId::CursorRight, "vcVtRightKey"},
    {878, CommandId::ScrollDown, "vcVtScrollDownKey"},
    {879, CommandId::ScrollUp, "vcVtScrollUpKey"},
    {880, CommandId::VtSelect, "vcVtSelectKey"},
    {881, CommandId::VtSendAnswerback, "vcVtSendAnswerbackKey"},
    {882, CommandId::Tab, "vcVtTabKey"},
    {883, CommandId::CursorUp, "vcVtUpKey"},
    {806, CommandId::VtHoldScreenClear, "vcVtHoldScreenClearKey"},
    {807, CommandId::VtHoldScreenSet, "vcVtHoldScreenSetKey"},
};

void TransmitTerminalKey(Call& call) {
  const auto key = std::ranges::find(kTerminalKeys, static_cast<int>(call.Integer(0)), &TerminalKey::id);
  if (key == std::end(kTerminalKeys)) return call.Raise(AutomationError::InvalidTerminalKey);
  RunCommandForScript(call, key->command);
}

constexpr MemberBinding kBindings[] = {
    {Member::TransmitTerminalKey, TransmitTerminalKey},
};

}  // namespace

void BindTerminalKeyMembers() { BindMembers(kBindings); }

std::string TerminalKeyConstant(CommandId command) {
  const auto key = std::ranges::find(kTerminalKeys, command, &TerminalKey::command);
  return key == std::end(kTerminalKeys) ? std::string{} : std::string{key->name};
}

}  // namespace terminal::automation
