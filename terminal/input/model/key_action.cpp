#include "terminal/input/model/key_action.h"

#include <algorithm>
#include <utility>

#include "base/byte_reader.h"
#include "base/byte_writer.h"

namespace terminal {
namespace {

using Kind = ActionItem::Kind;

struct ItemForm {
  Kind kind;
  uint8_t tag;  // of its stored element
  std::optional<CommandId> announcedBy;
};

constexpr ItemForm kForms[] = {
    {Kind::Command, 18, std::nullopt},           {Kind::BasicScript, 21, CommandId::NBScript},
    {Kind::BasicCommand, 22, CommandId::NB},     {Kind::Text, 23, std::nullopt},
    {Kind::YclScript, 34, CommandId::YCLScript}, {Kind::YclCommand, 35, CommandId::CommandLine},
};

constexpr uint16_t kStoredActionType = 6;
constexpr uint8_t kDataTag = 'D';
constexpr size_t kHeaderSize = 4;
constexpr size_t kElementHeadSize = 3;
constexpr size_t kScriptFileLimit = 256;  // characters of a script's file that a stored form gives

const ItemForm& FormOf(Kind kind) { return *std::ranges::find(kForms, kind, &ItemForm::kind); }

class ActionSlotTable {
 public:
  std::vector<ActionItem>& operator[](uint16_t slot) { return lists_[slot]; }

  std::optional<uint16_t> Take(std::vector<ActionItem> items) {
    if (free_.empty()) {
      if (lists_.size() > UINT16_MAX) return std::nullopt;
      free_.push_back(static_cast<uint16_t>(lists_.size()));
      lists_.emplace_back();
    }
    const uint16_t slot = free_.back();
    free_.pop_back();
    lists_[slot] = std::move(items);
    return slot;
  }

  void Release(uint16_t slot) {
    lists_[slot].clear();
    free_.push_back(slot);
  }

 private:
  std::vector<std::vector<ActionItem>> lists_;
  std::vector<uint16_t> free_;
};

// Never destroyed, since other static objects hold actions until the very end.
ActionSlotTable& Slots() {
  static ActionSlotTable& slots = *new ActionSlotTable;
  return slots;
}

size_t StoredSize(const ActionItem& item) {
  if (item.kind == Kind::Command) return kElementHeadSize + sizeof(CommandId);
  return 2 * kElementHeadSize + item.text.size() + (item.HasArgument() ? kElementHeadSize + item.argument.size() : 0);
}

void WriteData(base::ByteWriter& out, std::string_view text) {
  out.U16(static_cast<uint16_t>(kElementHeadSize + text.size())).U8(kDataTag).Text(text);
}

struct Element {
  uint8_t tag;
  base::ByteReader payload;
};

// An element too short for its own head, which no writer makes, is passed over by its head alone.
Element ReadElement(base::ByteReader& in) {
  const uint16_t length = in.U16();
  const uint8_t tag = in.U8();
  return {tag, in.Slice(std::max<size_t>(length, kElementHeadSize) - kElementHeadSize)};
}

std::optional<std::string> ReadData(base::ByteReader& in) {
  const uint16_t length = base::ByteReader{in}.U16();
  auto [tag, payload] = ReadElement(in);
  if (!payload || tag != kDataTag || length < kElementHeadSize) return std::nullopt;
  return std::string{payload.Text(payload.Remaining())};
}

std::optional<ActionItem> ReadItem(Kind kind, base::ByteReader& payload) {
  if (kind == Kind::Command) {
    const CommandId command{payload.U16()};
    return payload ? std::optional{ActionItem::Of(command)} : std::nullopt;
  }
  auto text = ReadData(payload);
  if (!text) return std::nullopt;
  ActionItem item = ActionItem::Of(kind, std::move(*text));
  if (!item.HasArgument()) return item;
  if (item.text.size() > kScriptFileLimit) item.text.resize(kScriptFileLimit);
  // A script's second text is optional: one that is missing or damaged reads as none.
  if (base::ByteReader second = payload; !second.AtEnd()) item.argument = ReadData(second).value_or("");
  return item;
}

}  // namespace

std::optional<CommandId> ScriptCommandOf(Kind kind) { return FormOf(kind).announcedBy; }

std::optional<Kind> ScriptKindOf(CommandId command) {
  const auto form = std::ranges::find(kForms, command, &ItemForm::announcedBy);
  return form == std::end(kForms) ? std::nullopt : std::optional{form->kind};
}

KeyAction::KeyAction(CommandId command) : form_{Form::Command}, operand_{static_cast<uint16_t>(command)} {}

KeyAction KeyAction::Empty() {
  KeyAction action;
  action.form_ = Form::Empty;
  return action;
}

KeyAction::KeyAction(const KeyAction& other) : form_{other.form_}, operand_{other.operand_} {
  if (form_ != Form::List) return;
  const auto slot = Slots().Take(other.Items());
  form_ = slot ? Form::List : Form::None;
  operand_ = slot.value_or(0);
}

KeyAction::KeyAction(KeyAction&& other) noexcept
    : form_{std::exchange(other.form_, Form::None)}, operand_{std::exchange(other.operand_, 0)} {}

KeyAction& KeyAction::operator=(KeyAction other) noexcept {
  std::swap(form_, other.form_);
  std::swap(operand_, other.operand_);
  return *this;
}

KeyAction::~KeyAction() {
  if (form_ == Form::List) Slots().Release(operand_);
}

std::vector<ActionItem> KeyAction::Items() const {
  if (form_ == Form::Empty) return {};
  return form_ == Form::List ? Slots()[operand_] : std::vector{ActionItem::Of(Command())};
}

bool KeyAction::Append(ActionItem item) {
  const bool isCommand = item.kind == Kind::Command;
  if (isCommand && (ScriptKindOf(item.command) || item.command >= CommandId::None)) return false;
  if (isCommand && (form_ == Form::None || form_ == Form::Empty)) {
    *this = KeyAction{item.command};
    return true;
  }
  if (form_ != Form::List) {
    const auto slot = Slots().Take(form_ == Form::Command ? Items() : std::vector<ActionItem>{});
    if (!slot) return false;
    form_ = Form::List;
    operand_ = *slot;
  }
  std::vector<ActionItem>& items = Slots()[operand_];
  size_t size = kHeaderSize + StoredSize(item);
  for (const ActionItem& earlier : items) size += StoredSize(earlier);
  if (size <= UINT16_MAX) items.push_back(std::move(item));
  return size <= UINT16_MAX;
}

bool KeyAction::operator==(const KeyAction& other) const {
  if (form_ != other.form_) return false;
  return form_ == Form::List ? Slots()[operand_] == Slots()[other.operand_] : operand_ == other.operand_;
}

std::optional<KeyAction> MakeAction(std::vector<ActionItem> items) {
  KeyAction action = KeyAction::Empty();
  for (ActionItem& item : items) {
    if (!action.Append(std::move(item))) return std::nullopt;
  }
  return action;
}

base::ByteVector ActionToBinary(const KeyAction& action) {
  base::ByteWriter out;
  out.U16(0).U16(kStoredActionType);
  for (const ActionItem& item : action.Items()) {
    out.U16(static_cast<uint16_t>(StoredSize(item))).U8(FormOf(item.kind).tag);
    if (item.kind == Kind::Command) {
      out.U16(static_cast<uint16_t>(item.command));
      continue;
    }
    WriteData(out, item.text);
    if (item.HasArgument()) WriteData(out, item.argument);
  }
  out.PatchU16(0, static_cast<uint16_t>(out.Size()));
  return out.Take();
}

// Elements of unknown kinds are passed over.
std::optional<KeyAction> ActionFromBinary(base::ByteSpan bytes) {
  base::ByteReader header{bytes};
  const uint16_t total = header.U16();
  if (header.U16() != kStoredActionType || total < kHeaderSize) return std::nullopt;

  std::vector<ActionItem> items;
  base::ByteReader in = header.Slice(total - kHeaderSize);
  while (!in.AtEnd()) {
    auto [tag, payload] = ReadElement(in);
    const auto form = std::ranges::find(kForms, tag, &ItemForm::tag);
    if (form == std::end(kForms)) continue;
    auto item = ReadItem(form->kind, payload);
    // A BASIC script without its file is left out; every other damaged item refuses the form.
    if (!item && form->kind == Kind::BasicScript) continue;
    if (!item) return std::nullopt;
    items.push_back(std::move(*item));
  }
  return in ? MakeAction(std::move(items)) : std::nullopt;
}

}  // namespace terminal
