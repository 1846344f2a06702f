// The facts that the About box reports about the network and the system, read as a user sees them.
#include <gtest/gtest.h>

#include <regex>

#include "base/text.h"
#include "xserver/testing/x_server.h"

namespace testing {
namespace {

constexpr int kAboutList = 11011;
constexpr int kAboutPages = 11010;

// The label before the tab of each line, and the lines by their labels.
struct Report {
  std::vector<std::string> labels;
  std::map<std::string, std::string> values;
};

Report ReadReport(const std::vector<std::string>& lines) {
  Report report;
  for (const std::string& line : lines) {
    const size_t tab = line.find('\t');
    const std::string label = line.substr(0, tab);
    report.labels.push_back(label);
    report.values[label] = tab == std::string::npos ? "" : line.substr(tab + 1);
  }
  return report;
}

Window OpenAboutBox(const XServer& server) {
  EXPECT_EQ(server.TheDesktop().Start("ZT.exe", "-fa").WaitForExit(), 1);
  return Desktop::WaitForDialog("About Vantorel X");
}

Report ShowPage(const Window& about, const std::string& page, const std::string& firstLabel) {
  about.Item(kAboutPages).Select(page);
  WaitFor([&] {
    const auto lines = about.Item(kAboutList).Items();
    return !lines.empty() && lines[0].starts_with(firstLabel + "\t");
  });
  return ReadReport(about.Item(kAboutList).Items());
}

// A server on TCP/IP and the loopback transport, without DECnet: one line for each transport's sockets, and the
// description and the limit of Windows Sockets.
TEST(AboutBox, TheNetworkPageNamesTheSocketsOfEachTransport) {
  const XServer server;
  const Window about = OpenAboutBox(server);
  const Report network = ShowPage(about, "Network", "Internet address");
  EXPECT_EQ(network.labels, (std::vector<std::string>{"Internet address", "Transports", "TCP/IP sockets",
                                                      "Loopback sockets", "Windows Sockets", "Sockets at most"}));
  // Each transport's name is followed by four blanks, the last one's too.
  EXPECT_EQ(network.values.at("Transports"), "TCP/IP    Loopback    ");
  EXPECT_EQ(network.values.at("TCP/IP sockets"), "Windows Sockets");
  EXPECT_EQ(network.values.at("Loopback sockets"), "Windows Sockets");
  EXPECT_TRUE(network.values.at("Windows Sockets").starts_with("WinSock")) << network.values.at("Windows Sockets");
  // At most 64 can be waited on at once, whatever more Windows Sockets allows.
  const int most = base::ParseNumber(network.values.at("Sockets at most")).value_or(-1);
  EXPECT_GE(most, 0);
  EXPECT_LE(most, 64);
}

// On this 32-bit display the depth shown is the X screen's, as clients see it; the window mode and the window manager
// are those of the desktop.
TEST(AboutBox, TheSystemPageShowsTheSettingsTheDisplayAndTheWindowManager) {
  const XServer server;
  const Window about = OpenAboutBox(server);
  const Report system = ShowPage(about, "System", "User directory");
  EXPECT_EQ(system.labels, (std::vector<std::string>{"User directory", "Settings", "Display driver", "Default visual",
                                                     "Colour depth", "Window mode", "Window manager", "Processor",
                                                     "Physical memory", "Available memory", "Operating system"}));
  EXPECT_EQ(system.values.at("Settings"), "Default");
  std::smatch depth;
  const std::string info = server.Run("xdpyinfo").output;
  ASSERT_TRUE(std::regex_search(info, depth, std::regex("depth of root window:\\s+([0-9]+) planes")));
  EXPECT_EQ(system.values.at("Colour depth"), depth[1].str());
  // The default visual's class by its X name.
  std::smatch visual;
  ASSERT_TRUE(std::regex_search(info, visual, std::regex("default visual id:\\s+(0x[0-9a-f]+)")));
  std::smatch visualClass;
  ASSERT_TRUE(std::regex_search(info, visualClass,
                                std::regex("visual id:\\s+" + visual[1].str() + "\\s+class:\\s+([A-Za-z]+)")));
  EXPECT_EQ(system.values.at("Default visual"), visualClass[1].str());
  EXPECT_EQ(system.values.at("Window mode"), "Desktop");
  EXPECT_EQ(system.values.at("Window manager"), "Windows desktop");
  EXPECT_FALSE(system.values.at("Display driver").empty());
  EXPECT_TRUE(system.values.at("Processor").starts_with("x86 compatible")) << system.values.at("Processor");
}

// The settings area given with -csa goes before the configuration's name.
TEST(AboutBox, TheSettingsAreNamedWithinTheirArea) {
  const XServer server{{.arguments = R"(-csa "\\hub\x settings")"}};
  const Window about = OpenAboutBox(server);
  EXPECT_EQ(ShowPage(about, "System", "User directory").values.at("Settings"), R"(\\hub\x settings\Default)");
}

// Every page finds all the texts it shows, so that showing them leaves no note of a missing text in the log.
TEST(AboutBox, EveryPageHasItsTexts) {
  const XServer server;
  const Window about = OpenAboutBox(server);
  const std::vector<std::string> pages = about.Item(kAboutPages).Items();
  ASSERT_EQ(pages.size(), 8u);
  for (const std::string& page : pages) {
    about.Item(kAboutPages).Select(page);
    WaitFor([&] { return !about.Item(kAboutList).Items().empty(); }, page);
  }
  about.Close();
  about.WaitUntilGone();
  EXPECT_EQ(server.Log().find("(ZT351)"), std::string::npos) << server.Log();
}

}  // namespace
}  // namespace testing
