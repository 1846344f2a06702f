/*
 * Drives an AutomationDocument the way an OLE container would and checks the menus, windows,
 * settings and commands that result. Frame and Site play the container: the site hands out the
 * container window and the frame, and the frame records the menu and status text it is given. The
 * fixture supplies a FakeCore, a menu bar and two real windows. Its Activate runs SetClientSite,
 * CreateView and UIActivate in that order, after which a test reads the frame, the core's numbers
 * and its recorded commands. Tests that need no container call the document directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/com/object.h"
#include "hostsession/shell/document/automation_document.h"
#include "hostsession/shell/tests/fake_core.h"

namespace hostsession::document {
namespace {

using shell::testing::FakeCore;

// Reads the top level of a menu only, in position order. A failed count is -1, which ends the loop
// at once and gives an empty list.
std::vector<std::string> MenuTexts(HMENU menu) {
  std::vector<std::string> texts;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[64] = {};
    // The size includes the terminator, so a text longer than 63 characters would be cut.
    GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
    texts.push_back(text);
  }
  return texts;
}

// The caller owns the pop-up until it hangs it into a menu that is later destroyed, because
// DestroyMenu takes attached submenus along.
HMENU Popup(const char* item) {
  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, 1, item);
  return popup;
}

// A container frame with a File menu and, when asked, a Help menu.
class Frame : public com::Object<IOleInPlaceFrame> {
 public:
  explicit Frame(bool withHelp) : help_(withHelp ? Popup("Container &Topics") : nullptr) {}
  ~Frame() override {
    // RemoveMenus only detaches this pop-up from the shared menu, so it still exists here and the
    // frame has to destroy it.
    if (help_) DestroyMenu(help_);
  }

  HMENU help_;
  HMENU shown = nullptr;
  std::wstring status;

  STDMETHODIMP GetWindow(HWND*) override { return E_NOTIMPL; }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP GetBorder(LPRECT) override { return E_NOTIMPL; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  // Fills the container's share of the merged menu. Of the six OLE menu groups, the container owns
  // 0, 2 and 4; group 5, Help, is normally the object's, so a width of 1 there tells the document
  // that a Help menu is already present.
  STDMETHODIMP InsertMenus(HMENU shared, LPOLEMENUGROUPWIDTHS widths) override {
    AppendMenuA(shared, MF_POPUP, reinterpret_cast<UINT_PTR>(file_), "&File");
    widths->width[0] = 1;
    if (help_) {
      AppendMenuA(shared, MF_POPUP, reinterpret_cast<UINT_PTR>(help_), "&Help");
      widths->width[5] = 1;
    }
    return S_OK;
  }
  STDMETHODIMP SetMenu(HMENU shared, HOLEMENU, HWND) override {
    // Keeps just the handle, so tests can read the merged menu while it exists and can tell
    // whether a different one was set later.
    shown = shared;
    return S_OK;
  }
  // Always takes position 0, since the remaining items move up after each removal. RemoveMenu
  // detaches a pop-up without destroying it, which keeps help_ readable after deactivation.
  STDMETHODIMP RemoveMenus(HMENU shared) override {
    while (GetMenuItemCount(shared) > 0) RemoveMenu(shared, 0, MF_BYPOSITION);
    return S_OK;
  }
  STDMETHODIMP SetStatusText(LPCOLESTR text) override {
    // The marker keeps a null text apart from an empty one, so a test that expects an empty status
    // also proves that no null was passed.
    status = text ? text : L"(null)";
    return S_OK;
  }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

 private:
  HMENU file_ = Popup("Container &Open");
};

class Site : public com::Object<IOleClientSite, IOleDocumentSite, IOleInPlaceSite> {
 public:
  Site(HWND window, IOleInPlaceFrame* frame) : window_(window), frame_(frame) {}

  void* FindInterface(REFIID iid) override {
    // IOleWindow is the base of IOleInPlaceSite and not one of the interfaces listed for Object,
    // so it is answered here.
    if (iid == IID_IOleWindow) return static_cast<IOleInPlaceSite*>(this);
    return Object::FindInterface(iid);
  }

  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP GetContainer(IOleContainer**) override { return E_NOINTERFACE; }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
  STDMETHODIMP ActivateMe(IOleDocumentView*) override { return S_OK; }
  STDMETHODIMP GetWindow(HWND* out) override {
    *out = window_;
    return S_OK;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  // Describes the place for the view: the frame, no separate document window, and a 200 by 100
  // rectangle for both position and clip. By COM rules the returned frame carries a reference that
  // the caller releases, hence the Detach.
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position, LPRECT clip,
                                LPOLEINPLACEFRAMEINFO) override {
    *frame = com::Ptr<IOleInPlaceFrame>{frame_}.Detach();
    *document = nullptr;
    *position = *clip = {0, 0, 200, 100};
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return S_OK; }
  STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

 private:
  HWND window_;
  com::Ptr<IOleInPlaceFrame> frame_;
};

class DocumentServer : public ::testing::Test {
 protected:
  DocumentServer() {
    // These texts equal the captions of four pop-ups in the bar built below; "&Session" is the one
    // caption without an entry.
    core_.coreStrings = {{{11, 0}, "&File"}, {{11, 1}, "&Edit"}, {{11, 6}, "&Window"}, {{11, 7}, "&Help"}};
    bar_ = CreateMenu();
    for (const char* name : {"&File", "&Edit", "&Session", "&Window", "&Help"}) {
      AppendMenuA(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(Popup(name)), name);
    }
    core_.menuBar = bar_;
    container_ =
        CreateWindowA("STATIC", "container", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    main_ = CreateWindowA("STATIC", "session", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    document_ = new AutomationDocument(core_, {GetCurrentProcessId(), main_, false}, nullptr, nullptr);
    // The fixture holds its own reference, which the destructor gives back.
    document_->AddRef();
  }
  ~DocumentServer() override {
    // The document goes first, while the windows, the menu bar and the core it was given still
    // exist. The session window goes before the container, because destroying a parent would
    // destroy a child window with it.
    document_->Release();
    DestroyWindow(main_);
    DestroyWindow(container_);
    DestroyMenu(bar_);
  }

  // Makes the view active in a container; returns the container's frame.
  com::Ptr<Frame> Activate(bool withHelp, bool showFirst = false) {
    auto frame = com::Make<Frame>(withHelp);
    auto site = com::Make<Site>(container_, frame.Get());
    EXPECT_EQ(document_->SetClientSite(static_cast<IOleClientSite*>(site.Get())), S_OK);
    IOleDocumentView* view = nullptr;
    EXPECT_EQ(document_->CreateView(static_cast<IOleInPlaceSite*>(site.Get()), nullptr, 0, &view), S_OK);
    // Show is optional so that tests can cover both orders in which a container may bring up the
    // view.
    if (showFirst) {
      EXPECT_EQ(view->Show(TRUE), S_OK);
    }
    EXPECT_EQ(view->UIActivate(TRUE), S_OK);
    view->Release();
    return frame;
  }

  FakeCore core_;
  HMENU bar_;
  HWND container_;
  HWND main_;
  AutomationDocument* document_;
};

TEST_F(DocumentServer, AContainerHelpMenuGetsTheShellsHelpNestedAndLosesItAgain) {
  auto frame = Activate(true);
  ASSERT_NE(frame->shown, nullptr);
  // The container supplies File and Help, the shell Edit and Session. The shell's own File and
  // Window pop-ups are left out, so "&File" appears once.
  EXPECT_EQ(MenuTexts(frame->shown), (std::vector<std::string>{"&File", "&Edit", "&Session", "&Help"}));
  EXPECT_EQ(MenuTexts(frame->help_), (std::vector<std::string>{"Container &Topics", "&Vantorel Help"}));
  // The pop-ups have to be detached on the way out: one still attached when the shared menu is
  // destroyed would be destroyed with it.
  EXPECT_EQ(document_->UIDeactivate(), S_OK);
  EXPECT_EQ(MenuTexts(frame->help_), (std::vector<std::string>{"Container &Topics"}));
  // The shell's own pop-ups survive the shared menu.
  EXPECT_EQ(MenuTexts(GetSubMenu(bar_, 4)), (std::vector<std::string>{"&Help"}));
}

TEST_F(DocumentServer, TheSessionWindowLivesInTheContainerWhileActiveAndLeavesItOnClose) {
  auto frame = Activate(true);
  EXPECT_EQ(GetParent(main_), container_);
  EXPECT_TRUE(GetWindowLongPtrA(main_, GWL_STYLE) & WS_CHILD);
  // Settings 456, 253 and 458 change with activation; after the close below, 456 is back at 1 and
  // 458 at 0.
  EXPECT_EQ(core_.numbers[456], 4);
  EXPECT_EQ(core_.numbers[253], 1);
  // Window handles have 32 significant bits, so the cut to int keeps the handle's identity.
  EXPECT_EQ(core_.numbers[458], int(reinterpret_cast<INT_PTR>(container_)));
  EXPECT_TRUE(IsZoomed(main_));

  EXPECT_EQ(document_->Close(OLECLOSE_NOSAVE), S_OK);
  // For a top-level window GA_PARENT gives the desktop, while GetParent would give null or an
  // owner.
  EXPECT_EQ(GetAncestor(main_, GA_PARENT), GetDesktopWindow());
  EXPECT_EQ(core_.numbers[456], 1);
  EXPECT_EQ(core_.numbers[458], 0);
  // The close reaches the session as a close request.
  MSG close{};
  // PeekMessage returns posted messages only, so this holds when WM_CLOSE was posted to the
  // session window, not sent to it.
  EXPECT_TRUE(PeekMessageA(&close, main_, WM_CLOSE, WM_CLOSE, PM_REMOVE));
}

// Show already makes the view active; the menus come with UIActivate all the same.
TEST_F(DocumentServer, AViewShownBeforeItIsActivatedGetsTheShellsMenus) {
  auto frame = Activate(true, true);
  ASSERT_NE(frame->shown, nullptr);
  EXPECT_EQ(MenuTexts(frame->shown), (std::vector<std::string>{"&File", "&Edit", "&Session", "&Help"}));
}

TEST_F(DocumentServer, WithoutAContainerHelpMenuTheShellsHelpIsTheHelpGroup) {
  auto frame = Activate(false);
  ASSERT_NE(frame->shown, nullptr);
  EXPECT_EQ(MenuTexts(frame->shown), (std::vector<std::string>{"&File", "&Edit", "&Session", "&Help"}));
  // Position 3 is the shell's own Help pop-up, now at the top level instead of nested in a
  // container menu.
  EXPECT_EQ(MenuTexts(GetSubMenu(frame->shown, 3)), (std::vector<std::string>{"&Help"}));
  // A second activation merges nothing again.
  IEnumOleDocumentViews* views = nullptr;
  IOleDocumentView* view = nullptr;
  // With a single view, EnumViews leaves the enumerator null and returns the view itself, with a
  // reference that the test releases.
  ASSERT_EQ(document_->EnumViews(&views, &view), S_OK);
  EXPECT_EQ(views, nullptr);
  HMENU merged = frame->shown;
  EXPECT_EQ(view->UIActivate(TRUE), S_OK);
  // The same handle shows that the second UIActivate gave the frame no new menu.
  EXPECT_EQ(frame->shown, merged);
  view->Release();
}

TEST_F(DocumentServer, TheObjectAnswersByTheStandard) {
  EXPECT_EQ(document_->DoVerb(OLEIVERB_HIDE, nullptr, nullptr, 0, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(document_->DoVerb(1, nullptr, nullptr, 0, nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(document_->DoVerb(0, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
  IOleDocumentView* view = nullptr;
  // No client site was set and none is passed, so the view has nothing to live in.
  EXPECT_EQ(document_->CreateView(nullptr, nullptr, 0, &view), E_UNEXPECTED);

  EXPECT_EQ(document_->Unadvise(5), OLE_E_NOCONNECTION);
  // There is one connection, numbered 0. Unadvise(0) fails while it is free and succeeds once
  // Advise has taken it; a second Advise meanwhile is refused.
  EXPECT_EQ(document_->Unadvise(0), OLE_E_NOCONNECTION);
  DWORD connection = 1;
  EXPECT_EQ(document_->Advise(nullptr, &connection), S_OK);
  EXPECT_EQ(document_->Advise(nullptr, &connection), E_OUTOFMEMORY);
  EXPECT_EQ(document_->Unadvise(0), S_OK);

  RECT rectangle{10, 20, 110, 220};
  document_->SetRect(&rectangle);
  RECT out{};
  EXPECT_EQ(document_->GetRect(&out), S_OK);
  // The rectangle comes back by its size: 110 - 10 = 100 wide and 220 - 20 = 200 high.
  EXPECT_EQ(out.right, 100);
  EXPECT_EQ(out.bottom, 200);

  // The 9 is a leftover value that QueryStatus must overwrite, here with 0 for a command it does
  // not offer.
  OLECMD commands[] = {{OLECMDID_CUT, 9}, {OLECMDID_SAVE, 0}};
  struct {
    OLECMDTEXT text;
    // OLECMDTEXT ends in an array of one character; these 11 provide the room for the 12 that
    // cwBuf announces.
    WCHAR more[11];
  } name{};
  name.text.cmdtextf = OLECMDTEXTF_NAME;
  name.text.cwBuf = 12;
  EXPECT_EQ(document_->QueryStatus(nullptr, 2, commands, &name.text), S_OK);
  EXPECT_EQ(commands[0].cmdf, 0u);
  EXPECT_EQ(commands[1].cmdf, DWORD(OLECMDF_ENABLED));
  EXPECT_EQ(name.text.cwActual, 12u);
  EXPECT_EQ(name.text.rgwz[0], L'\0');

  GUID group{};
  EXPECT_EQ(document_->Exec(&group, 999, 0, nullptr, nullptr), OLECMDERR_E_UNKNOWNGROUP);
  // Setting 43 holds no text in this test. The same call returns S_OK in the test that gives it
  // one.
  EXPECT_EQ(document_->Exec(nullptr, OLECMDID_SAVE, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr),
            OLECMDERR_E_DISABLED);
  EXPECT_EQ(document_->Save(L"anything", TRUE), OLECMDERR_E_DISABLED);
}

TEST_F(DocumentServer, TheClosePolicyDecidesWhetherTheUserIsAsked) {
  struct Case {
    int policy;
    bool inUse;
    bool keep;
    int prompts;
    bool ends;
  };
  // Policy 3 ends and policy 2 stays, both without asking, whatever the other two flags say.
  // Policy 0 asks only when setting 36 says in use, and policy 1 asks even when it does not. Once
  // asked, keepSession decides: true means that document mode does not end.
  const Case cases[] = {
      {3, true, true, 0, true},  {2, false, false, 0, false}, {0, false, true, 0, true},
      {0, true, true, 1, false}, {0, true, false, 1, true},   {1, false, false, 1, true},
  };
  for (const Case& c : cases) {
    core_.closePrompts = 0;
    core_.numbers[475] = c.policy;
    core_.numbers[36] = c.inUse;
    core_.keepSession = c.keep;
    // A case that ends leaves setting 253 at 0, yet the next may expect 1, so each round has to
    // enter document mode again, even with a null site.
    ASSERT_EQ(document_->SetClientSite(nullptr), S_OK);
    EXPECT_EQ(document_->EndDocumentMode(), c.ends) << c.policy << c.inUse;
    EXPECT_EQ(core_.closePrompts, c.prompts) << c.policy << c.inUse;
    EXPECT_EQ(core_.numbers[253], c.ends ? 0 : 1);
  }
}

TEST_F(DocumentServer, ADownloadedFileOpensByThePolicyOfItsFolder) {
  core_.downloads = "C:\\users\\me\\Downloads";
  struct Case {
    int policy;
    const wchar_t* file;
    bool opened;
    int prompts;
  };
  // Policy 1 blocks silently, 0 opens, and 2 asks once, with the file staying closed as no answer
  // is set here. The paths show that case is ignored and ".." resolved before comparing, and that
  // "DownloadsOld" is not inside "Downloads" although it begins with the same letters.
  const Case cases[] = {
      {1, L"C:\\users\\me\\Downloads\\a.q7p", false, 0},   {1, L"C:\\users\\me\\downloads\\sub\\..\\a.q7p", false, 0},
      {1, L"C:\\users\\me\\DownloadsOld\\a.q7p", true, 0}, {0, L"C:\\users\\me\\Downloads\\a.q7p", true, 0},
      {2, L"C:\\users\\me\\Downloads\\a.q7p", false, 1},
  };
  for (const Case& c : cases) {
    core_.commands.clear();
    core_.downloadPrompts = 0;
    core_.numbers[476] = c.policy;
    // Load reports S_OK even for a blocked file, so the recorded command is what tells whether it
    // was opened.
    EXPECT_EQ(document_->Load(c.file, 0), S_OK);
    const bool opened = !core_.commands.empty() && core_.commands[0].command == FakeCore::kOpenFile;
    EXPECT_EQ(opened, c.opened) << c.policy;
    EXPECT_EQ(core_.downloadPrompts, c.prompts) << c.policy;
  }
}

// The core queues a command that arrives while another one runs, with its words as they are; the texts that those
// words point to must still be there when it runs.
TEST_F(DocumentServer, TheTextsOfOpenAndSaveOutliveTheCall) {
  // Follows the recorded pointer only when called, after the document's calls have returned; at()
  // throws if the command or word is absent.
  auto word = [&](size_t command, size_t index) {
    return std::string{reinterpret_cast<const char*>(core_.commands.at(command).words.at(index))};
  };
  EXPECT_EQ(document_->Load(L"C:\\sessions\\first.q7p", 0), S_OK);
  EXPECT_EQ(document_->Load(L"C:\\sessions\\second.q7p", 0), S_OK);
  ASSERT_EQ(core_.commands.size(), 2u);
  // Checked after the second Load, so a single buffer reused by both calls would fail here.
  EXPECT_EQ(word(0, 1), "C:\\sessions\\first.q7p");
  EXPECT_EQ(word(1, 1), "C:\\sessions\\second.q7p");

  core_.commands.clear();
  core_.strings[43] = "C:\\sessions\\one.q7p";
  EXPECT_EQ(document_->Exec(nullptr, OLECMDID_SAVE, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr), S_OK);
  // Changing the setting between the two saves shows that each command keeps its own copy of the
  // name. Save carries it in word 2, open in word 1.
  core_.strings[43] = "C:\\sessions\\two.q7p";
  EXPECT_EQ(document_->Save(nullptr, TRUE), S_OK);
  ASSERT_EQ(core_.commands.size(), 2u);
  EXPECT_EQ(word(0, 2), "C:\\sessions\\one.q7p");
  EXPECT_EQ(word(1, 2), "C:\\sessions\\two.q7p");
}

// A name longer than the old path limit reaches the core whole, never cut to another name.
TEST_F(DocumentServer, ALoadedNameReachesTheCoreWhole) {
  // The folder has 12 + 300 = 312 characters and the full name 318, well beyond MAX_PATH, which is
  // 260.
  const std::string folder = "C:\\sessions\\" + std::string(300, 'd');
  const std::string name = folder + "\\a.q7p";
  const std::wstring wide(name.begin(), name.end());
  EXPECT_EQ(document_->Load(wide.c_str(), 0), S_OK);
  ASSERT_EQ(core_.commands.size(), 1u);
  EXPECT_EQ(std::string{reinterpret_cast<const char*>(core_.commands[0].words.at(1))}, name);

  // Inside the download folder, a long name meets the policy as a short one does.
  core_.commands.clear();
  core_.downloads = folder;
  core_.numbers[476] = 1;
  EXPECT_EQ(document_->Load(wide.c_str(), 0), S_OK);
  // If either path were cut before the comparison, the file could miss the folder match and be
  // opened.
  EXPECT_TRUE(core_.commands.empty());
}

TEST_F(DocumentServer, TheCoresStatusTextReachesTheContainerCutToItsLimit) {
  auto frame = Activate(true);
  ASSERT_NE(core_.hooks.statusText, nullptr);
  core_.hooks.statusText(core_.hooks.context, 0, "Connected");
  EXPECT_EQ(frame->status, L"Connected");
  core_.hooks.statusText(core_.hooks.context, 0, nullptr);
  EXPECT_EQ(frame->status, L"");
  const std::string longText(600, 'x');
  core_.hooks.statusText(core_.hooks.context, 0, longText.c_str());
  // Of 600 characters 511 arrive, as many as fit a buffer of 512 with its terminator.
  EXPECT_EQ(frame->status, std::wstring(511, L'x'));
  // Set by hand, so that any status call made for kind 1 would overwrite it and show.
  frame->status = L"kept";
  core_.hooks.statusText(core_.hooks.context, 1, "other kind");
  EXPECT_EQ(frame->status, L"kept");
}

}  // namespace
}  // namespace hostsession::document
