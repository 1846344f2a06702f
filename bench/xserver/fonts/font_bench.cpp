// Opening fonts against a bare server that reads a font file for each round trip, opening a font again against the
// server's own round trips, and listing many fonts against listing few.
#include "base/text.h"
#include "bench/ratio.h"
#include "xserver/testing/fonts/font_client.h"

namespace {

using xserver::samples::FontClient;

// The font is closed again, so that each open reads its file unless someone else holds it.
void OpenAndQuery(const FontClient& client, const std::string& name) {
  const xcb_font_t font = client.NewId();
  xcb_open_font(client, font, name.size(), name.data());
  client.Query(font);
  xcb_close_font(client, font);
}

// Names a second, with a font path of that many.
double ListingRate(const FontClient& client, int fontCount) {
  const testing::TempFolder folder;
  std::string index = std::to_string(fontCount) + '\n';
  for (int i = 0; i < fontCount; ++i) {
    index +=
        base::Format("f%d.pcf -bench-family%d-medium-r-normal--%d-0-75-75-c-60-iso8859-1\n", i, i / 10, i % 10 + 8);
  }
  folder.Write("fonts.dir", index);
  client.SetFontPath({folder.WindowsPath()});
  return bench::Rate(fontCount, [&] { client.List("*"); });
}

// Round trips a second of a bare server that reads the next file of the font path for each.
double FileReadingRoundTrips(const testing::XServer& server, const FontClient& client) {
  const int port = testing::FreePort();
  server.TheDesktop().Start("bare_echo.exe", std::to_string(port) + " " + base::Join(client.FontPath(), "|"));
  testing::TcpConnection bare = testing::TcpConnection::Connect(port);
  return bench::Rate(1, [&] {
    bare.Send("font");
    bare.Receive(32);
  });
}

}  // namespace

int main() {
  const testing::XServer server;
  const FontClient client(server);
  const double roundTrips = bench::Rate(1, [&] { client.Sync(); });

  const std::vector<std::string> names = client.List("-*-iso8859-1");
  const auto openAll = [&] {
    for (const std::string& name : names) OpenAndQuery(client, name);
  };
  bench::PrintRatio("x.fontopen", bench::Rate(names.size(), openAll), FileReadingRoundTrips(server, client));
  bench::PrintRatio("x.fontopen.cached", bench::Rate(1, [&] { OpenAndQuery(client, "fixed"); }), roundTrips);
  bench::PrintRatio("x.fontlist", ListingRate(client, 16000), ListingRate(client, 2000));
}
