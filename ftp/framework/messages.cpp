#include "ftp/framework/messages.h"

#include "base/nlr/language.h"
#include "base/text.h"
#include "base/win/module.h"
#include "ftp/framework/resources/ids.h"

namespace ftp {

std::string UiText(UINT id) { return win::LoadText(nlr::GetResourceInstance(), id); }

std::string UiText(UINT id, std::initializer_list<std::string_view> inserts) {
  const std::string pattern = base::ReplaceAll(UiText(id), "%ld", "%d");
  std::string text;
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char mark = pattern[i] == '%' ? pattern[i + 1] : '\0';
    if (mark != 's' && mark != 'd' && !base::IsDigit(mark)) {
      text += pattern[i];
      continue;
    }
    const size_t index = base::IsDigit(mark) ? mark - '1' : next++;
    if (index < inserts.size()) text += inserts.begin()[index];
    ++i;
  }
  return text;
}

int ShowMessage(HWND owner, const std::string& text, UINT style, DWORD helpId) {
  const std::string title = UiText(IDS_APP_TITLE);
  MSGBOXPARAMSA box{.cbSize = sizeof box,
                    .hwndOwner = owner ? GetAncestor(owner, GA_ROOT) : GetActiveWindow(),
                    .lpszText = text.c_str(),
                    .lpszCaption = title.c_str(),
                    .dwStyle = style,
                    .dwContextHelpId = helpId};
  return MessageBoxIndirectA(&box);
}

}  // namespace ftp
