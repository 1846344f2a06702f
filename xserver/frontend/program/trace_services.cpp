#include "xserver/frontend/program/trace_services.h"

#include "xserver/companions/ztctrl/settings_store.h"
#include "xserver/companions/ztctrl/user_interface.h"
#include "xserver/frontend/program/text_editor.h"
#include "xserver/frontend/progress/progress_dialog.h"
#include "xserver/frontend/text/display_path.h"
#include "xserver/trace/trace_link.h"

namespace xserver {
namespace {

class ProgressWindow final : public trace::ProgressView {
 public:
  explicit ProgressWindow(const trace::ProgressRequest& request) : cancel_(request.cancel) {
    record_ =
        CreateProgressDialog(request.instance, nullptr, request.title, request.firstLabel.c_str(),
                             request.secondLabel.c_str(), 0, request.steps, &Cancelled, this, {request.cancelCaption});
    UpdateProgressDialog(record_, 0, request.firstText.c_str(), request.secondText.c_str());
    ShowProgressDialog(record_, true);
  }
  ~ProgressWindow() override { DestroyProgressDialog(record_); }
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  void Update(int step) override { UpdateProgressDialog(record_, step, nullptr, nullptr); }

 private:
  static void Cancelled(HWND, UINT, int, ProgressDialog*, void* data) {
    if (const auto cancel = static_cast<ProgressWindow*>(data)->cancel_) cancel();
  }

  ProgressDialog* record_ = nullptr;
  void (*cancel_)();
};

}  // namespace

void InstallTraceServices() {
  using trace::traceLink;
  traceLink.NumericDefault = &ztctrl::NumericDefault;
  traceLink.StringDefault = &ztctrl::StringDefault;
  traceLink.CurrentConfiguration = [] { return ztctrl::CurrentConfiguration(); };
  traceLink.LanguageLibrary = &ztctrl::LanguageLibrary;
  traceLink.RegisterModelessDialog = &ztctrl::RegisterModelessDialog;
  traceLink.PreFilterMessage = &ztctrl::PreFilterMessage;
  traceLink.DialogMessage = [](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, trace::StoreDialogKind kind) {
    return ztctrl::PreProcessDialogMessage(dialog, message, wParam, lParam, static_cast<ztctrl::DialogKind>(kind));
  };
  traceLink.OpenTextFileInEditor = &OpenTextFileInEditor;
  traceLink.ShortenDisplayPath = [](const std::string& path, size_t limit) { return ShortenDisplayPath(path, limit); };
  traceLink.OpenProgress = [](const trace::ProgressRequest& request) -> std::unique_ptr<trace::ProgressView> {
    return std::make_unique<ProgressWindow>(request);
  };
}

}  // namespace xserver
