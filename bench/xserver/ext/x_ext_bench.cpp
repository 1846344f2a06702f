// GLX: a batch of immediate-mode triangles through the server, against the same GL calls made directly.
#include "bench/ratio.h"
#include "bench/xserver/ext/triangles.h"
#include "xserver/testing/x_server.h"

namespace {

using namespace testing;

constexpr int kTurns = 10;
constexpr int kTrianglesPerRequest = 2'000;  // a request of about 200 KB
enum : uint16_t { kBegin = 4, kColor3fv = 8, kEnd = 23, kVertex3fv = 70 };
enum : uint8_t { kRender = 1, kCreateContext = 3, kMakeCurrent = 5, kFinish = 108 };
constexpr uint32_t kTrianglesMode = 4;

// The Render requests of one batch, each with its context tag.
std::vector<std::string> BatchRequests(uint8_t major, uint32_t tag) {
  std::vector<std::string> requests;
  for (int first = 0; first < bench::kTriangles; first += kTrianglesPerRequest) {
    base::ByteWriter body;
    body.U8(major).U8(kRender).U16(0).U32(tag);
    for (int n = first; n < first + kTrianglesPerRequest; ++n) {
      body.U16(8).U16(kBegin).U32(kTrianglesMode);
      for (const auto& corner : bench::TriangleNumber(n).corners) {
        body.U16(16).U16(kColor3fv).F32(corner.colour[0]).F32(corner.colour[1]).F32(corner.colour[2]);
        body.U16(16).U16(kVertex3fv).F32(corner.position[0]).F32(corner.position[1]).F32(corner.position[2]);
      }
      body.U16(4).U16(kEnd);
    }
    body.PatchU16(2, static_cast<uint16_t>(body.Size() / 4));
    requests.emplace_back(base::AsText(body.View()));
  }
  return requests;
}

void Triangles(const XServer& server) {
  RawClient client = server.ConnectRaw();
  const XPacket glx = client.QueryExtension("GLX");
  const uint8_t major = glx.U8(9);
  const uint32_t window = client.NewId();
  client.Send(XCB_CREATE_WINDOW, 0,
              client.Body()
                  .U32(window)
                  .U32(client.Root())
                  .U32(0)
                  .U16(bench::kSurfaceSize)
                  .U16(bench::kSurfaceSize)
                  .U16(0)
                  .U16(1)
                  .U32(0)
                  .U32(0));
  client.Send(XCB_MAP_WINDOW, 0, client.Body().U32(window));
  const uint32_t visual = client.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, client.Body().U32(window)).U32(8);
  const uint32_t context = client.NewId();
  client.Send(major, kCreateContext, client.Body().U32(context).U32(visual).U32(0).U32(0).U32(0));
  const uint32_t tag = client.Ask(major, kMakeCurrent, client.Body().U32(window).U32(context).U32(0)).U32(8);
  const std::vector<std::string> requests = BatchRequests(major, tag);
  // The baseline reads as many bytes as the server before it draws: the batch and its Finish.
  std::string batch;
  for (const std::string& request : requests) batch += request;
  constexpr uint16_t kFinishUnits = 2;
  batch += base::AsText(client.Body().U8(major).U8(kFinish).U16(kFinishUnits).U32(tag).View());

  const int port = FreePort();
  server.TheDesktop().Start("bare_gl.exe", std::to_string(port) + " " + std::to_string(batch.size()));
  TcpConnection bare = TcpConnection::Connect(port);

  double ours = 0;
  double baseline = 0;
  for (int turn = 0; turn < kTurns; ++turn) {
    ours += bench::Seconds([&] {
      for (const std::string& request : requests) client.SendBytes(base::AsBytes(request));
      // The requests went by themselves, so only the reply tells that they ran.
      client.Send(major, kFinish, client.Body().U32(tag));
      while (!client.Read().IsReply()) {
      }
    });
    baseline += bench::Seconds([&] {
      bare.Send(batch);
      bare.Receive(32);
    });
  }
  bench::PrintRatio("x.glx", kTurns * bench::kTriangles / ours, kTurns * bench::kTriangles / baseline);
}

}  // namespace

int main() {
  const XServer server{{.numbers = {{Setting::ScreenWindowMode, 1}}}};
  Triangles(server);
}
