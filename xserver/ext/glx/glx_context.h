// What GLX keeps for each context and each client, shared by the requests of the X thread, the
// render commands and the single operations on the GL thread.
#pragma once

#include <windows.h>

#include <GL/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "xserver/core/dispatch/client.h"
#include "xserver/core/records/pixmap.h"
#include "xserver/ext/glx/gl_surface.h"
#include "xserver/ext/glx/gl_thread.h"
#include "xserver/ext/glx/glx_protocol.h"

namespace xserver::glx {

struct ClientGl;

struct Context {
  XID id = kNone;
  ClientRec* owner = nullptr;
  VisualID visual = kNone;
  XID shareList = kNone;  // looked up again when it is wanted, since it may go first
  uint32_t tag = 0;
  bool current = false;
  bool resourceExists = true;
  bool finished = false;
  GLenum renderMode = GL_RENDER;
  HGLRC wgl = nullptr;
  ClientGl* boundBy = nullptr;         // the client whose GL thread made the wgl context; any client may bind it
  XID drawable = kNone;                // a window, looked up again when it is drawn to
  PixmapRef pixmap;                    // or the X pixmap of a GLX pixmap
  std::shared_ptr<GlSurface> surface;  // a window's child window or a GLX pixmap's DIB, shared, or a DIB of its own
  bool pixmapSurface = false;          // the surface is a GLX pixmap's
  HGDIOBJ savedFont = nullptr;         // what UseXFont replaced in the surface's DC
  // A large command being put together: its announced length, and the pieces so far.
  std::vector<uint8_t> large;
  uint32_t largeLength = 0;
  uint16_t lastPiece = 0;
  uint16_t pieces = 0;
  // The buffers that GL fills in feedback and selection mode; they stay where they are while GL
  // may write to them, and grow only.
  std::vector<GLfloat> feedback;
  GLsizei feedbackSize = 0;
  std::vector<GLuint> selection;
  GLsizei selectionSize = 0;
};

// What one client has of GLX.
struct ClientGl {
  std::unique_ptr<GlThread> thread;
  HGLRC currentWgl = nullptr;  // on its GL thread
  HDC currentDc = nullptr;
  std::vector<Context*> tags;     // a tag is an index plus 1
  std::vector<Context*> withWgl;  // whose wgl contexts the GL thread deletes when it ends
  std::string clientInfo;         // the GL extensions that the client's library knows
  bool hasClientInfo = false;
};

// The contexts of the window's creator are made current anew at their next request.
void ForceRebind(XID window);
// The window of this surface is going: no context draws there any more.
void ForgetSurface(const GlSurface& surface);

// The GL's texture stack depth, 10 until the GL is probed, bounds the levels that texture commands reach.
inline constexpr int32_t kDefaultTextureStackDepth = 10;
bool TextureLevelInRange(int32_t level);

// A GLX error with its value.
Status GlxError(ClientRec& client, ErrorNumber number, XID value);

// Runs a single operation (opcode 101-146) on the GL thread, with the context current; `body` is
// what follows the context tag, in the server's byte order.
Status SingleOperation(ClientRec& client, ClientGl& gl, Context& context, uint8_t op, std::span<const uint8_t> body);

}  // namespace xserver::glx
