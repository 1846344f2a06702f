// The resource database that the server loads at each reset into the root window's RESOURCE_MANAGER.
#include <gtest/gtest.h>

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

// A backslash at the end of a line joins the next one to it, in the property as in the file.
TEST(ResourceDatabase, AContinuedValueIsOneLine) {
  XServer server{WithDatabase("*title: one \\\n   two\n*b: 3\n")};
  StartWithDatabase(server);
  server.WaitUntilReady();
  EXPECT_EQ(ResourceManager(server), "*title:\tone    two\n*b:\t3\n");
}

TEST(ResourceDatabase, ThirtyThreeOpenConditionsLoadNothing) {
  std::string deep;
  for (int depth = 0; depth < 33; ++depth) deep += "#if WIDTH\n";
  XServer server{WithDatabase(deep + "a: 1\n")};
  StartWithDatabase(server);
  EXPECT_NE(Desktop::AnswerMessageBox(kXOk).find("(ZT5217)"), std::string::npos);
  server.WaitUntilReady();
  EXPECT_EQ(ResourceManager(server), std::nullopt);
}

}  // namespace
}  // namespace testing
