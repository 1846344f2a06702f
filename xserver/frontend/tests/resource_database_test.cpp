// The resource database that the server loads at each reset into the root window's RESOURCE_MANAGER.
#include <gtest/gtest.h>

#include "xserver/desktop/tests/on_the_desktop.h"
#include "xserver/testing/x_server.h"

namespace testing {
namespace {

std::optional<std::string> ResourceManager(const XServer& server) {
  const XClient client = server.Connect();
  const auto reply =
      client.Reply(xcb_get_property_reply,
                   xcb_get_property(client, 0, client.Root(), XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 16));
  if (reply->type == XCB_NONE) return std::nullopt;
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     xcb_get_property_value_length(reply.get()));
}

XServerOptions WithDatabase(const std::string& contents) {
  return {.numbers = {{Setting::LoadResourceDatabase, 1}}, .files = {{"xrdb.txt", contents}}, .start = false};
}

void StartWithDatabase(XServer& server) {
  XServer::Set(StringSetting::ResourceDatabaseFile, server.UserDirectory().WindowsPath("xrdb.txt"));
  server.Start();
}

TEST(ResourceDatabase, TheFileIsPreprocessedForTheDisplay) {
  XServer server{WithDatabase("#if WIDTH >= 1\na: 1\n#else\na: 2\n#endif\n")};
  StartWithDatabase(server);
  server.WaitUntilReady();
  EXPECT_EQ(ResourceManager(server), "a:\t1\n");
  EXPECT_EQ(server.UserDirectory().Read("tmpxrdb.xxx"), "a: 1\n");
}

TEST(ResourceDatabase, ErrorsAreWarningsWithTheirLine) {
  XServer server{WithDatabase("*b: 1\n*c: 2\n*b: 3\nnot a resource\n*d: 4\n")};
  StartWithDatabase(server);
  EXPECT_EQ(Desktop::AnswerMessageBox(kXOk),
            "The resource database file has an error in line 4; the lines before it have been loaded. (ZT5206)");
  EXPECT_EQ(Desktop::AnswerMessageBox(kXOk),
            "Line 1 of the resource database defines *b already; the later definition is used. (ZT5207)");
  server.WaitUntilReady();
  EXPECT_EQ(ResourceManager(server), "*b:\t3\n*c:\t2\n");
}

// A backslash at the end of a line joins the next one to it, in the property as in the file. A file written with CR LF
// line ends gives the same values, with no CR left in them.
TEST(ResourceDatabase, AContinuedValueIsOneLine) {
  for (const std::string end : {"\n", "\r\n"}) {
    SCOPED_TRACE(end.size());
    XServer server{WithDatabase("*title: one \\" + end + "   two" + end + "*b: 3" + end)};
    StartWithDatabase(server);
    server.WaitUntilReady();
    EXPECT_EQ(ResourceManager(server), "*title:\tone    two\n*b:\t3\n");
  }
}

// As after any other error of the preprocessor, the lines before it are loaded.
TEST(ResourceDatabase, AThirtyThirdOpenConditionEndsTheFile) {
  std::string deep;
  for (int depth = 0; depth < 33; ++depth) deep += "#if WIDTH\nz" + std::to_string(depth) + ": 1\n";
  XServer server{WithDatabase("a: 0\n" + deep)};
  StartWithDatabase(server);
  EXPECT_EQ(Desktop::AnswerMessageBox(kXOk),
            "The resource database file has an error in line 66; the lines before it have been loaded. (ZT5206)");
  server.WaitUntilReady();
  const std::optional<std::string> loaded = ResourceManager(server);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->starts_with("a:\t0\nz0:\t1\n"));
  EXPECT_NE(loaded->find("z31:\t1\n"), std::string::npos);
  EXPECT_EQ(loaded->find("z32:"), std::string::npos);
}

// Text that comes from the Windows clipboard while a window of the client class named in the database has the focus
// is converted to that client's code set; a window of another class gets it in the server's own.
TEST(ResourceDatabase, AClientClassGetsItsOwnClipboardCodeSet) {
  const TempFolder site;
  site.Write("site.xrdb", "ZTServer.*.Pastes.clipboardtextformat: EUC-JP\n");
  XServerOptions options{.numbers = {{Setting::LoadResourceDatabase, 1}}};
  options.strings[StringSetting::ResourceDatabaseFile] = site.WindowsPath("site.xrdb");
  const OnTheDesktop x{options};
  const auto pasteInto = [&](const std::string& title, const std::string& instanceAndClass) {
    const xcb_window_t id = x.Prepare(title);
    x.client.Check(xcb_change_property_checked(x.client, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                                               8, instanceAndClass.size(), instanceAndClass.data()));
    const TopLevel window = x.Show(id);
    window.native.Activate();
    WaitFor([&] { return x.Focus() == window.id; }, "the focus in the window");
    const Window other = x.ShowOtherProgram();
    Desktop::SetClipboard("\x82\xA0");  // the hiragana "a" in Shift-JIS
    window.native.Activate();
    WaitFor([&] {
      return x.client.Reply(xcb_get_selection_owner_reply, xcb_get_selection_owner(x.client, XCB_ATOM_PRIMARY))
                 ->owner == x.client.Root();
    });
    xcb_convert_selection(x.client, window.id, XCB_ATOM_PRIMARY, x.client.Atom("TEXT"), XCB_ATOM_CUT_BUFFER1,
                          XCB_CURRENT_TIME);
    x.client.WaitForEvent<xcb_selection_notify_event_t>(XCB_SELECTION_NOTIFY);
    other.Close();
    other.WaitUntilGone();
    return x.client.Property(window.id, XCB_ATOM_CUT_BUFFER1);
  };
  EXPECT_EQ(pasteInto("named", std::string("pastes\0Pastes", 14)), "\xA4\xA2");
  // Without a code set the text is Latin-1, and the default translation has no place for 0x82.
  EXPECT_EQ(pasteInto("unnamed", std::string("other\0Other", 12)), ".\xA0");
  EXPECT_NE(x.server.Log().find("(ZT1476)"), std::string::npos) << x.server.Log();
}

}  // namespace
}  // namespace testing
