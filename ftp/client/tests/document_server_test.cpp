// The client as a document server, created by a container.
#include "ftp/client/server/document_server.h"

#include <windows.h>

#include <commctrl.h>
#include <docobj.h>
#include <gtest/gtest.h>
#include <ole2.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/com/object.h"
#include "base/com/ptr.h"
#include "base/win/handles.h"
#include "base/win/unicode.h"
#include "ftp/common/settings.h"
#include "ftp/resources/client/ids.h"
#include "testing/desktop.h"
#include "testing/pdf_printer.h"

namespace ftp {
namespace {

// A copy of the client that a container started ends once the container lets go of its last item.
void ReleaseAndWaitForTheServerToEnd(com::Ptr<IOleObject>& item) {
  item.Reset();
  testing::WaitFor(
      [] {
        for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&message);
        return testing::Desktop::FindAll({.className = "VantorelFtpFrame", .hiddenToo = true}).empty();
      },
      "the object's server to end");
}

com::Ptr<IStorage> NewStorage() {
  com::Ptr<ILockBytes> bytes;
  com::Ptr<IStorage> storage;
  if (SUCCEEDED(CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.Put())))
    StgCreateDocfileOnILockBytes(bytes.Get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, storage.Put());
  return storage;
}

std::string ReadContents(IStorage& storage) {
  com::Ptr<IStream> stream;
  if (FAILED(storage.OpenStream(L"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.Put()))) return {};
  std::string contents(4096, '\0');
  ULONG read = 0;
  stream->Read(contents.data(), static_cast<ULONG>(contents.size()), &read);
  contents.resize(read);
  return contents;
}

void WriteContents(IStorage& storage, const std::string& contents) {
  com::Ptr<IStream> stream;
  ULONG written = 0;
  if (SUCCEEDED(storage.CreateStream(L"Contents", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.Put())))
    stream->Write(contents.data(), static_cast<ULONG>(contents.size()), &written);
}

TEST(DocumentServerTest, AContainerGetsAnItemThatStoresItself) {
  const com::Apartment apartment;
  const testing::Desktop desktop;
  // A start of its own registers the class.
  desktop.Start("vFtpC.exe", "/VFS none.vfs");
  EXPECT_EQ(testing::Desktop::AnswerMessageBox(), "Error opening script file.");

  com::Ptr<IOleObject> item;
  ASSERT_EQ(CoCreateInstance(kDocumentClassId, nullptr, CLSCTX_LOCAL_SERVER, IID_IOleObject, item.PutVoid()), S_OK);
  CLSID id{};
  EXPECT_EQ(item->GetUserClassID(&id), S_OK);
  EXPECT_EQ(id, kDocumentClassId);
  SIZEL size{};
  EXPECT_EQ(item->GetExtent(DVASPECT_CONTENT, &size), S_OK);
  EXPECT_EQ(size.cx, 3000);
  EXPECT_EQ(size.cy, 3000);

  com::Ptr<ILockBytes> bytes;
  ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.Put()), S_OK);
  com::Ptr<IStorage> storage;
  ASSERT_EQ(
      StgCreateDocfileOnILockBytes(bytes.Get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, storage.Put()),
      S_OK);
  auto persist = com::Query<IPersistStorage>(item.Get());
  ASSERT_TRUE(persist);
  EXPECT_EQ(persist->Save(storage.Get(), FALSE), S_OK);
  // The document's class, and the site's name as an archived string: its length in one byte first.
  CLSID stored{};
  EXPECT_EQ(ReadClassStg(storage.Get(), &stored), S_OK);
  EXPECT_EQ(stored, kDocumentClassId);
  // Not connected, the engine stands on the template of new sites.
  EXPECT_EQ(ReadContents(*storage),
            "\x07"
            "Default");

  // What earlier versions stored, the name after its length in 32 bits, is still taken; a stream of
  // neither kind, or none, is refused.
  const struct {
    std::optional<std::string> contents;
    HRESULT loaded;
  } kStored[] = {
      {"\x07"
       "Default",
       S_OK},
      {std::string{"\x07\0\0\0", 4} + "Default", S_OK},
      {"\x08"
       "Default",
       STG_E_READFAULT},
      {std::nullopt, STG_E_READFAULT},
  };
  for (const auto& [contents, loaded] : kStored) {
    const auto other = NewStorage();
    if (contents) WriteContents(*other, *contents);
    EXPECT_EQ(persist->Load(other.Get()), loaded) << contents.value_or("no stream");
  }

  // Towards other programs the item is the document, with its dispatch interface and no members.
  constexpr IID kDocumentDispatch = {0x7899B5A2, 0x601A, 0x11D0, {0xB8, 0x39, 0x00, 0xC0, 0x4F, 0xD9, 0x08, 0x44}};
  auto dispatch = com::Query<IDispatch>(item.Get(), kDocumentDispatch);
  ASSERT_TRUE(dispatch);
  UINT count = 1;
  EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  LPOLESTR name = const_cast<LPOLESTR>(L"SiteName");
  DISPID member = 0;
  EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &member), DISP_E_UNKNOWNNAME);

  // Each object comes from a copy of the program of its own.
  const auto servers = [] {
    std::set<uint32_t> processes;
    for (const auto& frame : testing::Desktop::FindAll({.className = "VantorelFtpFrame", .hiddenToo = true}))
      processes.insert(frame.ProcessId());
    return processes;
  };
  const std::set<uint32_t> before = servers();
  com::Ptr<IOleObject> second;
  ASSERT_EQ(CoCreateInstance(kDocumentClassId, nullptr, CLSCTX_LOCAL_SERVER, IID_IOleObject, second.PutVoid()), S_OK);
  testing::WaitFor([&] { return std::ranges::any_of(servers(), [&](uint32_t id) { return !before.contains(id); }); },
                   "a second server");
  second->Close(OLECLOSE_NOSAVE);
  second.Reset();

  item->Close(OLECLOSE_NOSAVE);
  persist.Reset();
  dispatch.Reset();
  ReleaseAndWaitForTheServerToEnd(item);
}

// A container that shows the item in place in a window of its own, and notes what the item asks.
// As a container of ActiveX documents it shows the item's view in the whole of its place.
class Container final : public com::Object<IOleClientSite, IOleInPlaceSite, IOleInPlaceFrame, IOleDocumentSite> {
 public:
  explicit Container(HWND window, bool ofDocuments = false) : window_(window), ofDocuments_(ofDocuments) {}

  // IOleDocumentSite
  STDMETHODIMP ActivateMe(IOleDocumentView* shown) override {
    view = shown;
    Note("document|");
    if (FAILED(shown->SetInPlaceSite(this)) || FAILED(shown->UIActivate(TRUE)) || FAILED(shown->SetRect(&place)))
      return E_FAIL;
    return shown->Show(TRUE);
  }

  // IOleClientSite
  STDMETHODIMP SaveObject() override { return S_OK; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP GetContainer(IOleContainer**) override { return E_NOINTERFACE; }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow
  STDMETHODIMP GetWindow(HWND* window) override {
    *window = window_;
    return S_OK;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return S_OK; }

  // IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnInPlaceActivate() override { return Note("in place|"); }
  STDMETHODIMP OnUIActivate() override { return Note("ui|"); }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position, RECT* clip,
                                OLEINPLACEFRAMEINFO* info) override {
    AddRef();
    *frame = this;
    *document = nullptr;
    *position = place;
    GetClientRect(window_, clip);
    info->fMDIApp = FALSE;
    info->hwndFrame = window_;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return S_OK; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return Note("ui off|"); }
  STDMETHODIMP OnInPlaceDeactivate() override { return Note("in place off|"); }
  STDMETHODIMP DiscardUndoState() override { return S_OK; }
  STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
  STDMETHODIMP OnPosRectChange(LPCRECT position) override {
    asked = *position;
    return S_OK;
  }

  // IOleInPlaceUIWindow
  STDMETHODIMP GetBorder(RECT* border) override {
    GetClientRect(window_, border);
    return S_OK;
  }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS widths) override {
    if (widths) toolSpace = *widths;
    return S_OK;
  }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) override {
    return Note(object ? "active|" : "inactive|");
  }

  // IOleInPlaceFrame. The shared menu is the object's; the container's own groups are one each.
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS widths) override {
    widths->width[0] = widths->width[4] = 1;
    return S_OK;
  }
  STDMETHODIMP SetMenu(HMENU shared, HOLEMENU descriptor, HWND object) override {
    menuObject = shared && descriptor ? object : nullptr;
    return Note(shared ? "menu|" : "no menu|");
  }
  STDMETHODIMP RemoveMenus(HMENU) override { return S_OK; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  RECT place{20, 60, 220, 210};
  com::Ptr<IOleDocumentView> view;
  std::string calls;
  std::optional<RECT> asked;
  BORDERWIDTHS toolSpace{};
  HWND menuObject = nullptr;

 protected:
  void* FindInterface(REFIID iid) override {
    if (iid == IID_IOleWindow) return static_cast<IOleInPlaceSite*>(this);
    if (iid == IID_IOleInPlaceUIWindow) return static_cast<IOleInPlaceFrame*>(this);
    if (iid == __uuidof(IOleDocumentSite) && !ofDocuments_) return nullptr;
    return Object::FindInterface(iid);
  }

 private:
  HRESULT Note(const char* call) {
    calls += call;
    return S_OK;
  }

  HWND window_;
  bool ofDocuments_;
};

testing::Rect ChildRect(HWND parent, HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

TEST(DocumentServerTest, TheItemIsEditedInPlaceWithItsToolBarAndMenus) {
  const com::Apartment apartment;
  const testing::Desktop desktop;
  desktop.Start("vFtpC.exe", "/VFS none.vfs");
  EXPECT_EQ(testing::Desktop::AnswerMessageBox(), "Error opening script file.");
  const HWND window = CreateWindowExA(0, "STATIC", "Container", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                                      0, 500, 400, nullptr, nullptr, nullptr, nullptr);
  const auto container = com::Make<Container>(window);
  com::Ptr<IOleObject> item;
  ASSERT_EQ(CoCreateInstance(kDocumentClassId, nullptr, CLSCTX_LOCAL_SERVER, IID_IOleObject, item.PutVoid()), S_OK);
  ASSERT_EQ(item->SetClientSite(container.Get()), S_OK);
  ASSERT_EQ(item->DoVerb(OLEIVERB_UIACTIVATE, nullptr, container.Get(), 0, window, &container->place), S_OK);
  EXPECT_EQ(container->calls, "in place|ui|active|menu|");

  const HWND frame = FindWindowExA(window, nullptr, "VantorelFtpInPlaceFrame", nullptr);
  ASSERT_TRUE(frame);
  EXPECT_EQ(container->menuObject, frame);
  // The hatched border stands 4 pixels around the object's place.
  const testing::Rect around = ChildRect(window, frame);
  const RECT& place = container->place;
  EXPECT_EQ(around.x, place.left - 4);
  EXPECT_EQ(around.y, place.top - 4);
  EXPECT_EQ(around.width, place.right - place.left + 8);
  EXPECT_EQ(around.height, place.bottom - place.top + 8);
  const HWND tools = FindWindowExA(window, nullptr, "ToolbarWindow32", nullptr);
  ASSERT_TRUE(tools);
  EXPECT_EQ(SendMessageA(tools, TB_BUTTONCOUNT, 0, 0), 5);
  EXPECT_GT(container->toolSpace.top, 0);
  EXPECT_EQ(ChildRect(window, tools).height, container->toolSpace.top);

  // Dragged by a spot beside its buttons to another side of the container's frame, the bar docks
  // there, one button a row, and the frame's border space moves with it. As with the resize bar
  // below, the buttons go to the bar itself.
  RECT frameArea{};
  GetClientRect(window, &frameArea);
  // The border space is asked for before the bar moves: the test waits for both.
  const auto dragBarTo = [&](int x, int y, const char* side, const std::function<bool(const testing::Rect&)>& placed) {
    const testing::Rect from = ChildRect(window, tools);
    const LPARAM beside = from.width > from.height ? MAKELPARAM(from.width - 4, from.height / 2)
                                                   : MAKELPARAM(from.width / 2, from.height - 4);
    PostMessageA(tools, WM_LBUTTONDOWN, MK_LBUTTON, beside);
    PostMessageA(tools, WM_LBUTTONUP, 0, MAKELPARAM(x - from.x, y - from.y));
    testing::WaitFor(
        [&] {
          for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&message);
          return placed(ChildRect(window, tools));
        },
        std::string{"the bar to dock on the "} + side);
  };
  dragBarTo(3, frameArea.bottom / 2, "left", [&](const testing::Rect& bar) {
    return container->toolSpace.left > 0 && bar.width == container->toolSpace.left && bar.height == frameArea.bottom;
  });
  EXPECT_EQ(container->toolSpace.top, 0);
  EXPECT_EQ(ChildRect(window, tools).x, 0);
  RECT lastButton{};
  SendMessageA(tools, TB_GETITEMRECT, SendMessageA(tools, TB_BUTTONCOUNT, 0, 0) - 1,
               reinterpret_cast<LPARAM>(&lastButton));
  EXPECT_GE(lastButton.top, 3 * (lastButton.bottom - lastButton.top));
  EXPECT_LE(lastButton.right, container->toolSpace.left);
  dragBarTo(frameArea.right / 2, frameArea.bottom - 2, "bottom", [&](const testing::Rect& bar) {
    return container->toolSpace.bottom > 0 && bar.y + bar.height == frameArea.bottom && bar.width == frameArea.right;
  });
  EXPECT_EQ(container->toolSpace.left, 0);
  dragBarTo(frameArea.right / 2, 2, "top", [&](const testing::Rect& bar) {
    return container->toolSpace.top > 0 && bar.y == 0 && bar.height == container->toolSpace.top;
  });
  EXPECT_EQ(container->toolSpace.bottom, 0);

  auto inPlace = com::Query<IOleInPlaceObject>(item.Get());
  ASSERT_TRUE(inPlace);
  HWND reported = nullptr;
  EXPECT_EQ(inPlace->GetWindow(&reported), S_OK);
  EXPECT_EQ(reported, frame);
  const RECT moved{40, 80, 340, 280};
  RECT clip{};
  GetClientRect(window, &clip);
  EXPECT_EQ(inPlace->SetObjectRects(&moved, &clip), S_OK);
  EXPECT_EQ(ChildRect(window, frame).width, moved.right - moved.left + 8);

  // The resize bar's lower right corner, dragged 30 pixels to the right and 20 down. The button goes to the bar
  // itself: Wine does not join a child's input to that of its parent in another program, so the bar's capture
  // would not hold while the mouse leaves it.
  const HWND bar = FindWindowExA(frame, nullptr, "VantorelFtpResizeBar", nullptr);
  ASSERT_TRUE(bar);
  const testing::Rect barRect = ChildRect(frame, bar);
  const int x = barRect.width - 2;
  const int y = barRect.height - 2;
  PostMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  PostMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(x + 30, y + 20));
  testing::WaitFor(
      [&] {
        for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&message);
        return container->asked.has_value();
      },
      "the new place to be asked for");
  EXPECT_EQ(container->asked->right, moved.right + 30);
  EXPECT_EQ(container->asked->bottom, moved.bottom + 20);
  EXPECT_EQ(container->asked->left, moved.left);

  // Esc in the object ends the editing; the object stays in place.
  container->calls.clear();
  const HWND pane = FindWindowExA(frame, nullptr, "VantorelFtpPlaceholder", nullptr);
  ASSERT_TRUE(pane);
  PostMessageA(pane, WM_KEYDOWN, VK_ESCAPE, 0);
  testing::WaitFor(
      [&] {
        for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&message);
        return container->calls.find("ui off|") != std::string::npos;
      },
      "the editing to end");
  EXPECT_EQ(container->calls, "no menu|inactive|ui off|");
  EXPECT_FALSE(IsWindow(tools));
  EXPECT_TRUE(IsWindow(frame));
  EXPECT_EQ(inPlace->UIDeactivate(), S_OK);
  EXPECT_EQ(container->calls, "no menu|inactive|ui off|");
  EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_EQ(container->calls, "no menu|inactive|ui off|in place off|");
  item->Close(OLECLOSE_NOSAVE);
  item->SetClientSite(nullptr);
  inPlace.Reset();
  ReleaseAndWaitForTheServerToEnd(item);
  DestroyWindow(window);
}

// An ActiveX document container gets the document's one view, which fills the place it is given
// and goes when the view is closed.
TEST(DocumentServerTest, ADocumentContainerShowsTheDocumentsView) {
  const com::Apartment apartment;
  const testing::Desktop desktop;
  desktop.Start("vFtpC.exe", "/VFS none.vfs");
  EXPECT_EQ(testing::Desktop::AnswerMessageBox(), "Error opening script file.");
  const HWND window = CreateWindowExA(0, "STATIC", "Container", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                                      0, 500, 400, nullptr, nullptr, nullptr, nullptr);
  const auto container = com::Make<Container>(window, true);
  com::Ptr<IOleObject> item;
  ASSERT_EQ(CoCreateInstance(kDocumentClassId, nullptr, CLSCTX_LOCAL_SERVER, IID_IOleObject, item.PutVoid()), S_OK);
  auto document = com::Query<IOleDocument>(item.Get());
  ASSERT_TRUE(document);
  DWORD status = 1;
  EXPECT_EQ(document->GetDocMiscStatus(&status), S_OK);
  EXPECT_EQ(status, 0u);
  ASSERT_EQ(item->SetClientSite(container.Get()), S_OK);
  ASSERT_EQ(item->DoVerb(OLEIVERB_SHOW, nullptr, container.Get(), 0, window, &container->place), S_OK);
  EXPECT_EQ(container->calls.substr(0, 19), "document|in place|u") << container->calls;
  ASSERT_TRUE(container->view);
  com::Ptr<IUnknown> shown;
  EXPECT_EQ(container->view->GetDocument(shown.Put()), S_OK);
  EXPECT_EQ(com::Query<IUnknown>(shown.Get()).Get(), com::Query<IUnknown>(item.Get()).Get());
  RECT place{};
  EXPECT_EQ(container->view->GetRect(&place), S_OK);
  EXPECT_TRUE(EqualRect(&place, &container->place));

  const HWND frame = FindWindowExA(window, nullptr, "VantorelFtpInPlaceFrame", nullptr);
  ASSERT_TRUE(frame);
  EXPECT_TRUE(IsWindowVisible(frame));
  EXPECT_EQ(container->view->UIActivate(FALSE), S_OK);
  EXPECT_EQ(container->view->CloseView(0), S_OK);
  testing::WaitFor([&] { return !IsWindow(frame) || !IsWindowVisible(frame); }, "the view to go");
  EXPECT_NE(container->calls.find("in place off|"), std::string::npos) << container->calls;

  container->view.Reset();
  shown.Reset();
  document.Reset();
  item->Close(OLECLOSE_NOSAVE);
  item->SetClientSite(nullptr);
  ReleaseAndWaitForTheServerToEnd(item);
  DestroyWindow(window);
}

// Started by a container, the program makes its document, with its frame hidden, for the
// container's request. Whatever the user then does with that window, the item stays served: the
// program ends when the container lets the item go.
TEST(DocumentServerTest, AServerStartedByAContainerServesItsItemToTheEnd) {
  const com::Apartment apartment;
  const testing::Desktop desktop;
  desktop.Start("vFtpC.exe", "/VFS none.vfs");
  EXPECT_EQ(testing::Desktop::AnswerMessageBox(), "Error opening script file.");
  const auto frames = [] { return testing::Desktop::FindAll({.className = "VantorelFtpFrame", .hiddenToo = true}); };
  testing::WaitFor([&] { return frames().empty(); }, "the copy that ran the script to end");
  // The class is offered only once the server's start is over.
  com::Ptr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(kDocumentClassId, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory, factory.PutVoid()),
            S_OK);
  EXPECT_TRUE(frames().empty());
  com::Ptr<IOleObject> item;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IOleObject, item.PutVoid()), S_OK);
  factory.Reset();
  ASSERT_EQ(frames().size(), 1u);
  const testing::Window shown = frames().front();
  EXPECT_FALSE(shown.Visible());

  ASSERT_EQ(item->DoVerb(OLEIVERB_OPEN, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
  testing::WaitFor([&] { return shown.Visible(); }, "the server's window");
  const win::Handle server{OpenProcess(SYNCHRONIZE, FALSE, shown.ProcessId())};
  ASSERT_TRUE(server);
  shown.Close();
  shown.WaitUntilGone();
  SIZEL size{};
  EXPECT_EQ(item->GetExtent(DVASPECT_CONTENT, &size), S_OK);
  EXPECT_EQ(size.cx, 3000);
  EXPECT_EQ(WaitForSingleObject(server.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  item->Close(OLECLOSE_NOSAVE);
  item.Reset();
  testing::WaitFor(
      [&] {
        for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&message);
        return WaitForSingleObject(server.Get(), 0) == WAIT_OBJECT_0;
      },
      "the server to end");
}

// The client in site-only mode and not connected, with its placeholder pane on the right active.
// The mode is put back when the test ends, after the client has stored its own.
struct PlaceholderActive {
  explicit PlaceholderActive(const testing::Desktop& desktop) {
    SetViewType(ViewType::SiteOnly);
    desktop.Start("vFtpC.exe", "");
    testing::Desktop::WaitForDialog("Connect to FTP Site").Item(IDCANCEL).Click();
    frame = testing::Desktop::WaitForWindow({.className = "VantorelFtpFrame"});
    const auto panes = frame.FindAll({.className = "VantorelFtpView"});
    EXPECT_EQ(panes.size(), 2u);
    const auto right = panes.at(0).Frame().x > panes.at(1).Frame().x ? panes[0] : panes[1];
    testing::Desktop::Click(right.Frame().Centre());
  }
  ~PlaceholderActive() { SetViewType(ViewType::LocalAndSite); }
  static void SetViewType(ViewType type) {
    CClientViewSettings view;
    view.viewType = type;
    view.Save();
  }

  testing::Window frame;
};

// Where the object's server can, the object is edited in the placeholder pane; cancelling the editing
// as container closes the object there. (Wine shows no menu of another process on a window, so the
// shared menu is not looked at here.)
TEST(DocumentServerTest, InsertNewObjectEditsAnObjectOfAnotherProgramInThePane) {
  const testing::Desktop desktop;
  const PlaceholderActive client{desktop};
  const testing::Window& frame = client.frame;
  const auto tops = [&] {
    std::vector<std::string> names;
    for (const auto& item : frame.Menu())
      if (item.path.ends_with('/') && item.path.find('/') == item.path.size() - 1) names.push_back(item.path);
    return names;
  };
  const auto own = tops();
  frame.Command(ID_INSERT_OBJECT);

  const auto dialog = testing::Desktop::WaitForDialog("Insert Object");
  dialog.Child({.className = "ListBox"}).Select("VFtpC Document");
  dialog.Item(IDOK).Click();
  // The object's server is another copy of the client, whose own window stays hidden.
  const auto inPlace = frame.Child({.className = "VantorelFtpInPlaceFrame"});
  EXPECT_NE(inPlace.ProcessId(), frame.ProcessId());
  EXPECT_EQ(inPlace.Parent().ClassName(), "VantorelFtpView");
  // The object stands at its place in the pane, inside its hatched border of 4 pixels.
  const testing::Rect pane = inPlace.Parent().Frame();
  const testing::Rect object = inPlace.Frame();
  EXPECT_EQ(object.x - pane.x, 10 - 4);
  EXPECT_EQ(object.y - pane.y, 10 - 4);
  EXPECT_EQ(object.width, 200 + 8);
  EXPECT_EQ(object.height, 200 + 8);
  EXPECT_EQ(testing::Desktop::FindAll({.className = "VantorelFtpFrame"}).size(), 1u);

  frame.Command(ID_CANCEL_EDIT_CONTAINER);
  inPlace.WaitUntilGone();
  EXPECT_EQ(tops(), own);
  // Its window never shown, the server ends once the object is closed.
  testing::WaitFor(
      [] { return testing::Desktop::FindAll({.className = "VantorelFtpFrame", .hiddenToo = true}).size() == 1; },
      "the object's server to end");
  frame.Close();
  frame.WaitUntilGone();
}

// The placeholder pane prints on the printer that the print dialog offers, one page a job.
TEST(DocumentServerTest, ThePlaceholderPanePrints) {
  testing::EnsurePdfQueue();
  const testing::Desktop desktop;
  desktop.Folder().Write("marker", "");
  const PlaceholderActive client{desktop};
  const testing::Window& frame = client.frame;

  // Print Setup first: the printer it chooses is the one that the print dialog then offers.
  constexpr int kSetupPrinterBox = 0x0470;
  constexpr int kPrintPrinterBox = 0x0473;
  frame.Command(ID_FILE_PRINT_SETUP);
  const auto setup = testing::Desktop::WaitForDialog("Print Setup");
  const std::string printer = setup.Item(kSetupPrinterBox).Text();
  EXPECT_NE(printer.find("PDF"), std::string::npos) << printer;
  setup.Item(IDOK).Click();
  setup.WaitUntilGone();
  frame.Command(ID_FILE_PRINT);
  const auto print = testing::Desktop::WaitForDialog("Print");
  EXPECT_EQ(print.Item(kPrintPrinterBox).Text(), printer);
  print.Item(IDOK).Click();
  print.WaitUntilGone();
  const testing::PrintedPdf printed =
      testing::WaitForPrintedPdf("*FTP*Client*.pdf", desktop.Folder().Path("marker"), "");
  EXPECT_EQ(printed.pages, 1);
  frame.Close();
  frame.WaitUntilGone();
}

// The preview shows the page on a white sheet over the disabled client; Close leaves it, and Print
// leaves it for the print dialog, which prints the page.
TEST(DocumentServerTest, ThePrintPreviewShowsTheSheetAndPrintsIt) {
  testing::EnsurePdfQueue();
  const testing::Desktop desktop;
  desktop.Folder().Write("marker", "");
  const PlaceholderActive client{desktop};
  const testing::Window& frame = client.frame;
  constexpr int kPrintButton = 101;
  constexpr int kCloseButton = 102;

  frame.Command(ID_FILE_PRINT_PREVIEW);
  auto preview = testing::Desktop::WaitForWindow({.text = "Print Preview"});
  EXPECT_FALSE(frame.Enabled());
  EXPECT_EQ(preview.Item(kPrintButton).Text(), "&Print...");
  EXPECT_EQ(preview.Item(kCloseButton).Text(), "&Close");
  // The sheet is white in the middle of the area below the buttons.
  const testing::Rect area = preview.ClientArea();
  const testing::Image picture = preview.Pixels();
  EXPECT_EQ(picture.At(area.width / 2, area.height / 2), testing::Rgb{0xFFFFFF});
  EXPECT_NE(picture.At(2, area.height - 2), testing::Rgb{0xFFFFFF});
  preview.Item(kCloseButton).Click();
  preview.WaitUntilGone();
  testing::WaitFor([&] { return frame.Enabled(); }, "the client to take input again");

  frame.Command(ID_FILE_PRINT_PREVIEW);
  preview = testing::Desktop::WaitForWindow({.text = "Print Preview"});
  preview.Item(kPrintButton).Click();
  preview.WaitUntilGone();
  const auto print = testing::Desktop::WaitForDialog("Print");
  print.Item(IDOK).Click();
  print.WaitUntilGone();
  EXPECT_EQ(testing::WaitForPrintedPdf("*FTP*Client*.pdf", desktop.Folder().Path("marker"), "").pages, 1);
  EXPECT_TRUE(frame.Enabled());
  frame.Close();
  frame.WaitUntilGone();
}

// As the shell's print and print-to commands start the client: it prints the document, named after
// its file, and ends. A document saved by an earlier version prints as well.
TEST(DocumentServerTest, TheCommandLinePrintsADocumentAndEnds) {
  testing::EnsurePdfQueue();
  const com::Apartment apartment;
  const testing::Desktop desktop;
  desktop.Folder().Write("marker", "");
  {
    com::Ptr<IStorage> storage;
    ASSERT_EQ(StgCreateDocfile(win::ToWide(desktop.Folder().WindowsPath("printed.vfc")).c_str(),
                               STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, storage.Put()),
              S_OK);
    ASSERT_EQ(WriteClassStg(storage.Get(), kDocumentClassId), S_OK);
    WriteContents(*storage,
                  "\x07"
                  "My Site");
  }
  desktop.Folder().Write("earlier.vfc", std::string{"\x07\0\0\0", 4} + "My Site");
  desktop.Folder().Write("broken.vfc",
                         "\x07"
                         "My Site");

  EXPECT_EQ(desktop.Start("vFtpC.exe", "/p \"" + desktop.Folder().WindowsPath("printed.vfc") + '"').WaitForExit(), 0);
  EXPECT_EQ(testing::WaitForPrintedPdf("*printed*.pdf", desktop.Folder().Path("marker"), "").pages, 1);
  const std::string printTo = " \"" + std::string{testing::kPdfQueue} + "\" winspool \"\"";
  EXPECT_EQ(
      desktop.Start("vFtpC.exe", "/pt \"" + desktop.Folder().WindowsPath("earlier.vfc") + '"' + printTo).WaitForExit(),
      0);
  EXPECT_EQ(testing::WaitForPrintedPdf("*earlier*.pdf", desktop.Folder().Path("marker"), "").pages, 1);

  const auto refused = desktop.Start("vFtpC.exe", "/p \"" + desktop.Folder().WindowsPath("broken.vfc") + '"');
  EXPECT_EQ(testing::Desktop::AnswerMessageBox(), "Failed to open document.");
  EXPECT_EQ(refused.WaitForExit(), 0);
  // Nothing stays behind to serve containers or the shell.
  testing::WaitFor(
      [] { return testing::Desktop::FindAll({.className = "VantorelFtpFrame", .hiddenToo = true}).empty(); },
      "no client left");
}

}  // namespace
}  // namespace ftp
