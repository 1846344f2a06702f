#include "xserver/desktop/clipboard/bridge.h"

#include <algorithm>
#include <new>

#include "base/text.h"
#include "base/win/clipboard.h"
#include "xserver/core/properties/properties.h"
#include "xserver/core/report/report.h"
#include "xserver/core/resources/atoms.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/settings/settings.h"
#include "xserver/desktop/clipboard/bitmaps.h"
#include "xserver/desktop/clipboard/text_conversion.h"
#include "xserver/desktop/desktop_state.h"

namespace xserver {
namespace {

struct SelectionData {
  Atom type;
  uint8_t format;
  base::ByteVector bytes;
};

UINT ClipboardFormatNamed(const std::string& name) {
  constexpr std::pair<std::string_view, UINT> kStandardFormats[] = {
      {"TEXT", CF_TEXT}, {"BITMAP", CF_BITMAP},   {"SYLK", CF_SYLK}, {"DIF", CF_DIF},
      {"TIFF", CF_TIFF}, {"OEMTEXT", CF_OEMTEXT}, {"DIB", CF_DIB},
  };
  for (const auto& [standardName, format] : kStandardFormats) {
    if (name == standardName) return format;
  }
  return RegisterClipboardFormatA(name.c_str());
}

std::vector<Atom> BridgedSelections() {
  std::vector<Atom> selections = clipboardBridge.selections;
  if (std::ranges::count(selections, MainSelection()) == 0 && ValidAtom(MainSelection()))
    selections.push_back(MainSelection());
  return selections;
}

void FreeClipboardPixmap() {
  if (const XID pixmap = std::exchange(clipboardBridge.pixmap, kNone)) FreeResourceByType(pixmap, kPixmapResource);
}

SelectionData ReadOwnFormat(const win::Clipboard& clipboard, const OwnFormat& own) {
  base::ByteVector bytes = clipboard.Get(own.clipboardFormat).value_or(base::ByteVector{});
  bytes.resize(bytes.size() - bytes.size() % (own.format / 8));
  return {own.type, own.format, std::move(bytes)};
}

SelectionData ReadText(const win::Clipboard& clipboard) {
  const base::ByteVector bytes = clipboard.Get(CF_TEXT).value_or(base::ByteVector{});
  const SelectionText text = ClipboardTextToSelection(base::AsText(bytes));
  clipboardBridge.characterCount = text.characterCount;
  return {text.type, 8, {text.bytes.begin(), text.bytes.end()}};
}

SelectionData ReadPicture() {
  FreeClipboardPixmap();
  clipboardBridge.pixmap = BitmapToPixmap(static_cast<HBITMAP>(GetClipboardData(CF_BITMAP)));
  const base::ByteSpan id = clipboardBridge.pixmap == kNone ? base::ByteSpan{} : BytesOf(clipboardBridge.pixmap);
  return {XA_PIXMAP, 32, {id.begin(), id.end()}};
}

std::optional<SelectionData> Read(const win::Clipboard& clipboard) {
  const auto& own = clipboardBridge.ownFormat;
  if (own && IsClipboardFormatAvailable(own->clipboardFormat)) return ReadOwnFormat(clipboard, *own);
  if (IsClipboardFormatAvailable(CF_TEXT)) return ReadText(clipboard);
  if (IsClipboardFormatAvailable(CF_DIB) || IsClipboardFormatAvailable(CF_BITMAP)) return ReadPicture();
  return std::nullopt;
}

void DisownBridgeSelections() {
  for (const Atom atom : BridgedSelections()) {
    const SelectionRec* selection = FindSelection(atom);
    if (selection && selection->window) OwnSelection(kNone, atom);
  }
  FreeClipboardPixmap();
}

}  // namespace

Status OwnSelection(XID owner, Atom selection) {
  UpdateCurrentTime();
  WindowRec* window = owner == kNone ? nullptr : LookupWindow(owner, ServerClient());
  if (owner != kNone && !window) return BadWindow;
  if (!ValidAtom(selection)) return BadAtom;
  try {
    SetSelectionOwner(selection, window, ServerClient(), currentTime);
  } catch (const std::bad_alloc&) {
    return BadAlloc;
  }
  return Success;
}

XID SelectionOwnerId(Atom selection) {
  const SelectionRec* record = FindSelection(selection);
  return record ? record->OwnerId() : kNone;
}

Atom MainSelection() { return static_cast<Atom>(ActiveSetting(Setting::MainSelection)); }

bool IsBridgeSelection(Atom selection) {
  return selection == MainSelection() || std::ranges::count(clipboardBridge.selections, selection) != 0;
}

void InitSelectionAtoms() {
  clipboardBridge.selections.clear();
  for (const std::string_view name : base::SplitWords(ActiveSetting(StringSetting::BridgedSelections))) {
    clipboardBridge.selections.push_back(MakeAtom(name));
  }
  RegisterClipboardFormatsFromSettings();
  if (!SettingOn(Setting::ImportClipboard)) return;
  clipboardBridge.selections.push_back(XA_CLIPBOARD_MANAGER);
  OwnSelection(RootWindow()->id, XA_CLIPBOARD_MANAGER);
  GetClipboardIntoSelections();
}

void RegisterClipboardFormatsFromSettings() {
  clipboardBridge.ownFormat.reset();
  const std::string formatName = StoredSetting(StringSetting::OwnClipboardFormat);
  const std::string typeName = StoredSetting(StringSetting::OwnClipboardType);
  const UINT clipboardFormat = formatName.empty() || typeName.empty() ? 0 : ClipboardFormatNamed(formatName);
  if (clipboardFormat == 0) return;
  const int bits = StoredSetting(Setting::OwnClipboardUnit);
  clipboardBridge.ownFormat = {MakeAtom(typeName), static_cast<uint8_t>(bits == 16 || bits == 32 ? bits : 8),
                               clipboardFormat};
}

void GetClipboardIntoSelections() {
  std::optional<SelectionData> data;
  if (const win::Clipboard clipboard{ScreenWindow()}) {
    data = Read(clipboard);
  } else {
    return;
  }
  clipboardBridge.clipboardChanged = false;
  if (!data) return DisownBridgeSelections();

  for (const Atom selection : BridgedSelections()) {
    ChangeWindowProperty(
        *RootWindow(),
        {.name = selection, .type = data->type, .format = data->format, .data = data->bytes, .fromClipboard = true});
    OwnSelection(RootWindow()->id, selection);
  }
}

void OwnBridgeSelections() {
  for (const Atom selection : BridgedSelections()) OwnSelection(RootWindow()->id, selection);
}

std::vector<SelectionChoice> SelectionChoices() {
  std::vector<SelectionChoice> choices;
  const auto add = [&](Message message, Atom atom) {
    const std::string name = FormatMessageString(message);
    if (!name.empty()) choices.push_back({name, atom != kNone ? atom : MakeAtom(name)});
  };
  add(Message::PrimarySelection, XA_PRIMARY);
  add(Message::SecondarySelection, XA_SECONDARY);
  add(Message::ClipboardSelection, kNone);
  for (Atom buffer = XA_CUT_BUFFER0; buffer <= XA_CUT_BUFFER7; ++buffer) {
    add(Message(static_cast<Atom>(Message::CutBuffer0) + buffer - XA_CUT_BUFFER0), buffer);
  }
  return choices;
}

}  // namespace xserver
