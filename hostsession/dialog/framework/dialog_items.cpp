// The items of a dialog: made for each well-known id that the template holds, shared with a panel's owner where the
// dialog asks for it, and kept in one table of slots.
#include <new>

#include "hostsession/dialog/framework/dialog_object.h"

namespace q7dlg {

namespace {

enum class Kind { Plain, Check, Edit, Spin, Combo, List, ListView };

// Null when memory ran out: the slot stays empty and the dialog works without the item.
DialogItem* MakeItem(Kind kind, HWND window, int id, DialogObject* owner) {
  switch (kind) {
    case Kind::Check:
      return new (std::nothrow) CheckItem(window, id, owner);
    case Kind::Edit:
      return new (std::nothrow) EditItem(window, id, owner);
    case Kind::Spin:
      return new (std::nothrow) SpinItem(window, id, owner);
    case Kind::Combo:
      return new (std::nothrow) ComboItem(window, id, owner);
    case Kind::ListView:
      return new (std::nothrow) ListViewItem(window, id, owner);
    case Kind::Plain:
    case Kind::List:
      break;
  }
  return new (std::nothrow) DialogItem(window, id, owner);
}

struct Range {
  int first;
  int last;
  int slot;
  Kind kind;
  bool contiguous;  // stops at the first missing id while the dialog asks for contiguous ids
  bool shared;      // follows the sharing rule of panels
};

constexpr Range kButtons{Q7_ID_BUTTON_FIRST, Q7_ID_BUTTON_LAST, kSlotButton, Kind::Plain, true, true};
constexpr Range kChecks{Q7_ID_CHECK_FIRST, Q7_ID_CHECK_LAST, kSlotCheck, Kind::Check, true, true};
constexpr Range kEdits{Q7_ID_EDIT_FIRST, Q7_ID_EDIT_LAST, kSlotEdit, Kind::Edit, true, true};
constexpr Range kSpins{Q7_ID_SPIN_FIRST, Q7_ID_SPIN_LAST, kSlotSpin, Kind::Spin, false, false};
constexpr Range kCombos{Q7_ID_COMBO_FIRST, Q7_ID_COMBO_LAST, kSlotCombo, Kind::Combo, true, true};

struct Single {
  int id;
  int slot;
  Kind kind;
  bool shared;
};

constexpr Single kSingles[] = {
    {Q7_ID_OK, kSlotOk, Kind::Plain, true},
    {Q7_ID_CANCEL, kSlotCancel, Kind::Plain, true},
    {Q7_ID_OK, kSlotOkAgain, Kind::Plain, true},
    {420, kSlotList, Kind::List, false},
    {421, kSlotList + 1, Kind::List, false},
    {422, kSlotList + 2, Kind::List, false},
    {530, kSlot530, Kind::Plain, false},
    {540, kSlot540, Kind::Plain, false},
    {541, kSlot540 + 1, Kind::Plain, false},
    {Q7_ID_COMBO_596, kSlot596, Kind::Combo, false},
    {Q7_ID_PALETTE, kSlot545, Kind::Plain, false},
    {570, kSlot570, Kind::Plain, false},
    {575, kSlot570 + 1, Kind::Plain, false},
    {580, kSlot570 + 2, Kind::Plain, false},
    {585, kSlot570 + 3, Kind::Plain, false},
    {590, kSlot570 + 4, Kind::Plain, false},
    {Q7_ID_LIST_VIEW, kSlot598, Kind::ListView, false},
    {Q7_ID_ICON, kSlot600, Kind::Plain, false},
    {605, kSlot605, Kind::Plain, false},
    {606, kSlot605 + 1, Kind::Plain, false},
};

constexpr Single kCommandListGroup[] = {
    {700, kSlot700, Kind::Plain, false},     {701, kSlot700 + 1, Kind::Plain, false},
    {702, kSlot700 + 2, Kind::Plain, false}, {703, kSlot703, Kind::Combo, false},
    {704, kSlot704, Kind::Plain, false},     {705, kSlot705, Kind::List, false},
};

struct RadioGroup {
  int first;
  int last;
  int slot;
};

constexpr RadioGroup kRadioGroups[] = {
    {Q7_ID_RADIO1_FIRST, Q7_ID_RADIO1_LAST, kSlotRadio1},
    {Q7_ID_RADIO2_FIRST, Q7_ID_RADIO2_LAST, kSlotRadio2},
    {Q7_ID_RADIO3_FIRST, Q7_ID_RADIO3_LAST, kSlotRadio3},
    {Q7_ID_RADIO4_FIRST, Q7_ID_RADIO4_LAST, kSlotRadio4},
};

}  // namespace

void DialogObject::AttachItems(HWND window) {
  const auto place = [&](int id, int slot, Kind kind, bool shared) {
    if (!GetDlgItem(window, id)) return false;
    DialogObject* owner = share_ && sharedOwner_ ? sharedOwner_ : nullptr;
    if (shared && owner && owner->items_[size_t(slot)]) {
      DialogItem* item = owner->items_[size_t(slot)];
      items_[size_t(slot)] = item;
      ownsItem_[size_t(slot)] = false;
      item->Rebind(this);
      item->Show();
      return true;
    }
    if (items_[size_t(slot)]) return true;
    DialogItem* item = MakeItem(kind, window, id, this);
    if (!item) return true;
    items_[size_t(slot)] = item;
    ownsItem_[size_t(slot)] = true;
    if (shared && owner) {
      owner->items_[size_t(slot)] = item;
      ownsItem_[size_t(slot)] = false;
      owner->ownsItem_[size_t(slot)] = true;
    }
    return true;
  };
  const auto range = [&](const Range& r) {
    for (int id = r.first; id <= r.last; ++id) {
      if (!place(id, r.slot + id - r.first, r.kind, r.shared) && r.contiguous && contiguousIds_) break;
    }
  };
  range(kButtons);
  range(kChecks);
  range(kEdits);
  range(kSpins);
  LinkSpinButtons();
  for (size_t group = 0; group < std::size(kRadioGroups); ++group) {
    const RadioGroup& g = kRadioGroups[group];
    for (int id = g.first; id <= g.last && GetDlgItem(window, id); ++id) {
      const int slot = g.slot + id - g.first;
      if (!items_[size_t(slot)]) {
        items_[size_t(slot)] = new (std::nothrow) RadioGroupItem(window, id, this, g.first, g.last);
        ownsItem_[size_t(slot)] = items_[size_t(slot)] != nullptr;
      }
      lastRadio_[group] = id;
    }
  }
  for (const Single& single : kSingles) place(single.id, single.slot, single.kind, single.shared);
  if (GetDlgItem(window, 700)) {
    for (const Single& single : kCommandListGroup) place(single.id, single.slot, single.kind, single.shared);
  }
  range(kCombos);
}

// A spin button steps the edit field just before it in the template, as the system's own up-down buttons do.
void DialogObject::LinkSpinButtons() {
  for (int slot = kSlotSpin; slot < kSlotSpin + (Q7_ID_SPIN_LAST - Q7_ID_SPIN_FIRST + 1); ++slot) {
    auto* spin = dynamic_cast<SpinItem*>(items_[size_t(slot)]);
    if (!spin || spin->BuddyId() || !spin->Control()) continue;
    const HWND before = GetWindow(spin->Control(), GW_HWNDPREV);
    const int editId = before ? GetDlgCtrlID(before) : 0;
    if (editId >= Q7_ID_EDIT_FIRST && editId <= Q7_ID_EDIT_LAST && ItemById(editId)) spin->LinkBuddy(editId);
  }
}

void DialogObject::RebindItems() {
  for (DialogItem* item : items_) {
    if (item) item->Rebind(this);
  }
}

void DialogObject::RefreshItems() {
  for (DialogItem* item : items_) {
    if (item) item->Show();
  }
}

void DialogObject::ReleaseItems() {
  for (size_t slot = 0; slot < items_.size(); ++slot) {
    if (ownsItem_[slot]) {
      // The second OK slot may hold the same item as the first.
      for (size_t later = slot + 1; later < items_.size(); ++later) {
        if (items_[later] == items_[slot]) items_[later] = nullptr;
      }
      delete items_[slot];
    }
    items_[slot] = nullptr;
    ownsItem_[slot] = false;
  }
}

DialogItem* DialogObject::ItemById(int id) const {
  for (DialogItem* item : items_) {
    if (item && item->Id() == id) return item;
  }
  return nullptr;
}

DialogItem* DialogObject::FindItem(HWND control) const {
  if (!control) return nullptr;
  for (DialogItem* item : items_) {
    if (item && item->Control() == control) return item;
  }
  return nullptr;
}

}  // namespace q7dlg
