#include "terminal/services/linked_file_dialog.h"

#include "base/path.h"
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
    std::string name(base::StemOf(path_));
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
  LinkedFileDialog dialog(path, helpContext);
  dialog.RunModal(owner);
  return dialog.choice;
}

std::string LinkedTitle(const std::string& path, const std::string& title) {
  if (path.empty()) return title;
  std::string name(base::FileNameOf(path));
  if (ExplorerHidesExtensions() || name.size() > kLongestName) name = base::StemOf(path);
  if (name.size() > kLongestName) name.replace(kLongestName, name.npos, "...");
  return name + " - " + title;
}

}  // namespace terminal
