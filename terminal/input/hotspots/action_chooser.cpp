#include "terminal/input/hotspots/action_chooser.h"

#include <algorithm>

#include "base/text.h"
#include "terminal/input/command_texts.h"
#include "terminal/input/model/action_text.h"
#include "terminal/resources/hotspots_ids.h"
#include "terminal/resources/script_ids.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

using Kind = ActionChooser::Kind;
using ItemKind = ActionItem::Kind;

constexpr size_t kLongestField = 256;

// The entries of the kind list, in order.
constexpr Kind kListedKinds[] = {Kind::Commands, Kind::Basic, Kind::CommandLine};
constexpr UINT kListedNames[] = {IDS_CHOOSER_COMMANDS, IDS_CHOOSER_BASIC, IDS_CHOOSER_YCL};

}  // namespace

ActionChooser::ActionChooser(const win::Dialog& host, bool offerCommandLanguage, bool offerMouseCommands)
    : host_(host),
      offerCommandLanguage_(offerCommandLanguage),
      hasCommandLists_(GetDlgItem(host.Hwnd(), IDC_CHOOSER_CATEGORY) &&
                       GetDlgItem(host.Hwnd(), IDC_CHOOSER_COMMAND_LIST)) {
  const win::ListControl list = host_.List(IDC_CHOOSER_KIND_LIST);
  list.Clear();
  for (size_t i = 0; i < std::size(kListedKinds); ++i) {
    if (kListedKinds[i] != Kind::CommandLine || offerCommandLanguage_) list.Add(LoadLangString(kListedNames[i]));
  }
  host_.Item(IDC_CHOOSER_FIELD).LimitText(kLongestField);
  if (!hasCommandLists_) return;
  const win::ListControl categories = host_.List(IDC_CHOOSER_CATEGORY);
  categories.Clear();
  const auto rows = CommandCategories();
  for (size_t index = 0; index < rows.size(); ++index) {
    if (rows[index].category == CommandCategory::Mouse && !offerMouseCommands) continue;
    categories.Add(LoadLangString(rows[index].nameId));
    listedCategories_.push_back(index);
  }
  ShowCommandControls(false);
}

void ActionChooser::ShowCommandControls(bool shown) const {
  if (!hasCommandLists_) return;
  // The help line also tells what the BASIC and command-language kinds take.
  const bool helpShown = shown || kind_ == Kind::Basic || kind_ == Kind::CommandLine;
  for (const int id : {IDC_CHOOSER_CATEGORY, IDC_CHOOSER_COMMAND_LIST, IDC_CHOOSER_CATEGORY_LABEL,
                       IDC_CHOOSER_COMMAND_LABEL, IDC_CHOOSER_HELP}) {
    if (GetDlgItem(host_.Hwnd(), id)) host_.Item(id).Show(id == IDC_CHOOSER_HELP ? helpShown : shown);
  }
}

void ActionChooser::ShowCategory(std::optional<int> place) const {
  const win::ListControl commands = host_.List(IDC_CHOOSER_COMMAND_LIST);
  commands.Clear();
  host_.List(IDC_CHOOSER_CATEGORY).Select(place.value_or(-1));
  if (!place || *place < 0 || static_cast<size_t>(*place) >= listedCategories_.size()) return;
  const CommandCategory category = CommandCategories()[listedCategories_[*place]].category;
  for (const CommandId id : CommandsInCategory(category)) commands.Add(GetCommandDisplayName(id), base::ToNumber(id));
}

// A command of a category that the list leaves out is shown among all commands.
void ActionChooser::ShowCommand(CommandId id) const {
  auto place = std::ranges::find(listedCategories_, CommandCategoryIndex(id));
  if (place == listedCategories_.end()) place = listedCategories_.end() - 1;
  ShowCategory(static_cast<int>(place - listedCategories_.begin()));
  host_.List(IDC_CHOOSER_COMMAND_LIST).SelectData(base::ToNumber(id));
  host_.Item(IDC_CHOOSER_HELP).SetText(GetCommandHelpText(id));
}

// The chosen command's name takes the place of what is selected in the field, and stays selected; to insert it, it
// goes in at the caret with a blank after it, and the caret goes to the end.
void ActionChooser::TakeChosenCommand(bool insert) const {
  const auto id = host_.List(IDC_CHOOSER_COMMAND_LIST).SelectedData();
  if (!id) return;
  const auto command = static_cast<CommandId>(*id);
  host_.Item(IDC_CHOOSER_HELP).SetText(GetCommandHelpText(command));
  const win::Control field = host_.Item(IDC_CHOOSER_FIELD);
  std::string name{GetCommandName(command)};
  if (insert) name += ' ';
  DWORD start = 0;
  field.Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  field.Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(name.c_str()));
  if (insert) {
    field.Send(EM_SETSEL, field.Text().size(), field.Text().size());
  } else {
    field.Send(EM_SETSEL, start, start + name.size());
  }
}

// A list that one kind's field cannot say whole is shown as a line of commands, which reads back as an equal action.
Kind ActionChooser::ChooserKindOfAction(const KeyAction& action) {
  const std::vector<ActionItem> items = action.Items();
  if (action.IsSingleCommand() || items.size() != 1) return items.empty() ? Kind::None : Kind::Commands;
  switch (items.front().kind) {
    case ItemKind::Text:
      return Kind::Text;
    case ItemKind::BasicCommand:
      return Kind::Basic;
    case ItemKind::YclCommand:
      return Kind::CommandLine;
    default:
      return Kind::Commands;
  }
}

void ActionChooser::SetKind(Kind kind) {
  kind_ = kind == Kind::None ? Kind::Text : kind;
  if (kind_ == Kind::CommandLine && !offerCommandLanguage_) kind_ = Kind::Commands;
  const bool text = kind_ == Kind::Text;
  host_.Item(IDC_CHOOSER_TEXT_KIND).SetChecked(text);
  host_.Item(IDC_CHOOSER_COMMANDS_KIND).SetChecked(!text);
  host_.Item(IDC_CHOOSER_KIND_LIST).Enable(!text);
  if (!text) {
    lastCommandsKind_ = kind_;
    const auto entry = std::ranges::find(kListedKinds, kind_) - std::begin(kListedKinds);
    host_.List(IDC_CHOOSER_KIND_LIST).Select(static_cast<int>(entry));
  }
  ShowCommandControls(kind_ == Kind::Commands);
  if (!hasCommandLists_ || !GetDlgItem(host_.Hwnd(), IDC_CHOOSER_HELP)) return;
  const UINT help = kind_ == Kind::Basic         ? IDS_CHOOSER_BASIC_HELP
                    : kind_ == Kind::CommandLine ? IDS_CHOOSER_YCL_HELP
                                                 : IDS_CHOOSER_CHOOSE_COMMAND;
  host_.Item(IDC_CHOOSER_HELP).SetText(kind_ == Kind::Text ? "" : LoadLangString(help));
}

void ActionChooser::ShowActionInChooser(const KeyAction& action) {
  const Kind kind = action ? ChooserKindOfAction(action) : Kind::Text;
  SetKind(kind);
  const std::vector<ActionItem> items = action.Items();
  std::string text;
  if (kind == Kind::Commands) {
    text = ActionToText(action);
    if (hasCommandLists_) action.IsSingleCommand() ? ShowCommand(action.Command()) : ShowCategory(std::nullopt);
  } else if (!items.empty() && action) {
    text = items.front().text;
  }
  const win::Control field = host_.Item(IDC_CHOOSER_FIELD);
  field.SetText(text);
  field.Send(EM_SETSEL, 0, -1);
}

bool ActionChooser::HoldsSomething() const { return !host_.Item(IDC_CHOOSER_FIELD).Text().empty(); }

std::optional<KeyAction> ActionChooser::ReadActionChooser() const {
  const std::string text = host_.Item(IDC_CHOOSER_FIELD).Text();
  if (text.empty()) return KeyAction{};
  std::optional<KeyAction> action;
  switch (kind_) {
    case Kind::Commands:
      action = ParseActionList(text, nullptr, FindCommandIdByName);
      break;
    case Kind::Basic:
      action = MakeAction({ActionItem::Of(ItemKind::BasicCommand, text)});
      break;
    case Kind::CommandLine:
      action = MakeAction({ActionItem::Of(ItemKind::YclCommand, text)});
      break;
    default:
      action = MakeAction({ActionItem::Of(ItemKind::Text, text)});
      break;
  }
  if (!action) ShowMessage(IDS_YCL_SYNTAX, kWarning, {text});
  return action;
}

bool ActionChooser::OnCommand(int id, int code) {
  switch (id) {
    case IDC_CHOOSER_TEXT_KIND:
      SetKind(Kind::Text);
      return true;
    case IDC_CHOOSER_COMMANDS_KIND:
      SetKind(lastCommandsKind_);
      return true;
    case IDC_CHOOSER_KIND_LIST:
      if (code == CBN_SELCHANGE) SetKind(kListedKinds[host_.List(IDC_CHOOSER_KIND_LIST).Selection()]);
      return true;
    case IDC_CHOOSER_CATEGORY:
      if (code == CBN_SELCHANGE) {
        ShowCategory(host_.List(IDC_CHOOSER_CATEGORY).Selection());
        host_.Item(IDC_CHOOSER_HELP).SetText(LoadLangString(IDS_CHOOSER_CHOOSE_COMMAND));
      }
      return true;
    case IDC_CHOOSER_COMMAND_LIST:
      if (code == LBN_SELCHANGE || code == LBN_DBLCLK)
        TakeChosenCommand(code == LBN_DBLCLK || GetKeyState(VK_CONTROL) < 0);
      return true;
    default:
      return id == IDC_CHOOSER_FIELD;
  }
}

}  // namespace terminal
