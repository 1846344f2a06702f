// The DDE service, asked by a Windows program as any other would.
#include <gtest/gtest.h>

#include "xserver/testing/x_server.h"

namespace testing {
namespace {

struct DdeAnswer {
  int status;
  std::string text;
};

DdeAnswer Ask(const XServer& server, const std::string& topic, const std::string& item) {
  const std::string output = server.UserDirectory().Path("answer.txt");
  const std::string arguments = "\"Vantorel X\" \"" + topic + "\" \"" + item + "\" \"" + ToWindowsPath(output) + "\"";
  const int status = server.TheDesktop().Start("dde_query.exe", arguments).WaitForExit();
  DdeAnswer answer{status, ReadFileText(output).value_or("")};
  std::remove(output.c_str());
  return answer;
}

TEST(Dde, AnswersTheColormapVisualAndPlaneMaskOfResources) {
  const XServer server;
  const XClient client = server.Connect();
  const xcb_screen_t& screen = client.Screen();
  const std::string root = std::to_string(screen.root);
  EXPECT_EQ(Ask(server, "Query Colormap", root).text, std::to_string(screen.default_colormap) + '\0');
  EXPECT_EQ(Ask(server, "Query Visual Id", " " + root + "xyz").text, std::to_string(screen.root_visual) + '\0');

  const xcb_gcontext_t gc = client.NewId();
  const uint32_t planeMask = 0x00FF00;
  client.Check(xcb_create_gc_checked(client, gc, screen.root, XCB_GC_PLANE_MASK, &planeMask));
  EXPECT_EQ(Ask(server, "Query PlaneMask", std::to_string(gc)).text, std::to_string(planeMask) + '\0');
}

// A window without a colormap of its own answers that of its nearest ancestor with one; an InputOnly window has none.
TEST(Dde, AClientWindowAnswersTheColormapItUses) {
  const XServer server;
  const XClient client = server.Connect();
  const xcb_screen_t& screen = client.Screen();
  const xcb_colormap_t colormap = client.NewId();
  client.Check(xcb_create_colormap_checked(client, XCB_COLORMAP_ALLOC_NONE, colormap, screen.root, screen.root_visual));
  const xcb_window_t plain = client.CreateWindow(screen.root, {0, 0, 20, 20});
  const xcb_window_t own = client.CreateWindow(screen.root, {0, 0, 20, 20}, {{XCB_CW_COLORMAP, colormap}});
  const xcb_window_t inside = client.CreateWindow(own, {0, 0, 10, 10});
  const xcb_window_t inputOnly = client.NewId();
  client.Check(xcb_create_window_checked(client, 0, inputOnly, own, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                                         XCB_COPY_FROM_PARENT, 0, nullptr));
  EXPECT_EQ(Ask(server, "Query Colormap", std::to_string(plain)).text, std::to_string(screen.default_colormap) + '\0');
  EXPECT_EQ(Ask(server, "Query Colormap", std::to_string(own)).text, std::to_string(colormap) + '\0');
  EXPECT_EQ(Ask(server, "Query Colormap", std::to_string(inside)).text, std::to_string(colormap) + '\0');
  EXPECT_EQ(Ask(server, "Query Colormap", std::to_string(inputOnly)).text, std::string("0") + '\0');
}

// Names are atoms, which keep the spelling that came first: a topic compared with its case would be refused for good
// once another program had spelled it otherwise.
TEST(Dde, ATopicSpelledOtherwiseFirstStillAnswers) {
  const XServer server;
  const XClient client = server.Connect();
  const std::string root = std::to_string(client.Root());
  const std::string colormap = std::to_string(client.Screen().default_colormap) + '\0';
  EXPECT_EQ(Ask(server, "QUERY COLORMAP", root).text, colormap);
  EXPECT_EQ(Ask(server, "Query Colormap", root).text, colormap);
}

TEST(Dde, RefusesWhatItDoesNotKnow) {
  const XServer server;
  const XClient client = server.Connect();
  const std::string root = std::to_string(client.Root());
  EXPECT_EQ(Ask(server, "Query PlaneMask", root).status, 2);  // a window is no graphics context
  EXPECT_EQ(Ask(server, "Test Topic 3", root).status, 2);
  EXPECT_EQ(Ask(server, "Query Colours", root).status, 1);
  EXPECT_EQ(Ask(server, "Query Colormap", "12345").status, 2);
}

}  // namespace
}  // namespace testing
