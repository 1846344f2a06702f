// The key tables with which each terminal family starts.
#include <algorithm>
#include <map>
#include <string_view>

#include "terminal/input/model/key_map.h"

namespace terminal {
namespace {

using namespace key;
using Id = CommandId;

constexpr Modifiers kPlain;
constexpr Modifiers kAlt = Modifier::Alt;
constexpr Modifiers kCtrl = Modifier::Ctrl;
constexpr Modifiers kShift = Modifier::Shift;

struct Binding {
  KeyCode code;
  CommandId command;
};
using Bindings = std::initializer_list<Binding>;

// A later binding of a key replaces the earlier one; the first key of a command is its newest.
class TableBuilder {
 public:
  void Bind(Modifiers modifiers, Bindings bindings) {
    for (const auto& [code, command] : bindings) {
      Unbind({code, modifiers});
      entries_.push_back({{code, modifiers}, KeyAction{command}});
    }
  }

  // The grey key and its twin on the keypad.
  void BindBoth(Modifiers modifiers, Bindings bindings) {
    for (const auto& [code, command] : bindings) Bind(modifiers, {{Grey(code), command}, {code, command}});
  }

  void BindGrey(Modifiers modifiers, Bindings bindings) {
    for (const auto& [code, command] : bindings) Bind(modifiers, {{Grey(code), command}});
  }

  void BindRun(Modifiers modifiers, KeyCode first, int count, CommandId command) {
    for (int i = 0; i < count; ++i) Bind(modifiers, {{static_cast<KeyCode>(first + i), command + i}});
  }

  void BindCharacters(Modifiers modifiers, std::string_view keys, CommandId command) {
    for (size_t i = 0; i < keys.size(); ++i)
      Bind(modifiers, {{static_cast<KeyCode>(keys[i]), command + static_cast<int>(i)}});
  }

  void Unbind(Key key) {
    std::erase_if(entries_, [=](const KeyMapEntry& entry) { return entry.key == key; });
  }

  std::vector<KeyMapEntry> Finish() {
    std::map<CommandId, uint8_t> keysOfCommand;
    for (KeyMapEntry& entry : entries_) entry.recency = ++keysOfCommand[entry.action.Command()];
    return std::move(entries_);
  }

 private:
  std::vector<KeyMapEntry> entries_;
};

// Comes last in a table, so that the family's own keys count as the newer ones.
void AddSecondKeys(TableBuilder& table) {
  table.BindRun(kPlain, kKeypad0, 10, Id::Vt0);
  table.Bind(kPlain, {{kDecimal, Id::VtDecimal}});
  table.Bind(kShift, {{kEnter, Id::Return}});
  table.Bind(kAlt, {{kEnter, Id::VtEnter}, {F(10), Id::CommandWindow}});
}

void AddCommonKeys(TableBuilder& table) {
  table.Bind(kPlain, {{kEscape, Id::Cancel},
                      {kApplications, Id::MousePopupMenu},
                      {kTab, Id::Tab},
                      {kEnter, Id::Return},
                      {kBackspace, Id::VtBackArrow}});
  table.Bind(kShift, {{kNumLock, Id::NumLockToggle}});
  table.Bind(kAlt, {{'L', Id::ShowCommandLine},
                    {'Y', Id::CommandWindow},
                    {'N', Id::WindowNext},
                    {'A', Id::EditSelectAll},
                    {'J', Id::EditClearDisplay},
                    {F(5), Id::ConnectionStatistics},
                    {F(7), Id::VtSendAnswerback}});
  table.Bind(kCtrl, {{kBackspace, Id::VtNotBackArrow}, {'Q', Id::VtHoldScreenClear}, {'S', Id::VtHoldScreenSet}});
  table.BindBoth(kCtrl, {{kInsert, Id::EditCopy},
                         {kLeft, Id::ScrollLeft},
                         {kRight, Id::ScrollRight},
                         {kUp, Id::ScrollUp},
                         {kDown, Id::ScrollDown},
                         {kPageUp, Id::PrevPage},
                         {kPageDown, Id::NextPage},
                         {kHome, Id::HomeUp},
                         {kEnd, Id::HomeDown}});
  table.BindBoth(kShift, {{kPageUp, Id::TerminalPreviousPage}, {kPageDown, Id::TerminalNextPage}});
}

void AddResetKeys(TableBuilder& table) {
  table.Bind(kCtrl, {{F(1), Id::ClearCommunications},
                     {F(2), Id::TerminalReset},
                     {F(3), Id::TerminalRecallLastSetup},
                     {F(4), Id::VtDisconnect},
                     {F(5), Id::ConnectionReset}});
}

void AddHoldAndBreakKeys(TableBuilder& table) {
  table.Bind(kPlain, {{kScrollLock, Id::VtHoldScreen}});
  table.Bind(kCtrl, {{kBreak, Id::VtBreak}});
}

const Bindings kCursorKeys = {
    {kUp, Id::CursorUp}, {kDown, Id::CursorDown}, {kLeft, Id::CursorLeft}, {kRight, Id::CursorRight}};

// What the PC keyboard and the VT keyboard have alike.
void AddVtKeys(TableBuilder& table) {
  AddCommonKeys(table);
  AddResetKeys(table);
  table.Bind(kPlain, {{kNumLock, Id::VtPf1},
                      {kDivide, Id::VtPf2},
                      {kMultiply, Id::VtPf3},
                      {kSubtract, Id::VtPf4},
                      {F(2), Id::VtPrintScreen},
                      {F(5), Id::VtBreak}});
  table.Bind(kShift, {{F(1), Id::HelpModeToggle}});
  table.BindGrey(kPlain, {{kEnter, Id::VtEnter},
                          {kInsert, Id::VtInsertHere},
                          {kHome, Id::VtFind},
                          {kPageUp, Id::VtPrevScreen},
                          {kDelete, Id::VtRemove},
                          {kEnd, Id::VtSelect},
                          {kPageDown, Id::VtNextScreen}});
  table.BindGrey(kPlain, kCursorKeys);
  table.BindBoth(kShift, {{kInsert, Id::EditPaste}});
}

void BuildVt(TableBuilder& table) {
  AddVtKeys(table);
  AddHoldAndBreakKeys(table);
  table.Bind(kPlain, {{kInsert, Id::Vt0},
                      {kEnd, Id::Vt1},
                      {kDown, Id::Vt2},
                      {kPageDown, Id::Vt3},
                      {kLeft, Id::Vt4},
                      {kClear, Id::Vt5},
                      {kRight, Id::Vt6},
                      {kHome, Id::Vt7},
                      {kUp, Id::Vt8},
                      {kPageUp, Id::Vt9},
                      {kDelete, Id::VtDecimal},
                      {kAdd, Id::VtMinus},
                      {kLk450Comma, Id::VtComma},
                      {kLk450Minus, Id::VtMinus},
                      {F(1), Id::HelpContents}});
  table.Bind(kAlt, {{kAdd, Id::VtComma}, {F(8), Id::VtCompose}});
  table.Bind(kCtrl, {{kSpace, Id::VtSendNull}});
  table.BindRun(kShift, F(3), 8, Id::VtF13);
  table.BindRun(kPlain, F(6), 15, Id::VtF6);
  table.BindRun(kCtrl, F(6), 7, Id::VtUdk6);
  table.BindRun(kShift | kCtrl, F(1), 10, Id::VtUdk11);
  table.BindCharacters(kShift | kCtrl, "67890QWERTYUIOP", Id::VtF6);
  table.BindCharacters(kShift | kAlt, "67890QWERTYUIOP", Id::VtUdk6);
  table.Bind(kShift | kCtrl, {{'1', Id::VtHoldScreen}, {'2', Id::VtBreak}});
}

void BuildVtKeyboard(TableBuilder& table) {
  AddVtKeys(table);
  table.Bind(
      kPlain,
      {{F(1), Id::VtHoldScreen}, {kAdd, Id::VtComma}, {kLk450Minus, Id::VtMinus}, {kKeypadEquals, Id::VtCompose}});
  table.Bind(kShift, {{F(5), Id::ConnectionReset}});
  table.Bind(kAlt, {{F(17), Id::Character}});
  table.BindRun(kPlain, F(6), 15, Id::VtF6);
  table.BindRun(kShift, F(6), 15, Id::VtUdk6);
}

const Bindings kJapaneseEditingKeys = {{kHome, Id::VtPf1},          {kEnd, Id::VtPf2},
                                       {kInsert, Id::VtInsertHere}, {kDelete, Id::VtRemove},
                                       {kPageUp, Id::VtPrevScreen}, {kPageDown, Id::VtNextScreen}};

void AddJapaneseKeys(TableBuilder& table) {
  BuildVt(table);
  table.Unbind({kNumLock});
  table.Bind(kPlain, {{kMultiply, Id::VtMinus},
                      {kDivide, Id::VtPf4},
                      {kSubtract, Id::VtPf3},
                      {kAdd, Id::VtComma},
                      {kKeypadEquals, Id::VtEnter}});
}

void BuildJapanese95(TableBuilder& table) {
  AddJapaneseKeys(table);
  table.Bind(kPlain, kJapaneseEditingKeys);
  table.Bind(kPlain, kCursorKeys);
}

void BuildJapaneseNt(TableBuilder& table) {
  AddJapaneseKeys(table);
  table.BindGrey(kPlain, kJapaneseEditingKeys);
}

void BuildAnsi(TableBuilder& table) {
  AddCommonKeys(table);
  AddHoldAndBreakKeys(table);
  table.BindRun(kPlain, F(1), 12, Id::AnsiF1);
  table.BindRun(kShift, F(1), 12, Id::AnsiShiftF1);
  table.BindRun(kCtrl, F(1), 12, Id::AnsiCtrlF1);
  table.BindRun(kShift | kCtrl, F(1), 12, Id::AnsiCtrlShiftF1);
  table.BindBoth(kPlain, {{kHome, Id::AnsiHome},
                          {kEnd, Id::AnsiEnd},
                          {kPageUp, Id::AnsiPageUp},
                          {kPageDown, Id::AnsiPageDown},
                          {kInsert, Id::AnsiInsert},
                          {kDelete, Id::AnsiDelete}});
  table.BindBoth(kPlain, kCursorKeys);
  table.BindBoth(kShift, {{kInsert, Id::EditPaste}});
  table.Bind(kPlain, {{kClear, Id::AnsiCenter}});
  table.Bind(kCtrl, {{kSpace, Id::VtSendNull}});
}

void BuildAdds(TableBuilder& table) {
  AddCommonKeys(table);
  AddResetKeys(table);
  AddHoldAndBreakKeys(table);
  table.BindRun(kPlain, F(1), 12, Id::AddsF1);
  table.BindRun(kShift, F(1), 12, Id::AddsShiftF1);
  table.BindBoth(kPlain, {{kUp, Id::AddsUp},
                          {kDown, Id::AddsDown},
                          {kLeft, Id::AddsLeft},
                          {kRight, Id::AddsRight},
                          {kHome, Id::AddsHome},
                          {kEnd, Id::AddsEnd},
                          {kPageUp, Id::AddsPageUp},
                          {kPageDown, Id::AddsPageDown}});
  table.BindBoth(
      kShift,
      {{kLeft, Id::AddsShiftLeft}, {kRight, Id::AddsShiftRight}, {kHome, Id::AddsShiftHome}, {kEnd, Id::AddsShiftEnd}});
  table.BindGrey(kPlain, {{kInsert, Id::AddsInsert}, {kDelete, Id::AddsCPDelete}, {kEnter, Id::AddsEnter}});
  table.BindGrey(kShift, {{kInsert, Id::AddsShiftInsert}, {kDelete, Id::AddsShiftCPDelete}});
  table.Bind(kPlain, {{kInsert, Id::AddsShiftInsert},
                      {kDelete, Id::AddsDelete},
                      {kNumLock, Id::NumLockToggle},
                      {kBackspace, Id::VtNotBackArrow}});
  table.Bind(kShift, {{kInsert, Id::AddsInsert}, {kTab, Id::AddsShiftTab}});
}

void BuildDataGeneral(TableBuilder& table) {
  constexpr int kPcFunctionKeys = 12;
  constexpr std::pair<Modifiers, CommandId> kBanks[] = {
      {kPlain, Id::DGF1}, {kShift, Id::DGShiftF1}, {kCtrl, Id::DGCtrlF1}, {kShift | kCtrl, Id::DGCtrlShiftF1}};
  AddCommonKeys(table);
  for (const auto& [modifiers, first] : kBanks) {
    table.BindRun(modifiers, F(1), kPcFunctionKeys, first);
    table.BindCharacters(modifiers | kAlt, "345", first + kPcFunctionKeys);
  }
  table.BindBoth(kPlain, {{kUp, Id::DGUp},
                          {kDown, Id::DGDown},
                          {kLeft, Id::DGLeft},
                          {kRight, Id::DGRight},
                          {kHome, Id::DGHome},
                          {kEnter, Id::DGEnter}});
  table.BindBoth(kShift, {{kUp, Id::DGShiftUp},
                          {kDown, Id::DGShiftDown},
                          {kLeft, Id::DGShiftLeft},
                          {kRight, Id::DGShiftRight},
                          {kDelete, Id::DGErasePage}});
  table.BindBoth(kAlt, {{kDelete, Id::DGEraseEOL}});
  for (const Modifiers ctrl : {kPlain, kCtrl}) {
    table.BindBoth(ctrl, {{kEnd, Id::DGC3}, {kPageUp, Id::DGC2}, {kPageDown, Id::DGC4}});
    table.BindBoth(
        ctrl | kShift,
        {{kHome, Id::DGShiftHome}, {kEnd, Id::DGCtrlF19}, {kPageUp, Id::DGCtrlF18}, {kPageDown, Id::DGCtrlF20}});
  }
  table.Bind(kPlain, {{kBackspace, Id::DGLeft},
                      {kDelete, Id::DGDelete},
                      {Grey(kDelete), Id::DGCPDelete},
                      {kInsert, Id::DGShiftInsert},
                      {Grey(kInsert), Id::DGInsert},
                      {kNumLock, Id::NumLockToggle}});
  table.Bind(
      kShift,
      {{kBackspace, Id::DGLeft}, {Grey(kInsert), Id::DGShiftInsert}, {kInsert, Id::DGInsert}, {kTab, Id::DGShiftTab}});
}

void AddWyseKeys(TableBuilder& table) {
  AddCommonKeys(table);
  AddResetKeys(table);
  AddHoldAndBreakKeys(table);
  table.BindRun(kPlain, F(1), 12, Id::WyseF1);
  table.BindCharacters(kAlt, "3456", Id::WyseF13);
  table.BindRun(kShift, F(1), 12, Id::WyseShiftF1);
  table.BindRun(kShift | kAlt, F(3), 4, Id::WyseShiftF13);
  table.BindBoth(kPlain, {{kUp, Id::WyseUp}, {kDown, Id::WyseDown}, {kHome, Id::WyseHome}});
  table.BindBoth(kShift, {{kHome, Id::WyseHomeCursor}});
  for (const Modifiers shift : {kPlain, kShift}) {
    table.BindBoth(
        shift,
        {{kLeft, Id::WyseLeft}, {kRight, Id::WyseRight}, {kPageUp, Id::WysePageUp}, {kPageDown, Id::WysePageDown}});
    table.Bind(shift, {{kDelete, Id::WyseSendDel}});
  }
  table.Bind(kPlain, {{kInsert, Id::WyseReplaceMode},
                      {kEnd, Id::WyseClearLine},
                      {Grey(kDelete), Id::WyseDeleteChar},
                      {Grey(kEnter), Id::VtEnter}});
  table.Bind(kShift, {{kInsert, Id::WyseInsertMode}, {Grey(kDelete), Id::WyseDeleteLine}, {kTab, Id::WyseBacktab}});
}

void BuildWyse60(TableBuilder& table) {
  AddWyseKeys(table);
  table.Bind(kPlain,
             {{Grey(kInsert), Id::WyseInsertMode}, {Grey(kEnd), Id::WyseClearLine}, {kNumLock, Id::NumLockToggle}});
  table.Bind(kShift,
             {{kEnd, Id::WyseClearLine}, {Grey(kInsert), Id::WyseReplaceMode}, {Grey(kEnd), Id::WyseClearPage}});
}

void BuildWyse50(TableBuilder& table) {
  AddWyseKeys(table);
  table.BindBoth(kShift, {{kUp, Id::WyseUp}, {kDown, Id::WyseDown}});
  table.Bind(kPlain, {{Grey(kInsert), Id::WyseInsertChar},
                      {Grey(kEnd), Id::WyseSend},
                      {kNumLock, Id::WyseInsertChar},
                      {kSubtract, Id::WyseReplaceMode},
                      {kMultiply, Id::WyseClearLine},
                      {kDivide, Id::WyseDeleteChar}});
  table.Bind(kShift, {{kEnd, Id::WyseClearPage},
                      {Grey(kInsert), Id::WyseInsertLine},
                      {Grey(kEnd), Id::WysePrintScreen},
                      {kSubtract, Id::WyseInsertMode},
                      {kMultiply, Id::WyseClearPage},
                      {kDivide, Id::WyseDeleteLine}});
  table.Bind(kAlt, {{kNumLock, Id::WyseInsertLine}});
}

constexpr std::pair<KeyTableId, void (*)(TableBuilder&)> kRecipes[] = {
    {KeyTableId::Ansi, BuildAnsi},
    {KeyTableId::Vt, BuildVt},
    {KeyTableId::VtKeyboard, BuildVtKeyboard},
    {KeyTableId::Adds, BuildAdds},
    {KeyTableId::DataGeneral, BuildDataGeneral},
    {KeyTableId::Wyse60, BuildWyse60},
    {KeyTableId::Wyse50, BuildWyse50},
    {KeyTableId::Japanese95, BuildJapanese95},
    {KeyTableId::JapaneseNt, BuildJapaneseNt},
};

}  // namespace

std::span<const KeyMapEntry> BuiltInKeyTable(KeyTableId id) {
  static std::map<KeyTableId, std::vector<KeyMapEntry>> tables;
  for (const auto& [tableId, build] : kRecipes) {
    if (tableId != id) continue;
    if (!tables.contains(id)) {
      TableBuilder builder;
      build(builder);
      AddSecondKeys(builder);
      tables[id] = builder.Finish();
    }
    return tables[id];
  }
  return {};
}

}  // namespace terminal
