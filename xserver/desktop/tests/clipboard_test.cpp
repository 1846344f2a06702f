// The bridge between the Windows clipboard and X selections.
#include "xserver/desktop/tests/on_the_desktop.h"

namespace testing {
namespace {

struct Bridge : OnTheDesktop {
  using OnTheDesktop::OnTheDesktop;

  xcb_window_t Owner() const {
    return client.Reply(xcb_get_selection_owner_reply, xcb_get_selection_owner(client, XCB_ATOM_PRIMARY))->owner;
  }

  // The user copies in another program and comes back.
  void CopyInWindows(const std::string& text) const {
    other.Activate();
    Desktop::SetClipboard(text);
    window.native.Activate();
    WaitFor([&] { return Owner() == client.Root(); }, "the server to own the selection");
  }

  // None when the owner refuses.
  std::optional<std::string> Convert(xcb_atom_t target) const {
    xcb_convert_selection(client, window.id, XCB_ATOM_PRIMARY, target, XCB_ATOM_CUT_BUFFER1, XCB_CURRENT_TIME);
    const xcb_atom_t property = client.WaitForEvent<xcb_selection_notify_event_t>(XCB_SELECTION_NOTIFY).property;
    return property == XCB_NONE ? std::nullopt : std::optional{client.Property(window.id, property)};
  }

  xcb_atom_t TypeOf(xcb_atom_t property) const {
    return client
        .Reply(xcb_get_property_reply, xcb_get_property(client, false, window.id, property, XCB_ATOM_ANY, 0, 0))
        ->type;
  }

  void Answer(const xcb_selection_request_event_t& request, xcb_atom_t type, std::optional<uint32_t> word) const {
    if (word) SetWords(request.requestor, request.property, type, {*word});
    const xcb_selection_notify_event_t fields{XCB_SELECTION_NOTIFY,
                                              0,
                                              0,
                                              request.time,
                                              request.requestor,
                                              request.selection,
                                              request.target,
                                              word ? request.property : xcb_atom_t{XCB_NONE}};
    char event[32] = {};
    std::memcpy(event, &fields, sizeof fields);
    client.Check(xcb_send_event_checked(client, false, request.requestor, 0, event));
  }

  xcb_selection_request_event_t NextRequest() const {
    return client.WaitForEvent<xcb_selection_request_event_t>(XCB_SELECTION_REQUEST);
  }

  Window other = ShowOtherProgram();
  TopLevel window = ShowForInput();
};

TEST(Clipboard, TextGoesBothWaysWithItsLineEndsChanged) {
  const Bridge x;
  x.CopyInWindows("a\r\nb");
  EXPECT_EQ(x.server.Run("xclip -o").output, "a\nb");
  EXPECT_EQ(x.server.Run("xclip -o -selection clipboard").output, "a\nb");
  EXPECT_EQ(x.Convert(x.client.Atom("LENGTH")), std::string("\3\0\0\0", 4));
  EXPECT_EQ(x.Convert(XCB_ATOM_PIXMAP), std::nullopt);

  const auto owner = x.server.StartClient("printf 'c\\nd' | xclip -i -quiet -noutf8");
  WaitFor([&] { return x.Owner() != x.client.Root(); }, "xclip to own the selection");
  x.other.Activate();
  WaitFor([&] { return Desktop::Clipboard() == "c\r\nd"; }, "the selection on the clipboard");
}

TEST(Clipboard, TheTranslationFileChangesPastedText) {
  const Bridge x{{.files = {{"clipx.txt", "change 97 to 122\nchange 999 to 1\n"}}}};
  x.CopyInWindows("banana");
  EXPECT_EQ(x.Convert(XCB_ATOM_STRING), "bznznz");
}

// An answer written into a property named by the main selection is the clipboard's own text, translated; it does not
// go back to the clipboard.
TEST(Clipboard, AnAnswerIntoTheMainSelectionsPropertyStaysOffTheClipboard) {
  const Bridge x{{.files = {{"clipx.txt", "change 97 to 122\n"}}}};
  x.CopyInWindows("banana");
  xcb_convert_selection(x.client, x.window.id, XCB_ATOM_PRIMARY, XCB_ATOM_STRING, XCB_ATOM_PRIMARY, XCB_CURRENT_TIME);
  EXPECT_EQ(x.client.WaitForEvent<xcb_selection_notify_event_t>(XCB_SELECTION_NOTIFY).property, XCB_ATOM_PRIMARY);
  EXPECT_EQ(x.client.Property(x.window.id, XCB_ATOM_PRIMARY), "bznznz");
  EXPECT_EQ(Desktop::Clipboard(), "banana");
}

// The server owns the main selection with the clipboard's data also when the bridged list leaves it out, and answers
// for it.
TEST(Clipboard, TheMainSelectionIsAnsweredOutsideTheBridgedList) {
  const Bridge x{{.strings = {{StringSetting::BridgedSelections, "CLIPBOARD"}}}};
  x.CopyInWindows("plain");
  EXPECT_EQ(x.Convert(XCB_ATOM_STRING), "plain");
}

TEST(Clipboard, APictureGoesToWindowsAndBackAndOutlivesItsPixmap) {
  const Bridge x;
  const xcb_pixmap_t pixmap = x.client.CreatePixmap(5, 3);
  const xcb_rectangle_t areas[] = {{0, 0, 5, 3}, {0, 0, 2, 1}};
  xcb_poly_fill_rectangle(x.client, pixmap, x.client.CreateGC(pixmap, {{XCB_GC_FOREGROUND, 0x102030}}), 1, &areas[0]);
  xcb_poly_fill_rectangle(x.client, pixmap, x.client.CreateGC(pixmap, {{XCB_GC_FOREGROUND, kGreen}}), 1, &areas[1]);
  const Image picture = x.client.Pixels(pixmap, areas[0]);
  x.client.Check(xcb_set_selection_owner_checked(x.client, x.window.id, XCB_ATOM_PRIMARY, XCB_CURRENT_TIME));

  // An owner that does not list its targets is asked for a pixmap first.
  x.other.Activate();
  x.Answer(x.NextRequest(), XCB_NONE, std::nullopt);
  const auto request = x.NextRequest();
  ASSERT_EQ(request.target, XCB_ATOM_PIXMAP);
  x.Answer(request, XCB_ATOM_PIXMAP, pixmap);
  x.client.Check(xcb_free_pixmap_checked(x.client, pixmap));

  // A new generation starts with what is on the clipboard.
  x.server.Reset();
  const XClient later = x.server.Connect();
  const std::string id = later.Property(later.Root(), XCB_ATOM_PRIMARY);
  ASSERT_EQ(id.size(), 4);
  EXPECT_EQ(later.Pixels(*reinterpret_cast<const xcb_pixmap_t*>(id.data()), areas[0]), picture);
}

TEST(Clipboard, APropertyThatNamesNoPixmapLeavesItAlone) {
  const Bridge x;
  Desktop::SetClipboard("kept");
  x.SetWords(x.window.id, XCB_ATOM_PRIMARY, XCB_ATOM_PIXMAP, {});
  x.SetWords(x.window.id, XCB_ATOM_PRIMARY, XCB_ATOM_PIXMAP, {x.window.id});
  EXPECT_EQ(Desktop::Clipboard(), "kept");
}

// Text with bytes above 0x7F is TEXT, whose encoding the client chooses; a client known to take only STRING gets that.
TEST(Clipboard, HighBytesMakeTextAndSomeClientsGetString) {
  const Bridge x;
  x.CopyInWindows("caf\xE9\x85");
  const std::optional<std::string> targets = x.Convert(x.client.Atom("TARGETS"));
  ASSERT_TRUE(targets && targets->size() >= 4);
  EXPECT_EQ(*reinterpret_cast<const uint32_t*>(targets->data()), x.client.Atom("TEXT"));
  EXPECT_EQ(x.Convert(XCB_ATOM_STRING), "caf\xE9.");  // the default table has no place for 0x85
  EXPECT_EQ(x.TypeOf(XCB_ATOM_CUT_BUFFER1), x.client.Atom("TEXT"));

  x.client.Check(xcb_change_property_checked(x.client, XCB_PROP_MODE_REPLACE, x.window.id, XCB_ATOM_WM_CLASS,
                                             XCB_ATOM_STRING, 8, 14, "aixterm\0XTerm"));
  EXPECT_EQ(x.Convert(x.client.Atom("TEXT")), "caf\xE9.");
  EXPECT_EQ(x.TypeOf(XCB_ATOM_CUT_BUFFER1), XCB_ATOM_STRING);

  x.CopyInWindows("plain");
  EXPECT_EQ(x.Convert(x.client.Atom("TARGETS")), std::string("\x1F\0\0\0", 4));  // STRING alone
}

// It would take the escape sequences of compound text for characters.
TEST(Clipboard, AnAixtermIsRefusedCompoundText) {
  const Bridge x{{.numbers = {{Setting::ClipboardCodeSet, 0x2022}}}};
  x.CopyInWindows("\x82\xA0");
  EXPECT_EQ(x.Convert(x.client.Atom("TEXT")), "\x1B$)B\xA4\xA2");
  EXPECT_EQ(x.TypeOf(XCB_ATOM_CUT_BUFFER1), x.client.Atom("COMPOUND_TEXT"));
  x.client.Check(xcb_change_property_checked(x.client, XCB_PROP_MODE_REPLACE, x.window.id, XCB_ATOM_WM_CLASS,
                                             XCB_ATOM_STRING, 8, 14, "aixterm\0XTerm"));
  EXPECT_EQ(x.Convert(x.client.Atom("TEXT")), std::nullopt);
}

// The built-in translation table is for Windows text; converted text keeps its single shifts.
TEST(Clipboard, ConvertedTextKeepsItsSingleShifts) {
  const Bridge x{{.numbers = {{Setting::ClipboardCodeSet, 0x8E80}}}};
  x.CopyInWindows("\xB1");
  const std::optional<std::string> text = x.Convert(x.client.Atom("TEXT"));
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\x8E\xB1"), std::string::npos);
}

// The own format is stored under its own type, and a client asks for it by that type.
TEST(Clipboard, TheOwnFormatIsGivenUnderItsTypeAndTargetNoneIsRefused) {
  const Bridge x{
      {.strings = {{StringSetting::OwnClipboardFormat, "TEXT"}, {StringSetting::OwnClipboardType, "ZT_OWN"}}}};
  x.CopyInWindows("own");
  const std::optional<std::string> data = x.Convert(x.client.Atom("ZT_OWN"));
  ASSERT_TRUE(data);
  EXPECT_TRUE(data->starts_with("own")) << *data;
  EXPECT_EQ(x.TypeOf(XCB_ATOM_CUT_BUFFER1), x.client.Atom("ZT_OWN"));
  EXPECT_EQ(x.client.ErrorOf(xcb_convert_selection_checked(x.client, x.window.id, XCB_ATOM_PRIMARY, XCB_NONE,
                                                           XCB_ATOM_CUT_BUFFER1, XCB_CURRENT_TIME)),
            XCB_ATOM);
}

TEST(Clipboard, AnOwnerThatRefusesEverythingIsAskedInTheOrderOfTheChain) {
  const Bridge x;
  x.client.Check(xcb_set_selection_owner_checked(x.client, x.window.id, XCB_ATOM_PRIMARY, XCB_CURRENT_TIME));
  x.other.Activate();
  std::vector<std::string> asked;
  for (int request = 0; request < 13; ++request) {
    const auto next = x.NextRequest();
    const auto name = x.client.Reply(xcb_get_atom_name_reply, xcb_get_atom_name(x.client, next.target));
    asked.emplace_back(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
    x.Answer(next, XCB_NONE, std::nullopt);
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"TARGETS", "PIXMAP", "BITMAP", "TEXT", "_IBM_932", "_IBM_850", "ISO8859-1",
                                             "eucJP", "EUC", "_IBM_eucJP", "SJIS", "roman8", "STRING"}));
  x.client.Sync();
  EXPECT_TRUE(x.client.TakeEvents().empty());
}
}  // namespace
}  // namespace testing
