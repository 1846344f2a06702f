// bare_gl PORT BYTES: the GL calls of a batch of triangles, made directly on a DIB section. Each BYTES that
// arrive, as many as the server reads for the batch, draw one batch, finish it and are answered with 32 bytes.
#include <GL/gl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/win/socket.h"
#include "bench/xserver/ext/triangles.h"
#include "xserver/ext/glx/gl_surface.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  const win::Winsock winsock;
  const auto surface = xserver::glx::CreateDibSurface(bench::kSurfaceSize, bench::kSurfaceSize);
  if (!surface) return 2;
  const HGLRC context = wglCreateContext(surface->Dc());
  if (!context || !wglMakeCurrent(surface->Dc(), context)) return 3;
  const win::Socket listener{socket(AF_INET, SOCK_STREAM, 0)};
  char* rest = nullptr;
  sockaddr_in address{AF_INET, htons(static_cast<u_short>(std::strtol(commandLine, &rest, 10)))};
  const long batchBytes = std::strtol(rest, nullptr, 10);
  if (batchBytes <= 0) return 4;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 1;
  listen(listener.Get(), 1);
  const win::Socket client{accept(listener.Get(), nullptr, nullptr)};
  std::vector<char> buffer(static_cast<size_t>(batchBytes));
  // The batch is read whole, in as large pieces as the socket gives, before it is drawn.
  const auto receiveBatch = [&] {
    for (long held = 0; held < batchBytes;) {
      const int got = recv(client.Get(), &buffer[static_cast<size_t>(held)], static_cast<int>(batchBytes - held), 0);
      if (got <= 0) return false;
      held += got;
    }
    return true;
  };
  while (receiveBatch()) {
    for (int n = 0; n < bench::kTriangles; ++n) {
      const bench::Triangle triangle = bench::TriangleNumber(n);
      glBegin(GL_TRIANGLES);
      for (const auto& corner : triangle.corners) {
        glColor3f(corner.colour[0], corner.colour[1], corner.colour[2]);
        glVertex3f(corner.position[0], corner.position[1], corner.position[2]);
      }
      glEnd();
    }
    glFinish();
    constexpr int kReplyBytes = 32;
    send(client.Get(), buffer.data(), kReplyBytes, 0);
  }
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(context);
  return 0;
}
