// term.hotspots: the running terminal with hotspots like the default ones enabled and shown, against the same terminal
// with them off, receiving the same text. Each answers a status request, by which the host knows how far it has come.
#include <stdexcept>
#include <string>

#include "bench/ratio.h"
#include "bench/terminal/engine/sample_text.h"
#include "terminal/common/settings/settings.h"
#include "terminal/input/hotspots/model/stored_hotspots.h"
#include "terminal/settings/format/section_contents.h"
#include "testing/desktop.h"
#include "testing/tcp.h"

namespace {

constexpr std::string_view kRequest = "\033[5n";
constexpr std::string_view kAnswer = "\033[0n";
constexpr size_t kTextSize = 5'000'000;

void AwaitStatus(testing::TcpConnection& line, const std::string& before) {
  line.Send(before + std::string{kRequest});
  if (!line.ReceiveUntil(kAnswer, 10 * testing::kPatience).ends_with(kAnswer)) throw std::runtime_error("no answer");
}

// Words that the default hotspots find, among the ordinary ones.
std::string TextWithHotspots() {
  std::string text = bench::SampleText(kTextSize);
  constexpr std::string_view kWords[] = {"F1", "http://a.b/c", "ftp://d.e", "F12"};
  for (size_t at = 0, word = 0; (at = text.find(' ', at + 97)) != std::string::npos; ++word) {
    text.replace(at + 1, 0, std::string{kWords[word % std::size(kWords)]} + " ");
  }
  return text;
}

// As many records as the defaults have, with their texts and rules; the document carries the activation settings.
terminal::HotspotContents DefaultLikeHotspots(bool enabled) {
  std::vector<terminal::Hotspot> records;
  for (const char* scheme : {"telnet://", "http://", "ftp://"}) {
    records.push_back({.matchCase = false, .extend = true, .text = scheme});
  }
  for (int i = 1; i <= 12; ++i)
    records.push_back({.matchCase = false, .wholeWord = true, .text = "F" + std::to_string(i)});
  terminal::HotspotContents contents{
      {terminal::MakeHotspotHeader({.enabled = enabled, .visible = true}, records.size())}};
  for (terminal::Hotspot& hotspot : records) {
    hotspot.action = *terminal::MakeAction({terminal::ActionItem::Of(terminal::ActionItem::Kind::Text, "x")});
    contents.items.push_back(terminal::MakeHotspotItem(hotspot));
  }
  return contents;
}

double BytesPerSecond(bool hotspots, const std::string& text) {
  using terminal::SettingId;
  const testing::Desktop desktop;
  terminal::LoadSettingTable();
  terminal::SettingsRecord record = terminal::GetDefaultRecord(terminal::DefaultSet::BuiltIn);
  terminal::DocumentWriter out(terminal::DocumentType::Session);
  terminal::WriteContents(out, record);
  terminal::WriteContents(out, DefaultLikeHotspots(hotspots));
  desktop.Folder().Write("bench.ksw", base::AsText(out.Finish().value()));

  const testing::TcpListener host;
  const std::string arguments =
      '"' + desktop.Folder().WindowsPath("bench.ksw") + "\" telnet://127.0.0.1:" + std::to_string(host.Port());
  const testing::Program program = desktop.Start("KESTA.exe", arguments);  // ends with the scope
  static_cast<void>(program);
  testing::TcpConnection line = host.Accept();
  desktop.WaitForWindow({.className = "ksWindow"});
  AwaitStatus(line, "");
  return static_cast<double>(text.size()) / bench::Seconds([&] { AwaitStatus(line, text); });
}

}  // namespace

int main() {
  const std::string text = TextWithHotspots();
  const double plain = BytesPerSecond(false, text);
  const double marked = BytesPerSecond(true, text);
  bench::PrintRatio("term.hotspots", marked, plain);
}
