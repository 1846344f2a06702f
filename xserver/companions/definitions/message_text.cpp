#include "xserver/companions/definitions/message_text.h"

#include <algorithm>
#include <cstring>

#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/module.h"
#include "xserver/companions/ztctrl/settings_store.h"
#include "xserver/companions/ztctrl/user_interface.h"

namespace xserver::definitions {
namespace {

constexpr char kMessageTable[] = "MESSAGE_TABLE";
constexpr size_t kLongestText = 260;
constexpr size_t kFormatBuffer = 1044;
constexpr WORD kBoxLanguage = 1033;

void CALLBACK OpenHelpAtContext(LPHELPINFO help) {
  const std::string file = ztctrl::GetString(StringSetting::HelpFile);
  WinHelpA(static_cast<HWND>(help->hItemHandle), file.c_str(), HELP_CONTEXT, help->dwContextId);
}

}  // namespace

MessageText::MessageText(HMODULE module, int captionId) : captionId_(captionId) { SetModule(module); }

void MessageText::SetModule(HMODULE module) {
  module_ = module;
  caption_ = module ? win::LoadText(module, static_cast<UINT>(captionId_)) : "";
  if (caption_.empty()) caption_ = std::string(base::FileNameOf(win::ModulePath(nullptr)));
  if (tableLoaded_ || !module) return;
  const base::ByteSpan table = win::ResourceBytes(module, kMessageTable, RT_RCDATA);
  if (table.empty() || table.size() % 4 != 0) return;
  for (size_t at = 0; at + 4 <= table.size(); at += 4)
    helpContexts_.emplace_back(table[at] | table[at + 1] << 8, table[at + 2] | table[at + 3] << 8);
  tableLoaded_ = true;
}

HRESULT MessageText::LoadLanguageLibrary(HINSTANCE instance, const std::string& baseName) {
  const std::string fileName = baseName + std::to_string(ztctrl::UserInterfaceLanguageCode()) + ".dll";
  const std::string path = std::string(base::FolderOf(win::ModulePath(instance))) + "\\" + fileName;
  // As a language library is loaded elsewhere: its handle also serves as the instance of dialogs, and none of its
  // code runs.
  win::Library library;
  if (win::FileExists(path)) library = win::Library{LoadLibraryExA(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES)};
  if (!library) {
    MessageBoxA(nullptr, base::Format("Error: NOT FOUND %s", path.c_str()).c_str(), path.c_str(), MB_OK | MB_ICONSTOP);
    return E_FAIL;
  }
  SetModule(library);
  libraries_.push_back(std::move(library));
  return S_OK;
}

std::optional<int> MessageText::HelpContext(int id) const {
  for (const auto& [message, context] : helpContexts_)
    if (message == id) return context;
  return std::nullopt;
}

MessageText::Formatted MessageText::Format(Message id, Inserts inserts, bool appendNumber) const {
  const int number = static_cast<int>(id);
  Formatted result;
  if (id == Message::Literal) {
    const std::string_view* text = inserts.empty() ? nullptr : inserts.front().Text();
    result.found = true;
    result.text = FillInserts(text ? *text : "", inserts.subspan(inserts.empty() ? 0 : 1));
    return result;
  }
  const std::string format = module_ ? win::LoadText(module_, static_cast<UINT>(number)).substr(0, kLongestText) : "";
  if (format.empty()) {
    const std::string missing = module_ ? win::LoadText(module_, 0) : "";
    result.text = missing.empty() ? std::to_string(number) : FillInserts(missing, InsertsOf(number));
    return result;
  }
  result.found = true;
  result.helpContext = HelpContext(number).value_or(0);
  result.text = FillInserts(format, inserts);
  if (appendNumber) result.text += base::Format(" (ZT%d)", number);
  return result;
}

bool MessageText::CopyFormatted(std::span<char> buffer, const Formatted& formatted) {
  if (buffer.empty()) return false;
  // Formatted into kFormatBuffer bytes first, as every text of these modules fits there.
  const std::string_view text = std::string_view(formatted.text).substr(0, kFormatBuffer - 1);
  const size_t length = std::min(text.size(), buffer.size() - 1);
  std::copy_n(text.begin(), length, buffer.begin());
  buffer[length] = '\0';
  return formatted.found;
}

bool MessageText::FormatList(std::span<char> buffer, Message id) const {
  const bool found = FormatTo(buffer, id);
  if (buffer.empty()) return found;
  const std::span<char> list = buffer.first(strnlen(buffer.data(), buffer.size()));
  std::ranges::replace(list, '|', '\0');
  return found;
}

int MessageText::Box(HWND owner, UINT style, Message id, Inserts inserts) const {
  const Formatted formatted = Format(id, inserts, true);
  if (!formatted.found) return 0;
  MSGBOXPARAMSA box{sizeof box};
  box.hwndOwner = owner;
  box.lpszText = formatted.text.c_str();
  box.lpszCaption = caption_.c_str();
  box.dwStyle = style | (formatted.helpContext ? MB_HELP : 0);
  box.dwContextHelpId = static_cast<DWORD_PTR>(formatted.helpContext);
  box.lpfnMsgBoxCallback = &OpenHelpAtContext;
  box.dwLanguageId = kBoxLanguage;
  return MessageBoxIndirectA(&box);
}

MessageText& DefinitionTexts() {
  static MessageText texts{ztctrl::LanguageLibrary()};
  return texts;
}

}  // namespace xserver::definitions
