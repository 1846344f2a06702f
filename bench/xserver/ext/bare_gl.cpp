// bare_gl PORT: the GL calls of a batch of triangles, made directly on a DIB section. Each byte that
// arrives draws one batch, finishes it and is answered with 32 bytes.
#include <GL/gl.h>

#include <cstdlib>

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
  sockaddr_in address{AF_INET, htons(static_cast<u_short>(std::atoi(commandLine)))};
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 1;
  listen(listener.Get(), 1);
  const win::Socket client{accept(listener.Get(), nullptr, nullptr)};
  char buffer[32] = {};
  while (recv(client.Get(), buffer, 1, 0) == 1) {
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
    send(client.Get(), buffer, sizeof buffer, 0);
  }
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(context);
  return 0;
}
