/*
 * Turns the notifications of both engines into output and into work for the main window. Events 1
 * to 7 carry text, which goes wherever the routing flags of the sink's own engine send it. The
 * other events are taken from the first engine only: they update the application's state, the
 * frame or the document directly, or post a command that the main window handles later.
 */
#include "ftp/client/event_sink.h"

#include "ftp/client/application.h"
#include "ftp/client/document.h"
#include "ftp/client/frame/main_frame.h"
#include "ftp/client/text/dialogue_text.h"
#include "ftp/client/views/command_view.h"
#include "ftp/client/views/site_content_view.h"
#include "ftp/common/engine_access.h"
#include "ftp/framework/messages.h"
#include "ftp/resources/client/ids.h"

namespace ftp {
namespace {

// Posted rather than sent, so the engine's notification returns before the command is handled.
void Post(UINT command) { PostMessageA(TheApp().MainWindow(), WM_COMMAND, command, 0); }

}  // namespace

// Brings the application's copy of the site name, the frame's title and the site pane's caption up
// to date.
void CEngineEventSink::OnSiteName() const {
  CVFtpCApp& app = TheApp();
  app.siteName = EngineText(app.Engine1(), &IFtpEngine::GetSiteName);
  // Only first characters are compared. A name that begins like the marker text is replaced by one
  // made from the site's address, and the engine is given the same name so that both agree.
  if (!app.siteName.empty() && app.siteName[0] == UiText(IDS_UNSTORED_SITE)[0]) {
    CFtpSite site;
    app.Engine1()->GetSite(&site);
    site.name = site.address;
    site.MakeUniqueName();
    app.siteName = site.name.String();
    app.Engine1()->SetSiteName(com::MakeBstr(app.siteName));
  }
  if (CMainFrame* frame = app.MainFrame()) frame->SetTitleText(app.siteName.c_str());
  if (app.document)
    if (CSiteContentView* view = app.document->GetSiteContentView()) view->RefreshCaption();
}

void CEngineEventSink::OnLocalDirectory() const {
  CVFtpCApp& app = TheApp();
  // In the other kinds of view the document's local folder stays as it is.
  if (!app.document || app.document->viewSettings.viewType != ViewType::LocalAndSite) return;
  char path[MAX_PATH] = "";
  GetCurrentDirectoryA(MAX_PATH, path);
  const TaskIdList list = PathToItemIdList(path);
  if (!list) return;
  // The list and the folder object are a pair and are both set before the command is posted, so
  // its handler finds them matching.
  app.document->localFolder.Set(list.get());
  app.document->localShellFolder = BindToShellFolder(list.get());
  Post(ID_LOCAL_CHANGED);
}

STDMETHODIMP CEngineEventSink::OnMessage(EngineEvent event, LPARAM data, void* target) {
  CVFtpCApp& app = TheApp();
  const bool second = owner_ == kSecondEngine;
  const DWORD routing = EventRouting(second ? app.Engine2() : app.Engine1());
  CMainFrame* frame = app.MainFrame();
  if (!frame || app.closing) return S_OK;
  const int kind = static_cast<int>(event);
  if (second && (kind < 1 || kind > 7)) return S_OK;
  if (kind >= 1 && kind <= 7) {
    const char* raw = reinterpret_cast<const char*>(data);
    if (!raw || !*raw) return S_OK;
    // Done once, ahead of every output, so that the window, the log, the recorder and the error
    // queue get the same processed text.
    const std::string text = MaskSecrets(raw);
    auto* view = static_cast<CCommandView*>(target);
    if (view && (routing & kRouteCommandWindow) && app.document) {
      // Only a view that still exists.
      for (View* known : app.document->Views())
        if (known == view && view->Output().Hwnd()) {
          view->Output().MoveToEnd();
          view->Output().AppendText(kind, text);
        }
    }
    if (routing & kRouteLog) frame->LogText(text);
    // A recorded script replays on the first engine only.
    const bool recorded = (routing & kRouteRecorder) && !second;
    if (event == EngineEvent::Error && recorded) frame->RecordLine(RecordedError(text));
    // Unlike the recorder, the queue takes errors of the second engine too.
    if (event == EngineEvent::Error && (routing & kRouteErrorQueue)) app.QueueError(text);
    if (event == EngineEvent::Command && recorded) frame->RecordLine(text);
    return S_OK;
  }
  switch (event) {
    case EngineEvent::SiteName:
      OnSiteName();
      break;
    case EngineEvent::Connected:
      Post(ID_ENGINE_CONNECTED);
      break;
    case EngineEvent::Disconnected:
      Post(ID_ENGINE_DISCONNECTED);
      break;
    case EngineEvent::LocalDirectorySet:
      OnLocalDirectory();
      break;
    case EngineEvent::LocalContents:
    case EngineEvent::LocalFilesReceived:
      Post(ID_LOCAL_CHANGED);
      break;
    case EngineEvent::RemoteDirectorySet:
    case EngineEvent::RemoteContents:
      Post(ID_SITE_CHANGED);
      break;
    case EngineEvent::TransferTypeChanged:
      frame->SetTransferType(static_cast<TransferType>(data));
      break;
    case EngineEvent::Busy:
      app.engineBusy = true;
      break;
    case EngineEvent::BusyState:
      app.engineBusy = data != 0;
      break;
    case EngineEvent::Idle:
      app.engineBusy = false;
      break;
    default:
      break;
  }
  return S_OK;
}

}  // namespace ftp
