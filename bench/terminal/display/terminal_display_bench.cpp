// term.cat and term.echo: the running terminal against a bare program that receives the same bytes,
// scrolls and draws each line, and sends each key. Both answer a status request, by which the host
// knows how far they have come.
#include <winsock2.h>
#include <windows.h>

#include <future>
#include <thread>

#include "base/text.h"
#include "base/win/guards.h"
#include "base/win/handles.h"
#include "base/win/window.h"
#include "bench/ratio.h"
#include "bench/terminal/engine/sample_text.h"
#include "testing/desktop.h"
#include "testing/tcp.h"

namespace {

constexpr std::string_view kRequest = "\033[5n";
constexpr std::string_view kAnswer = "\033[0n";

class BareTerminal : public win::Window {
 public:
  explicit BareTerminal(int port) : line_{testing::TcpConnection::Connect(port)} {
    Create({.className = "BareTerminal",
            .style = WS_POPUP | WS_VISIBLE,
            .x = 0,
            .y = 0,
            .width = kArea.right,
            .height = kArea.bottom});
  }

  void Run() {
    const win::WindowDc dc{Hwnd()};
    const win::Font font{
        CreateFontA(kCell.cy, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, FIXED_PITCH | FF_MODERN, "DejaVu Sans Mono")};
    const win::Selected inUse{dc, font};
    const win::Handle readable{CreateEventA(nullptr, FALSE, FALSE, nullptr)};
    const HANDLE events[] = {readable};
    WSAEventSelect(line_.Descriptor(), readable, FD_READ | FD_CLOSE);
    for (std::array<char, 16384> buffer;;) {
      if (MsgWaitForMultipleObjects(1, events, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        win::PumpMessages();
        continue;
      }
      const int count = recv(line_.Descriptor(), buffer.data(), buffer.size(), 0);
      if (count == 0) return;
      if (count > 0) Show(dc, {buffer.data(), static_cast<size_t>(count)});
    }
  }

 private:
  static constexpr SIZE kCell{10, 19};
  static constexpr RECT kArea{0, 0, 80 * kCell.cx, 24 * kCell.cy};

  void Show(HDC dc, std::string_view bytes) {
    const RECT row{0, kArea.bottom - kCell.cy, kArea.right, kArea.bottom};
    for (const char c : bytes) {
      text_ += c;
      if (c != '\n' && !text_.ends_with(kRequest)) continue;
      c == '\n' ? ScrollDC(dc, 0, -kCell.cy, &kArea, &kArea, nullptr, nullptr) : line_.Send(kAnswer);
      ExtTextOutA(dc, row.left, row.top, ETO_OPAQUE, &row, text_.data(), text_.find_first_of("\r\033"), nullptr);
      text_.clear();
    }
  }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CHAR) line_.Send(std::string(1, static_cast<char>(wParam)));
    return Window::OnMessage(message, wParam, lParam);
  }

  testing::TcpConnection line_;
  std::string text_;
};

struct Rates {
  double bytes;
  double echoes;
};

void AwaitStatus(testing::TcpConnection& line, const std::string& before) {
  line.Send(before + std::string{kRequest});
  if (!line.ReceiveUntil(kAnswer, 10 * testing::kPatience).ends_with(kAnswer)) throw std::runtime_error("no answer");
}

// A key can only be taken once the echo before it has been painted.
Rates Measure(testing::TcpConnection& line, HWND window, size_t textSize) {
  const std::string text = bench::SampleText(textSize);
  AwaitStatus(line, "");
  const double seconds = bench::Seconds([&] { AwaitStatus(line, text); });
  int typed = 0;
  const double echoes = bench::Rate(
      1,
      [&] {
        PostMessageA(window, WM_CHAR, 'a' + ++typed % 26, 0);
        AwaitStatus(line, line.Receive(1));
      },
      3);
  return {static_cast<double>(text.size()) / seconds, echoes};
}

Rates MeasureBare() {
  constexpr size_t kTextSize = 500'000;  // it would take minutes over the whole text
  const testing::TcpListener host;
  std::promise<HWND> window;
  const std::jthread program{[&] {
    BareTerminal terminal{host.Port()};
    window.set_value(terminal.Hwnd());
    terminal.Run();
  }};
  testing::TcpConnection line = host.Accept();
  return Measure(line, window.get_future().get(), kTextSize);
}

// The memory after one flood over that after another, and the idle share of a core over 99%.
void PrintFootprint(const testing::Program& program, testing::TcpConnection& line, size_t textSize) {
  constexpr std::chrono::seconds kRest{10};
  constexpr double kLeastIdleShare = 0.99;
  const auto before = static_cast<double>(program.CurrentUsage().memoryBytes);
  AwaitStatus(line, bench::SampleText(textSize));
  std::this_thread::sleep_for(std::chrono::seconds{1});
  const testing::Program::Usage flooded = program.CurrentUsage();
  std::this_thread::sleep_for(kRest);
  const std::chrono::duration<double> busy = program.CurrentUsage().processorTime - flooded.processorTime;
  bench::PrintRatio("term.memory", before, static_cast<double>(flooded.memoryBytes));
  bench::PrintRatio("term.idle", 1 - busy / kRest, kLeastIdleShare);
}

Rates MeasureTerminal() {
  constexpr size_t kTextSize = 20'000'000;
  const testing::Desktop desktop;
  const testing::TcpListener host;
  const testing::Program program = desktop.Start("KESTA.exe", base::Format("/N telnet://127.0.0.1:%d", host.Port()));
  testing::TcpConnection line = host.Accept();
  const testing::Window window = desktop.WaitForWindow({.className = "ksWindow"});
  const Rates rates = Measure(line, reinterpret_cast<HWND>(window.Handle()), kTextSize);
  PrintFootprint(program, line, kTextSize);
  return rates;
}

}  // namespace

int main() {
  const Rates ours = MeasureTerminal();
  const Rates bare = MeasureBare();
  bench::PrintRatio("term.cat", ours.bytes, bare.bytes);
  bench::PrintRatio("term.echo", ours.echoes, bare.echoes);
}
