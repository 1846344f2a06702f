/*
 * Connects the terminal's windows to OLE drag and drop in both directions. For a drop, DropTarget
 * keeps the source's data object from DragEnter until DragLeave or Drop, then pastes its text or
 * opens its files. For a drag out, StartDragDrop runs a modal DoDragDrop with a DropSource, which
 * watches the mouse button, and a TextDataObject, which reads the selection when a receiver asks.
 * RegisterDropTargets also hooks StartDragDrop into the display, and RevokeDropTargets undoes
 * both; OLE must be initialised on the thread before registration.
 */
#include "terminal/automation/docobj/drag_drop.h"

#include <shellapi.h>
#include <shlobj.h>

#include <new>

#include "base/com/object.h"
#include "base/path.h"
#include "base/text.h"
#include "base/win/guards.h"
#include "base/win/unicode.h"
#include "terminal/common/app_state.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/engine/window/selection.h"
#include "terminal/input/paste.h"
#include "terminal/services/app_windows.h"
#include "terminal/settings/documents/document_commands.h"
#include "terminal/settings/documents/documents.h"
#include "terminal/settings/format/sections.h"

namespace terminal::automation {
namespace {

// An object that memory could not be found for is none: the caller answers for it rather than the program ending.
template <class T, class... Arguments>
com::Ptr<T> TryMake(Arguments&&... arguments) {
  return com::Ptr<T>::Adopt(new (std::nothrow) T(std::forward<Arguments>(arguments)...));
}

constexpr char kShortcutExtension[] = ".lnk";

FORMATETC FormatOf(CLIPFORMAT format) { return {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

bool IsEmbedded() { return App().mode.Has(AppMode::Embedded); }

DWORD EffectOf(DWORD keys) { return keys & MK_CONTROL ? DROPEFFECT_COPY : DROPEFFECT_MOVE; }

// The bytes of a medium's block, within the block.
std::string BlockText(HGLOBAL block) {
  const win::LockedMemory<char> locked(block);
  const auto bytes = locked.Span();
  // The block may be longer than its text, as GlobalAlloc can round sizes up, so the text ends at
  // the first NUL: "ls", NUL and padding give "ls". Without a NUL, find gives npos and substr
  // keeps the whole block.
  const std::string text(bytes.data(), bytes.size());
  return text.substr(0, text.find('\0'));
}

// The names of a CF_HDROP block, each bounded by the block.
std::vector<std::string> DroppedNames(HGLOBAL block) {
  std::vector<std::string> names;
  const win::LockedMemory<BYTE> locked(block);
  const auto bytes = locked.Span();
  // pFiles is a byte offset from the start of the block, so the header must fit before it is read.
  // An offset past the end skips the loop and gives no names.
  if (bytes.size() < sizeof(DROPFILES)) return names;
  const auto& header = *reinterpret_cast<const DROPFILES*>(bytes.data());
  size_t position = header.pFiles;
  while (position < bytes.size()) {
    std::string name;
    if (header.fWide) {
      std::wstring wide;
      // A wide character is put together from two bytes, low byte first, so the names may start at
      // an odd offset: 0x41, 0x00 gives "A".
      for (; position + 1 < bytes.size(); position += 2) {
        const wchar_t c = static_cast<wchar_t>(bytes[position] | (bytes[position + 1] << 8));
        if (c == 0) break;
        wide += c;
      }
      position += 2;
      name = win::ToAnsi(wide);
    } else {
      for (; position < bytes.size() && bytes[position] != 0; ++position) name += static_cast<char>(bytes[position]);
      ++position;
    }
    // The list ends with an empty name: in "a", NUL, "b", NUL, NUL the third pass reads nothing
    // and stops with two names.
    if (name.empty()) break;
    names.push_back(ResolveDroppedName(name).value_or(name));
  }
  return names;
}

// What the file holds decides, whatever its name: a settings document is loaded, anything else goes to the shell.
void OpenDroppedFile(const std::string& name) {
  if (IsEmbedded()) return;
  const DocumentType type = CheckSettingsFile(name);
  if (type != DocumentType::Unstated && type != DocumentType::Unknown) {
    OpenDocumentFile(name, KindOfType(type));
    return;
  }
  ShellExecuteA(MainWindow(), "open", name.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// Takes text and files, or files alone when filesOnly_ is set, as for the main window. A null
// data_ means that no accepted drag is under way, and offersFiles_ counts only while data_ is set.
class DropTarget : public com::Object<IDropTarget> {
 public:
  explicit DropTarget(bool filesOnly) : filesOnly_(filesOnly) {}

  STDMETHODIMP DragEnter(IDataObject* data, DWORD keys, POINTL, DWORD* effect) override {
    if (!effect) return E_POINTER;
    *effect = DROPEFFECT_NONE;
    if (!data) return S_OK;
    FORMATETC text = FormatOf(CF_TEXT);
    FORMATETC files = FormatOf(CF_HDROP);
    // Text is tried first, so a source that offers both is pasted on the display. The test is for
    // S_OK itself because S_FALSE, which TextDataObject gives for other formats, also counts as
    // success.
    if (!filesOnly_ && data->QueryGetData(&text) == S_OK) {
      offersFiles_ = false;
    } else if (data->QueryGetData(&files) == S_OK && !(filesOnly_ && IsEmbedded())) {
      offersFiles_ = true;
    } else {
      return S_OK;
    }
    data_ = data;
    *effect = EffectOf(keys);
    return S_OK;
  }

  STDMETHODIMP DragOver(DWORD keys, POINTL, DWORD* effect) override {
    if (!effect) return E_POINTER;
    *effect = !data_ || (offersFiles_ && IsEmbedded()) ? DROPEFFECT_NONE : EffectOf(keys);
    return S_OK;
  }

  STDMETHODIMP DragLeave() override {
    data_.Reset();
    return S_OK;
  }

  // Uses the object that DragEnter accepted, not the one passed in, because offersFiles_ was
  // worked out from that one. Moving it out of data_ ends the drag's state.
  STDMETHODIMP Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    if (!effect) return E_POINTER;
    *effect = DROPEFFECT_NONE;
    const com::Ptr<IDataObject> data = std::move(data_);
    if (!data) return E_FAIL;
    FORMATETC format = FormatOf(offersFiles_ ? CF_HDROP : CF_TEXT);
    STGMEDIUM medium{};
    // When nothing arrived, the source is told so, and keeps what it offered.
    if (data->GetData(&format, &medium) != S_OK) return S_OK;
    // hGlobal is a member of a union and holds a handle only for this medium type.
    // ReleaseStgMedium below runs for any type, since a successful GetData hands the medium to the
    // receiver.
    if (medium.tymed == TYMED_HGLOBAL) {
      if (offersFiles_) {
        for (const std::string& name : DroppedNames(medium.hGlobal)) OpenDroppedFile(name);
      } else {
        StartPaste(BlockText(medium.hGlobal));
      }
    }
    ReleaseStgMedium(&medium);
    return S_OK;
  }

 private:
  const bool filesOnly_;
  com::Ptr<IDataObject> data_;
  bool offersFiles_ = false;
};

// moved_ refers to a local of StartDragDrop, which outlives the drag because DoDragDrop returns
// only when the drag is over.
class DropSource : public com::Object<IDropSource> {
 public:
  explicit DropSource(bool& moved) : moved_(moved) {}

  STDMETHODIMP QueryContinueDrag(BOOL escape, DWORD keys) override {
    // Tells a drag from a click: a button already up at the first query, with no modifier held,
    // gives keys 0, so moved_ stays false and the drop follows at once. With MK_LBUTTON held,
    // moved_ turns true and the drag goes on; a later Escape leaves it true.
    if (keys) moved_ = true;
    if (escape) return DRAGDROP_S_CANCEL;
    return keys & MK_LBUTTON ? S_OK : DRAGDROP_S_DROP;
  }
  STDMETHODIMP GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  bool& moved_;
};

class FormatEnumerator : public com::Object<IEnumFORMATETC> {
 public:
  explicit FormatEnumerator(bool given = false) : given_(given) {}

  STDMETHODIMP Next(ULONG count, FORMATETC* formats, ULONG* fetched) override {
    ULONG none = 0;
    ULONG& got = fetched ? *fetched : none;
    got = 0;
    if (given_) return S_FALSE;
    if (count == 0) return S_OK;
    if (!formats) return E_POINTER;
    formats[0] = FormatOf(CF_TEXT);
    got = 1;
    given_ = true;
    // Asking for three formats gives one and S_FALSE, the sign that the list ran out; the next
    // call gives none.
    return count == 1 ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override {
    if (given_ || count != 1) return S_FALSE;
    given_ = true;
    return S_OK;
  }
  STDMETHODIMP Reset() override {
    given_ = false;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnumFORMATETC** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    const auto clone = TryMake<FormatEnumerator>(given_);
    if (!clone) return E_OUTOFMEMORY;
    return clone->QueryInterface(IID_IEnumFORMATETC, reinterpret_cast<void**>(out));
  }

 private:
  bool given_;
};

// The selected text, offered in the one format that every receiver reads.
class TextDataObject : public com::Object<IDataObject> {
 public:
  STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (!format || !medium) return E_POINTER;
    if (format->cfFormat != CF_TEXT || !(format->tymed & TYMED_HGLOBAL)) return DV_E_FORMATETC;
    const std::string text = SelectionToText();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!block) return E_OUTOFMEMORY;
    {
      // The scope unlocks the block before the medium passes it on. The medium names no releasing
      // object, so the receiver frees the block through ReleaseStgMedium.
      const win::LockedMemory<char> locked(block);
      if (!locked) {
        GlobalFree(block);
        return E_OUTOFMEMORY;
      }
      text.copy(locked.Get(), text.size());
      locked.Get()[text.size()] = '\0';
    }
    *medium = {TYMED_HGLOBAL, {.hGlobal = block}, nullptr};
    return S_OK;
  }
  STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
  STDMETHODIMP QueryGetData(FORMATETC* format) override {
    if (!format || !(format->tymed & TYMED_HGLOBAL)) return DV_E_FORMATETC;
    return format->cfFormat == CF_TEXT && format->dwAspect == DVASPECT_CONTENT ? S_OK : S_FALSE;
  }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    if (out) out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
  }
  STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return S_OK; }
  STDMETHODIMP EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (direction != DATADIR_GET) return E_FAIL;
    const auto formats = TryMake<FormatEnumerator>();
    if (!formats) return E_OUTOFMEMORY;
    return formats->QueryInterface(IID_IEnumFORMATETC, reinterpret_cast<void**>(out));
  }
  STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_FAIL; }
  STDMETHODIMP DUnadvise(DWORD) override { return E_FAIL; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return E_FAIL; }
};

}  // namespace

void RegisterDropTargets(HWND display, HWND main) {
  // The selection code starts a drag out when the user drags the selected text.
  Display().DragSelection = StartDragDrop;
  // A target that cannot be made leaves its window without one.
  if (const auto target = TryMake<DropTarget>(false); display && target) RegisterDragDrop(display, target.Get());
  // RegisterDragDrop takes its own reference, which keeps the target alive after this pointer
  // goes, until RevokeDragDrop.
  if (const auto target = TryMake<DropTarget>(true); main && target) RegisterDragDrop(main, target.Get());
}

void RevokeDropTargets(HWND display, HWND main) {
  Display().DragSelection = nullptr;
  if (display) RevokeDragDrop(display);
  if (main) RevokeDragDrop(main);
}

bool StartDragDrop() {
  bool moved = false;
  const auto source = TryMake<DropSource>(moved);
  const auto data = TryMake<TextDataObject>();
  if (!source || !data) return false;
  DWORD effect = DROPEFFECT_NONE;
  // Move is offered besides copy because targets such as DropTarget answer move unless Ctrl is
  // held. The resulting effect is not read, so a move removes nothing from the terminal.
  DoDragDrop(data.Get(), source.Get(), DROPEFFECT_MOVE | DROPEFFECT_COPY, &effect);
  return moved;
}

std::optional<std::string> ResolveDroppedName(const std::string& name) {
  if (!base::EqualsIgnoringCase(base::ExtensionOf(name), kShortcutExtension)) return std::nullopt;
  com::Ptr<IShellLinkA> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.PutVoid())))
    return std::nullopt;
  const auto file = com::Query<IPersistFile>(link.Get(), IID_IPersistFile);
  if (!file || FAILED(file->Load(win::ToWide(name).c_str(), STGM_READ))) return std::nullopt;
  if (FAILED(link->Resolve(MainWindow(), SLR_NO_UI))) return std::nullopt;
  char target[MAX_PATH] = "";
  // GetPath can succeed without a path, for a link to something that is not a file, so the buffer
  // is checked too.
  if (FAILED(link->GetPath(target, MAX_PATH, nullptr, SLGP_UNCPRIORITY)) || !*target) return std::nullopt;
  return std::string(target);
}

}  // namespace terminal::automation
