// Items drawn a second by the X server, against a bare program that reads the same bytes and makes one GDI call each.
#include <stdexcept>

#include "bench/ratio.h"
#include "bench/xserver/drawing/workloads.h"
#include "xserver/testing/x_server.h"

namespace {

using namespace bench;
using namespace testing;

class RequestStream {
 public:
  RequestStream(const Workload& workload, uint32_t window, uint32_t gc) : window_(window), gc_(gc) {
    for (int request = 0; request < workload.requestsInRound; ++request) {
      const size_t end = bytes_.size() + workload.requestBytes;
      Add(workload, request * workload.itemsInRequest);
      bytes_.resize(end);
    }
  }

  const std::string& Bytes() const { return bytes_; }

 private:
  void Words(std::initializer_list<uint32_t> words) {
    for (const uint32_t word : words) bytes_.append(reinterpret_cast<const char*>(&word), sizeof word);
  }
  static uint32_t Pair(int low, int high) { return static_cast<uint32_t>(low | high << 16); }
  static uint32_t Corner(int number) { return Pair(PlaceOf(number), PlaceOf(number * 3)); }

  void Add(const Workload& workload, int first) {
    const auto header = [&](int opcode, int data = 0) { return Pair(opcode | data << 8, workload.requestBytes / 4); };
    const uint32_t size = Pair(kItemSide, kItemSide);
    switch (workload.item) {
      case Item::Rectangle:
        Words({header(XCB_POLY_FILL_RECTANGLE), window_, gc_});
        for (int i = first; i < first + workload.itemsInRequest; ++i) Words({Corner(i), size});
        break;
      case Item::Segment:
        Words({header(XCB_POLY_SEGMENT), window_, gc_});
        for (int i = first; i < first + workload.itemsInRequest; ++i)
          Words({Corner(i), Corner(i) + Pair(kItemSide, i % kItemSide)});
        break;
      case Item::Copy:
        Words({header(XCB_COPY_AREA), window_, window_, gc_, Pair(PlaceOf(first * 3), PlaceOf(first) + 1),
               Corner(first), size});
        break;
      case Item::Image:
        Words({header(XCB_PUT_IMAGE, XCB_IMAGE_FORMAT_Z_PIXMAP), window_, gc_, size, Corner(first), 24 << 8});
        break;
      case Item::Text:
        Words({header(XCB_POLY_TEXT_8), window_, gc_, Pair(5, PlaceOf(first * 3) + 11)});
        bytes_ += {kTextLength, 0};
        for (int i = 0; i < kTextLength; ++i) bytes_ += static_cast<char>('!' + i);
        break;
    }
  }

  uint32_t window_;
  uint32_t gc_;
  std::string bytes_;
};

int CountGdiObjects(const XServer& server) {
  return server.TheDesktop().Start("bare_drawing.exe", "count " + std::to_string(server.Process().Id())).WaitForExit();
}

void Measure(const XServer& server, const XClient& owner, int index) {
  const Workload& workload = kWorkloads[index];
  const double items = workload.requestsInRound * workload.itemsInRequest;
  const xcb_window_t window =
      owner.CreateWindow(owner.Root(), {0, 0, kWindowSide, kWindowSide}, {{XCB_CW_OVERRIDE_REDIRECT, 1}});
  owner.MapAndWait(window);
  const xcb_gcontext_t gc = owner.CreateGC(
      window, {{XCB_GC_FOREGROUND, 0x1E140A}, {XCB_GC_GRAPHICS_EXPOSURES, 0}, {XCB_GC_FONT, owner.OpenFont("fixed")}});
  const RequestStream stream{workload, window, gc};

  RawClient client = server.ConnectRaw();
  const std::string getInputFocus{XCB_GET_INPUT_FOCUS, 0, 1, 0};
  const std::string round = stream.Bytes() + getInputFocus;
  const auto drawWithServer = [&] {
    client.Connection().Send(round);
    if (client.Connection().Receive(32).at(0) != 1) throw std::runtime_error{"the X server reported an error"};
  };

  const TcpListener listener;
  server.TheDesktop().Start("bare_drawing.exe",
                            "draw " + std::to_string(listener.Port()) + " " + std::to_string(index));
  TcpConnection bare = listener.Accept();
  const auto drawBarely = [&] {
    bare.Send(stream.Bytes());
    bare.Receive(1);
  };

  // The best of several turns each, so that other work on the machine matters less.
  double ours = 0;
  double baseline = 0;
  for (int turn = 0; turn < 5; ++turn) {
    ours = std::max(ours, Rate(items, drawWithServer, 0.3));
    baseline = std::max(baseline, Rate(items, drawBarely, 0.3));
  }
  PrintRatio(workload.name, ours, baseline);
  xcb_free_gc(owner, gc);
  xcb_destroy_window(owner, window);
  owner.Sync();
}

}  // namespace

int main() {
  const XServer server{{.numbers = {{Setting::GdiLines, 1}}}};
  const XClient owner = server.Connect();
  // Windows keeps a few objects of its own once a window has been shown.
  const xcb_window_t first =
      owner.CreateWindow(owner.Root(), {0, 0, 10, 10}, {{XCB_CW_OVERRIDE_REDIRECT, 1}, {XCB_CW_BACK_PIXEL, 1}});
  owner.MapAndWait(first);
  owner.Check(xcb_destroy_window_checked(owner, first));

  const int objects = CountGdiObjects(server);
  for (int index = 0; index < std::ssize(kWorkloads); ++index) {
    Measure(server, owner, index);
    const int now = CountGdiObjects(server);
    if (now > objects)
      throw std::runtime_error{"GDI objects went from " + std::to_string(objects) + " to " + std::to_string(now)};
  }
}
