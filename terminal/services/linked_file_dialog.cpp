#include "terminal/services/linked_file_dialog.h"

#include "base/path.h"
#include "base/win/files.h"
#include "terminal/resources/services_ids.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"
#include "terminal/services/product_folders.h"

namespace terminal {
namespace {

constexpr size_t kLongestName = 40;

class LinkedFileDialog : public HelpedDialog {
 public:
  LinkedFileDialog(const std::string& path, DWORD helpContext)
      : HelpedDialog(IDD_LINKED_FILE, helpContext), path_(path) {}

  LinkedFileChoice choice = LinkedFileChoice::Cancel;

 private:
  void OnInit() override {
    std::string name(base::StemOf(win::LongPath(path_)));
    if (name.size() > kLongestName) name.replace(kLongestName - 3, name.npos, "...");
    const DWORD attributes = GetFileAttributesA(path_.c_str());
    const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    if (readOnly) Item(IDC_LINKED_FILE_SAVE).SetText(LoadLangString(IDS_LINKED_FILE_PROTECTED));
    for (const int id : {IDC_LINKED_FILE_QUESTION, IDC_LINKED_FILE_SAVE, IDC_LINKED_FILE_UNLINK}) {
      Item(id).SetText(usek::FormatText(Item(id).Text(), {name}));
    }
    Item(IDC_LINKED_FILE_SAVE).Enable(!readOnly);
    Item(readOnly ? IDC_LINKED_FILE_UNLINK : IDC_LINKED_FILE_SAVE).SetChecked(true);
  }

  bool OnOk() override {
    choice = Item(IDC_LINKED_FILE_SAVE).Checked() ? LinkedFileChoice::Save : LinkedFileChoice::Unlink;
    return true;
  }

  const std::string& path_;
};

}  // namespace

LinkedFileChoice AskAboutLinkedFile(HWND owner, const std::string& path, DWORD helpContext) {
  if (!owner) return LinkedFileChoice::Unasked;
  LinkedFileDialog dialog(path, helpContext);
  dialog.RunModal(owner);
  return dialog.choice;
}

std::string LinkedTitle(const std::string& path, const std::string& title) {
  if (path.empty()) return title;
  // A link is kept in the short form; the user knows the file by its long name.
  const std::string longPath = win::LongPath(path);
  std::string name(base::FileNameOf(longPath));
  if (ExplorerHidesExtensions() || name.size() > kLongestName) name = base::StripFileExtension(name);
  if (name.size() > kLongestName) name.replace(kLongestName, name.npos, "...");
  return name + " - " + title;
}

}  // namespace terminal
