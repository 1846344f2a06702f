#include "terminal/input/model/editor_keys.h"

#include <algorithm>

namespace terminal {
namespace {

constexpr KeyCode kLowByte = 0xFF;
// The extended keys whose code is their grey form.
constexpr KeyCode kGreyKeys[] = {key::kEnter, key::kPageUp, key::kPageDown, key::kEnd,    key::kHome,  key::kLeft,
                                 key::kUp,    key::kRight,  key::kDown,     key::kInsert, key::kDelete};

bool KeepsItsCode(EditorKey key) {
  return key < 256 || (key >= key::kScanCodeBase && key < key::kLoneLeftCtrl) || key == key::kLk450Comma ||
         key == key::kLk450Minus;
}

}  // namespace

Key EditorKeyToKeyCode(EditorKey key, unsigned bits) {
  if (key == kEditorLoneLeftCtrl) return {key::kLoneLeftCtrl};
  if (key == kEditorLoneRightCtrl) return {key::kLoneRightCtrl};
  Modifiers modifiers;
  modifiers.Set(Modifier::Shift, bits & kEditorShiftBits);
  modifiers.Set(Modifier::Alt, bits & kEditorAltBits);
  modifiers.Set(Modifier::Ctrl, bits & kEditorCtrlBits);
  KeyCode code = key;
  if (!KeepsItsCode(key)) {
    code = key & kLowByte;
    if (std::ranges::count(kGreyKeys, code)) code = key::Grey(code);
  }
  if (code == key::kPrintScreen) code = key::kPrintScreenReleased;
  if (code == key::kSeparator) code = key::kLk450Minus;
  return {code, modifiers};
}

EditorKeyForm KeyCodeToEditorKey(Key key) {
  EditorKeyForm form;
  if (key.code == key::kLoneLeftCtrl) return {kEditorLoneLeftCtrl};
  if (key.code == key::kLoneRightCtrl) return {kEditorLoneRightCtrl};
  form.key = key.code;
  if (key.code >= key::kGreyBase && std::ranges::count(kGreyKeys, key.code - key::kGreyBase))
    form.key = static_cast<EditorKey>((key.code & kLowByte) | kEditorExtended);
  if (key.modifiers.Has(Modifier::Shift)) form.bits |= kEditorShiftBits;
  if (key.modifiers.Has(Modifier::Ctrl)) form.bits |= kEditorCtrlBits;
  if (key.modifiers.Has(Modifier::Alt)) form.bits |= kEditorAltBits;
  return form;
}

EditorActionKind EditorActionKindOf(const KeyAction& action) {
  // The empty action is no list yet.
  if (action.IsSingleCommand() || action == KeyAction::Empty()) return EditorActionKind::Commands;
  const std::vector<ActionItem> items = action.Items();
  const auto notText = [](const ActionItem& item) { return item.kind != ActionItem::Kind::Text; };
  const auto others = std::ranges::count_if(items, notText);
  if (others == 0) return EditorActionKind::Texts;
  if (others > 1 || !notText(items.back())) return EditorActionKind::Commands;
  switch (items.back().kind) {
    case ActionItem::Kind::BasicScript:
      return EditorActionKind::BasicScript;
    case ActionItem::Kind::BasicCommand:
      return EditorActionKind::Basic;
    case ActionItem::Kind::YclScript:
      return EditorActionKind::YclScript;
    case ActionItem::Kind::YclCommand:
      return EditorActionKind::CommandLine;
    default:
      return EditorActionKind::Commands;
  }
}

}  // namespace terminal
