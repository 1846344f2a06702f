#include "terminal/input/hotspots/action_chooser.h"

#include <algorithm>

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

ActionChooser::ActionChooser(const win::Dialog& host, bool offerCommandLanguage)
    : host_(host), offerCommandLanguage_(offerCommandLanguage) {
  const win::ListControl list = host_.List(IDC_CHOOSER_KIND_LIST);
  list.Clear();
  for (size_t i = 0; i < std::size(kListedKinds); ++i) {
    if (kListedKinds[i] != Kind::CommandLine || offerCommandLanguage_) list.Add(LoadLangString(kListedNames[i]));
  }
  host_.Item(IDC_CHOOSER_FIELD).LimitText(kLongestField);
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
}

void ActionChooser::ShowActionInChooser(const KeyAction& action) {
  const Kind kind = action ? ChooserKindOfAction(action) : Kind::Text;
  SetKind(kind);
  const std::vector<ActionItem> items = action.Items();
  std::string text;
  if (kind == Kind::Commands) {
    text = ActionToText(action);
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
      action = ParseActionList(text);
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
    default:
      return id == IDC_CHOOSER_FIELD;
  }
}

}  // namespace terminal
