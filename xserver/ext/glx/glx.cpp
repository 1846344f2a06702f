#include "xserver/ext/glx/glx.h"

#include <windows.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "xserver/core/connection/request_reader.h"
#include "xserver/core/dispatch/extensions.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/gc/scratch_gc.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/core/resources/resources.h"
#include "xserver/ext/glx/gl_commands.h"
#include "xserver/ext/glx/gl_surface.h"
#include "xserver/ext/glx/gl_thread.h"
#include "xserver/ext/glx/glx_protocol.h"
#include "xserver/ext/glx/render_commands.h"
#include "xserver/fonts/record/font.h"

namespace xserver {
namespace glx {
namespace {

constexpr size_t kLargeHeaderBytes = 8;
constexpr size_t kLongestCommand = size_t{kMaxBigRequestLength} * kUnitSize;
constexpr uint32_t kVisualClassTrueColor = 4;

struct GlxPixmap {
  PixmapRef pixmap;
  VisualID visual;
};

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
  ClientGl* boundBy = nullptr;  // the client whose GL thread made the wgl context; any client may bind it
  XID drawable = kNone;         // a window, looked up again when it is drawn to
  PixmapRef pixmap;             // or the X pixmap of a GLX pixmap
  std::unique_ptr<GlSurface> surface;
  HGDIOBJ savedFont = nullptr;  // what UseXFont replaced in the surface's DC
  // A large command being put together.
  std::vector<uint8_t> large;
  uint16_t lastPiece = 0;
  uint16_t pieces = 0;
};

// What one client has of GLX.
struct ClientGl {
  std::unique_ptr<GlThread> thread;
  HGLRC currentWgl = nullptr;  // on its GL thread
  HDC currentDc = nullptr;
  std::vector<Context*> tags;     // a tag is an index plus 1
  std::vector<Context*> withWgl;  // whose wgl contexts the GL thread deletes when it ends
  std::string clientInfo;
};

struct State {
  uint8_t majorOpcode = 0;
  uint8_t errorBase = 0;
  ResourceType<Context> contextType;
  ResourceType<GlxPixmap> pixmapType;
  ResourceType<ClientGl> threadType;
  std::vector<std::array<uint32_t, kVisualConfigProperties>> configs;
  uint32_t minorVersion = 0;
  bool redFirst = false;  // the GL writes a DIB's pixels as R, G, B rather than as B, G, R
};

State state;

const PrivateKey<ClientRec, ClientGl> clientGlKey;

Status Error(ClientRec& client, ErrorNumber number, XID value) {
  return client.Fail(Status(state.errorBase + number), value);
}

ClientGl& GlOf(ClientRec& client) { return clientGlKey.GetOrEmplace(client); }

// On the GL thread.
void MakeWglCurrent(ClientGl& gl, Context& context) {
  const HDC dc = context.surface ? context.surface->Dc() : nullptr;
  if (gl.currentWgl == context.wgl && gl.currentDc == dc) return;
  wglMakeCurrent(dc, context.wgl);
  gl.currentWgl = context.wgl;
  gl.currentDc = dc;
}

void DeleteWgl(ClientGl& gl, Context& context) {
  if (!context.wgl) return;
  if (gl.currentWgl == context.wgl) {
    wglMakeCurrent(nullptr, nullptr);
    gl.currentWgl = nullptr;
    gl.currentDc = nullptr;
  }
  wglDeleteContext(std::exchange(context.wgl, nullptr));
}

// A context current on a GL thread can be deleted only there.
void FreeContext(Context& context) {
  if (ClientGl* gl = context.boundBy) {
    if (context.wgl && gl->thread)
      gl->thread->Run([&] {
        DeleteWgl(*gl, context);
        return Success;
      });
    std::erase(gl->withWgl, &context);
    std::ranges::replace(gl->tags, &context, nullptr);
  }
  if (context.wgl) wglDeleteContext(context.wgl);
  if (context.savedFont && context.surface) SelectObject(context.surface->Dc(), context.savedFont);
  delete &context;
}

// A current context of a living client stays until it stops being current.
void ContextResourceGone(Context& context, XID) {
  context.resourceExists = false;
  if (context.current && !context.owner->clientGone) return;
  FreeContext(context);
}

void FreeGlxPixmap(GlxPixmap& pixmap, XID) { delete &pixmap; }

void FreeClientThread(ClientGl& gl, XID) {
  gl.thread.reset();  // which deletes the client's wgl contexts there first
  gl.currentWgl = nullptr;
  gl.currentDc = nullptr;
}

bool StartThread(ClientRec& client, ClientGl& gl) {
  if (gl.thread) return true;
  gl.thread = std::make_unique<GlThread>();
  gl.thread->SetFinalJob([&gl] {
    for (Context* context : gl.withWgl) {
      DeleteWgl(gl, *context);
      context->boundBy = nullptr;
      context->current = false;
    }
  });
  return AddResource(FakeClientID(client.index), state.threadType, &gl);
}

Context* TaggedContext(ClientRec& client, uint32_t tag) {
  ClientGl* gl = clientGlKey.Find(client);
  if (!gl || tag == 0 || tag > gl->tags.size()) return nullptr;
  return gl->tags[tag - 1];
}

// What the context draws shows in its X drawable.
void Present(Context& context) {
  if (!context.surface) return;
  DrawableRec* drawable = context.pixmap ? static_cast<DrawableRec*>(context.pixmap.get())
                                         : LookupIDByType(context.drawable, kWindowResource);
  if (!drawable || drawable->bitsPerPixel != 32) return;
  BorrowedGC gc = GetScratchGC(drawable->depth, *drawable->screen);
  if (!gc) return;
  ValidateGC(*drawable, *gc);
  const GlSurface& surface = *context.surface;
  std::span<const uint8_t> pixels = surface.Pixels();
  std::vector<uint8_t> reordered;
  const VisualRec* visual = drawable->screen->FindVisual(drawable->screen->rootVisual);
  const bool visualRedFirst = visual && visual->redMask == 0xFF;  // the low byte of a pixel comes first
  if (state.redFirst != visualRedFirst) {
    reordered.assign(pixels.begin(), pixels.end());
    for (size_t i = 0; i + 3 < reordered.size(); i += 4) std::swap(reordered[i], reordered[i + 2]);
    pixels = reordered;
  }
  gc->ops->PutImage(*drawable, *gc, 0, 0,
                    {ImageFormat::ZPixmap, drawable->depth, surface.Width(), surface.Height(), 0, pixels});
}

// The X-thread requests.

Status ProcQueryVersion(ClientRec& client, const TwoWordReq<GlxOpcode::QueryVersion>&) {
  return SendReply(client, WordsReply{.first = kMajorVersion, .second = state.minorVersion});
}

Status ProcCreateContext(ClientRec& client, const CreateContextReq& request) {
  if (request.shareList != kNone && !LookupIDByType(request.shareList, state.contextType))
    return Error(client, kBadContext, request.shareList);
  if (request.screen != 0) return client.Fail(BadValue, request.screen);
  if (!LegalNewID(request.context, client)) return Error(client, kBadContext, request.context);
  auto* context =
      new Context{.id = request.context, .owner = &client, .visual = request.visual, .shareList = request.shareList};
  return AddResource(request.context, state.contextType, context) ? Success : BadAlloc;
}

Status ProcIsDirect(ClientRec& client, const WordReq<GlxOpcode::IsDirect>&) { return SendReply(client, WordsReply{}); }

Status ProcWaitX(ClientRec&, const WordReq<GlxOpcode::WaitX>&) {
  GdiFlush();
  return Success;
}

Status ProcCreateGLXPixmap(ClientRec& client, const CreateGLXPixmapReq& request) {
  DrawableRec* drawable = LookupDrawable(request.pixmap, client);
  if (!drawable || !drawable->IsPixmap()) return client.Fail(BadPixmap, request.pixmap);
  if (request.screen != 0) return client.Fail(BadValue, request.screen);
  const VisualRec* visual = drawable->screen->FindVisual(request.visual);
  if (!visual) return client.Fail(BadValue, request.visual);
  if (drawable->depth != visual->planes && drawable->depth != drawable->screen->rootDepth) return BadMatch;
  if (!LegalNewID(request.glxPixmap, client)) return BadIDChoice;
  auto* pixmap = new GlxPixmap{PixmapRef(&AsPixmap(*drawable)), request.visual};
  return AddResource(request.glxPixmap, state.pixmapType, pixmap) ? Success : BadAlloc;
}

Status ProcGetVisualConfigs(ClientRec& client, const WordReq<GlxOpcode::GetVisualConfigs>& request) {
  if (request.word != 0) return client.Fail(BadValue, request.word);
  std::vector<uint32_t> properties;
  for (const auto& config : state.configs) properties.insert(properties.end(), config.begin(), config.end());
  return SendReply(client, VisualConfigsReply{.count = static_cast<uint32_t>(state.configs.size())}, properties);
}

Status ProcDestroyGLXPixmap(ClientRec& client, const WordReq<GlxOpcode::DestroyGLXPixmap>& request) {
  if (!LookupIDByType(request.word, state.pixmapType)) return client.Fail(BadPixmap, request.word);
  FreeResource(request.word);
  return Success;
}

Status ProcVendorPrivate(ClientRec&, const TailReq<GlxOpcode::VendorPrivate>&, std::span<uint8_t>) { return Success; }

// A client waits for the reply, so it is told that there will be none.
Status ProcVendorPrivateWithReply(ClientRec& client, const TailReq<GlxOpcode::VendorPrivateWithReply>&,
                                  std::span<uint8_t>) {
  return Error(client, kUnsupportedPrivateRequest, 0);
}

// The terminating zero counts here, and not in QueryServerString: clients expect both.
Status ProcQueryExtensionsString(ClientRec& client, const WordReq<GlxOpcode::QueryExtensionsString>& request) {
  if (request.word != 0) return client.Fail(BadValue, request.word);
  const std::string text(kExtensionsText, sizeof kExtensionsText);
  return SendReply(client, CountedReply{.count = static_cast<uint32_t>(text.size())}, text);
}

Status ProcQueryServerString(ClientRec& client, const TwoWordReq<GlxOpcode::QueryServerString>& request) {
  if (request.first != 0) return client.Fail(BadValue, request.first);
  std::string_view text;
  switch (static_cast<ServerString>(request.second)) {
    case ServerString::Vendor:
      text = kVendorText;
      break;
    case ServerString::Version:
      text = kVersionText;
      break;
    case ServerString::Extensions:
      text = kExtensionsText;
      break;
    default:
      return client.Fail(BadValue, request.second);
  }
  return SendReply(client, CountedReply{.count = static_cast<uint32_t>(text.size())}, text);
}

Status ProcClientInfo(ClientRec& client, const ClientInfoReq& request, std::span<uint8_t> tail) {
  if (request.length > tail.size()) return BadLength;
  GlOf(client).clientInfo = TextOf(tail.first(request.length));
  return Success;
}

// MakeCurrent runs here, and hands the binding over to the client's GL thread.

struct Target {
  Status status = Success;
  XID window = kNone;
  PixmapRef pixmap;
  int width = 0;
  int height = 0;
};

Target FindTarget(ClientRec& client, XID id, const Context& context) {
  if (DrawableRec* drawable = LookupDrawable(id, client)) {
    if (!drawable->IsWindow()) return {Error(client, kBadDrawable, id)};
    const WindowRec& window = AsWindow(*drawable);
    if (window.Visual() != context.visual) return {client.Fail(BadMatch, id)};
    return {Success, id, {}, window.width, window.height};
  }
  const GlxPixmap* glxPixmap = LookupIDByType(id, state.pixmapType);
  if (!glxPixmap) return {Error(client, kBadDrawable, id)};
  return {Success, kNone, glxPixmap->pixmap, glxPixmap->pixmap->width, glxPixmap->pixmap->height};
}

// Creates the context's wgl context on the first binding; 1 when it cannot be made.
Status Bind(ClientGl& gl, Context& context) {
  return gl.thread->Run([&]() -> Status {
    if (!context.wgl) {
      context.wgl = wglCreateContext(context.surface->Dc());
      if (!context.wgl) return Status(1);
      gl.withWgl.push_back(&context);
      context.boundBy = &gl;
      const Context* share = LookupIDByType(context.shareList, state.contextType);
      if (share && share->wgl) wglShareLists(share->wgl, context.wgl);
    }
    MakeWglCurrent(gl, context);
    return Success;
  });
}

uint32_t AssignTag(ClientGl& gl, Context& context) {
  auto free = std::ranges::find(gl.tags, nullptr);
  if (free == gl.tags.end()) free = gl.tags.insert(gl.tags.end(), nullptr);
  *free = &context;
  return static_cast<uint32_t>(free - gl.tags.begin()) + 1;
}

Status ProcMakeCurrent(ClientRec& client, const MakeCurrentReq& request) {
  if ((request.drawable == kNone) != (request.context == kNone)) return BadMatch;
  ClientGl& gl = GlOf(client);
  Context* old = nullptr;
  if (request.oldContextTag != 0) {
    old = TaggedContext(client, request.oldContextTag);
    if (!old) return Error(client, kBadContextTag, request.oldContextTag);
    if (old->renderMode != GL_RENDER) return Error(client, kBadContextState, request.oldContextTag);
  }
  Context* context = nullptr;
  if (request.context != kNone) {
    context = LookupIDByType(request.context, state.contextType);
    if (!context) return Error(client, kBadContext, request.context);
    if (context != old && context->current) return client.Fail(BadAccess, request.context);
  }
  Target target;
  if (context) {
    target = FindTarget(client, request.drawable, *context);
    if (target.status != Success) return target.status;
  }
  if (old && old->wgl && old != context && !old->finished) {
    gl.thread->Run([&] {
      MakeWglCurrent(gl, *old);
      glFinish();
      return Success;
    });
    old->finished = true;
  }
  if (context) {
    if (!StartThread(client, gl)) return client.Fail(BadAccess, request.context);
    context->drawable = target.window;
    context->pixmap = target.pixmap;
    const GlSurface* surface = context->surface.get();
    if (!surface || surface->Width() != target.width || surface->Height() != target.height)
      context->surface = CreateDibSurface(target.width, target.height);
    if (!context->surface || Bind(gl, *context) != Success) return client.Fail(BadAccess, request.context);
    context->finished = false;
  }
  uint32_t tag = 0;
  if (old && old->wgl) {
    tag = request.oldContextTag;
    gl.tags[tag - 1] = context;
    if (old != context) {
      old->current = false;
      if (!old->resourceExists) FreeContext(*old);
    }
  } else if (context) {
    tag = AssignTag(gl, *context);
  }
  if (context) {
    context->current = true;
    context->tag = tag;
  }
  return SendReply(client, WordsReply{.first = context ? tag : 0});
}

constexpr RequestEntry kXRequests[] = {Handle<ProcCreateContext>(),
                                       Handle<ProcMakeCurrent>(),
                                       Handle<ProcIsDirect>(),
                                       Handle<ProcQueryVersion>(),
                                       Handle<ProcWaitX>(),
                                       Handle<ProcCreateGLXPixmap>(),
                                       Handle<ProcGetVisualConfigs>(),
                                       Handle<ProcDestroyGLXPixmap>(),
                                       Handle<ProcVendorPrivate>(),
                                       Handle<ProcVendorPrivateWithReply>(),
                                       Handle<ProcQueryExtensionsString>(),
                                       Handle<ProcQueryServerString>(),
                                       Handle<ProcClientInfo>()};

// The GL-thread requests.

template <class T>
T Field(std::span<const uint8_t> bytes, size_t offset, bool swapped) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return swapped ? Swapped(value) : value;
}

void Execute(const GlCommandLayout& command, std::span<const uint8_t> fields) {
  ExecuteGlCommand(command.opcode, fields);
}

Status RenderCommands(ClientRec& client, std::span<uint8_t> commands) {
  if (WalkRenderCommands(commands, client.swapped, &Execute) != RenderResult::Done)
    return Error(client, kBadRenderRequest, 0);
  return Success;
}

struct RenderLargeFields {
  uint16_t piece;
  uint16_t pieces;
  uint32_t length;
};

Status RenderLarge(ClientRec& client, Context& context, std::span<uint8_t> body) {
  const auto fail = [&] {
    context.large.clear();
    context.lastPiece = context.pieces = 0;
    return Error(client, kBadLargeRequest, 0);
  };
  if (body.size() < sizeof(RenderLargeFields)) return BadLength;
  const RenderLargeFields fields{Field<uint16_t>(body, 0, client.swapped), Field<uint16_t>(body, 2, client.swapped),
                                 Field<uint32_t>(body, 4, client.swapped)};
  const std::span<uint8_t> data = body.subspan(sizeof fields);
  if (fields.length > data.size()) return BadLength;
  if (fields.piece == 1) {
    context.large.clear();
    context.pieces = fields.pieces;
  } else if (fields.piece != context.lastPiece + 1 || fields.pieces != context.pieces) {
    return fail();
  }
  if (context.pieces == 0 || context.large.size() + fields.length > kLongestCommand) return fail();
  context.large.insert(context.large.end(), data.begin(), data.begin() + fields.length);
  context.lastPiece = fields.piece;
  if (fields.piece < context.pieces) return Success;

  std::vector<uint8_t> whole = std::exchange(context.large, {});
  context.lastPiece = context.pieces = 0;
  if (whole.size() < kLargeHeaderBytes) return Error(client, kBadLargeRequest, 0);
  const auto length = Field<uint32_t>(whole, 0, client.swapped);
  const auto opcode = Field<uint32_t>(whole, 4, client.swapped);
  if (length < kLargeHeaderBytes || length > whole.size()) return Error(client, kBadLargeRequest, 0);
  const GlCommandLayout* command = opcode <= UINT16_MAX ? FindGlCommand(static_cast<uint16_t>(opcode)) : nullptr;
  const std::span<uint8_t> commandFields = std::span(whole).subspan(kLargeHeaderBytes, length - kLargeHeaderBytes);
  if (!command || !PrepareCommand(*command, commandFields, client.swapped)) return Error(client, kBadRenderRequest, 0);
  Execute(*command, commandFields);
  return Success;
}

size_t PixelComponents(GLenum format) {
  switch (format) {
    case GL_RGBA:
      return 4;
    case GL_RGB:
      return 3;
    case GL_LUMINANCE_ALPHA:
      return 2;
    default:
      return 1;
  }
}

// Bytes of one component; 0 for a type whose size the server does not know.
size_t TypeSize(GLenum type) {
  switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE:
      return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT:
      return 2;
    case GL_INT:
    case GL_UNSIGNED_INT:
    case GL_FLOAT:
      return 4;
    default:
      return 0;
  }
}

struct ReadPixelsFields {
  int32_t x, y, width, height;
  GLenum format, type;
  uint8_t swapBytes, lsbFirst;
};

// The image goes into a zeroed heap buffer of the size that GL writes, rows padded to 4 bytes.
Status ReadPixels(ClientRec& client, std::span<const uint8_t> body) {
  if (body.size() < 26) return BadLength;
  const ReadPixelsFields fields{Field<int32_t>(body, 0, false),
                                Field<int32_t>(body, 4, false),
                                Field<int32_t>(body, 8, false),
                                Field<int32_t>(body, 12, false),
                                Field<GLenum>(body, 16, false),
                                Field<GLenum>(body, 20, false),
                                body[24],
                                body[25]};
  const size_t size = TypeSize(fields.type);
  if (fields.width < 0 || fields.height < 0 || size == 0) return client.Fail(BadValue, fields.type);
  const uint64_t row =
      (uint64_t{static_cast<uint32_t>(fields.width)} * PixelComponents(fields.format) * size + 3) & ~3ull;
  const uint64_t bytes = row * static_cast<uint32_t>(fields.height);
  if (bytes > kLongestCommand) return BadAlloc;
  std::vector<uint8_t> image(static_cast<size_t>(bytes));
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  // A client of the other byte order wants its components turned, unless it asked for them as they are.
  glPixelStorei(GL_PACK_SWAP_BYTES, (fields.swapBytes != 0) != client.swapped);
  glPixelStorei(GL_PACK_LSB_FIRST, fields.lsbFirst);
  if (!image.empty())
    glReadPixels(fields.x, fields.y, fields.width, fields.height, fields.format, fields.type, image.data());
  return SendReply(client, WordsReply{}, image);
}

// The values that GL writes for a parameter; a name missing here has one.
uint32_t ParameterCount(GLenum name) {
  switch (name) {
    case GL_MODELVIEW_MATRIX:
    case GL_PROJECTION_MATRIX:
    case GL_TEXTURE_MATRIX:
      return 16;
    case GL_COLOR_CLEAR_VALUE:
    case GL_COLOR_WRITEMASK:
    case GL_CURRENT_COLOR:
    case GL_CURRENT_RASTER_COLOR:
    case GL_CURRENT_RASTER_POSITION:
    case GL_CURRENT_RASTER_TEXTURE_COORDS:
    case GL_CURRENT_TEXTURE_COORDS:
    case GL_FOG_COLOR:
    case GL_LIGHT_MODEL_AMBIENT:
    case GL_MAP2_GRID_DOMAIN:
    case GL_SCISSOR_BOX:
    case GL_VIEWPORT:
    case GL_ACCUM_CLEAR_VALUE:
      return 4;
    case GL_CURRENT_NORMAL:
      return 3;
    case GL_DEPTH_RANGE:
    case GL_LINE_WIDTH_RANGE:
    case GL_MAP1_GRID_DOMAIN:
    case GL_MAP2_GRID_SEGMENTS:
    case GL_MAX_VIEWPORT_DIMS:
    case GL_POINT_SIZE_RANGE:
    case GL_POLYGON_MODE:
      return 2;
    default:
      return 1;
  }
}

// One value travels in the reply itself, more behind it.
// GL writes as many values as it has compressed texture formats for this name.
constexpr GLenum kCompressedTextureFormats = 0x86A3;
constexpr GLenum kNumCompressedTextureFormats = 0x86A2;

template <class T>
Status GetValues(ClientRec& client, std::span<const uint8_t> body, void(APIENTRY* get)(GLenum, T*)) {
  constexpr size_t kRoomForAnyName = 64;  // more than any other name of the GL makes it write
  if (body.size() < 4) return BadLength;
  const auto name = Field<GLenum>(body, 0, false);
  uint32_t count = ParameterCount(name);
  if (name == kCompressedTextureFormats) {
    GLint formats = 0;
    glGetIntegerv(kNumCompressedTextureFormats, &formats);
    count = static_cast<uint32_t>(std::max(formats, 0));
  }
  std::vector<T> values(std::max<size_t>(count, kRoomForAnyName));
  get(name, values.data());
  CountedReply reply{.count = count};
  if (count == 1) {
    std::array<uint8_t, 16> fixed{};
    std::memcpy(fixed.data(), &values[0], sizeof(T));
    if (client.swapped) std::reverse(fixed.begin(), fixed.begin() + sizeof(T));
    std::memcpy(reply.unused2.data(), fixed.data(), fixed.size());
    return SendReply(client, reply);
  }
  std::vector<uint8_t> data(count * sizeof(T));
  std::memcpy(data.data(), values.data(), data.size());
  if (client.swapped) {
    for (size_t i = 0; i < data.size(); i += sizeof(T)) std::reverse(data.begin() + i, data.begin() + i + sizeof(T));
  }
  BeginReply(client, reply, data.size());
  WriteReplyBytes(client, data);
  return Success;
}

Status SingleOperation(ClientRec& client, Context& context, uint8_t op, std::span<const uint8_t> body) {
  switch (static_cast<SingleOp>(op)) {
    case SingleOp::Finish:
      glFinish();
      context.finished = true;
      return SendReply(client, WordsReply{});
    case SingleOp::Flush:
      glFlush();
      glFinish();
      context.finished = true;
      return Success;
    case SingleOp::GetError:
      return SendReply(client, WordsReply{.first = glGetError()});
    case SingleOp::ReadPixels:
      return ReadPixels(client, body);
    case SingleOp::GetBooleanv:
      return GetValues<GLboolean>(client, body, &glGetBooleanv);
    case SingleOp::GetDoublev:
      return GetValues<GLdouble>(client, body, &glGetDoublev);
    case SingleOp::GetFloatv:
      return GetValues<GLfloat>(client, body, &glGetFloatv);
    case SingleOp::GetIntegerv:
      return GetValues<GLint>(client, body, &glGetIntegerv);
    case SingleOp::IsEnabled:
      if (body.size() < 4) return BadLength;
      return SendReply(client, WordsReply{.first = glIsEnabled(Field<GLenum>(body, 0, false))});
    case SingleOp::GetString: {
      if (body.size() < 4) return BadLength;
      const auto* text = reinterpret_cast<const char*>(glGetString(Field<GLenum>(body, 0, false)));
      const std::string answer = text ? std::string(text) + '\0' : std::string();
      return SendReply(client, CountedReply{.count = static_cast<uint32_t>(answer.size())}, answer);
    }
    case SingleOp::NewList:
      if (body.size() < 8) return BadLength;
      glNewList(Field<GLuint>(body, 0, false), Field<GLenum>(body, 4, false));
      context.finished = false;
      return Success;
    case SingleOp::EndList:
      glEndList();
      return Success;
    case SingleOp::DeleteLists:
      if (body.size() < 8) return BadLength;
      glDeleteLists(Field<GLuint>(body, 0, false), Field<GLsizei>(body, 4, false));
      context.finished = false;
      return Success;
    case SingleOp::GenLists:
      if (body.size() < 4) return BadLength;
      return SendReply(client, WordsReply{.first = glGenLists(Field<GLsizei>(body, 0, false))});
    default:
      return BadRequest;
  }
}

bool PresentsAfter(uint8_t op) {
  return op == static_cast<uint8_t>(SingleOp::Finish) || op == static_cast<uint8_t>(SingleOp::Flush) ||
         op == static_cast<uint8_t>(GlxOpcode::WaitGL) || op == static_cast<uint8_t>(GlxOpcode::SwapBuffers);
}

// The font's glyphs become display lists, drawn by the Windows font that draws the X font.
Status UseXFont(ClientRec& client, Context& context, std::span<const uint8_t> body) {
  if (body.size() < 16) return BadLength;
  const XID id = Field<XID>(body, 0, false);
  const FontRec* font = LookupIDByType(id, kFontResource);
  if (!font || !font->winFont || !context.surface) return client.Fail(BadFont, id);
  const HDC dc = context.surface->Dc();
  const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(font->winFont));
  if (!context.savedFont) context.savedFont = previous;
  wglUseFontBitmapsA(dc, Field<DWORD>(body, 4, false), Field<DWORD>(body, 8, false), Field<DWORD>(body, 12, false));
  return Success;
}

Status ProcDestroyContext(ClientRec& client, XID id) {
  if (!LookupIDByType(id, state.contextType)) return Error(client, kBadContext, id);
  FreeResourceByType(id, state.contextType);
  return Success;
}

Status CopyContext(ClientRec& client, std::span<const uint8_t> body) {
  if (body.size() < 16) return BadLength;
  const XID sourceId = Field<XID>(body, 0, false);
  const XID destinationId = Field<XID>(body, 4, false);
  Context* source = LookupIDByType(sourceId, state.contextType);
  if (!source) return Error(client, kBadContext, sourceId);
  Context* destination = LookupIDByType(destinationId, state.contextType);
  if (!destination) return Error(client, kBadContext, destinationId);
  if (destination->current) return client.Fail(BadAccess, destinationId);
  ClientGl& gl = GlOf(client);
  if (!gl.thread || !source->wgl || !destination->wgl) return Success;
  const Mask mask = Field<Mask>(body, 8, false);
  return gl.thread->Run([&] {
    wglCopyContext(source->wgl, destination->wgl, mask);
    return Success;
  });
}

// Every GL-thread request carries a context tag, but DestroyContext and CopyContext.
Status ProcGlThreadRequest(ClientRec& client) {
  const uint8_t op = client.MinorOpcode();
  const std::span<uint8_t> request = client.Request();
  if (request.size() < sizeof(TaggedReq)) return BadLength;
  const uint32_t word = ListOf<TaggedReq>(request).front().tag;
  const std::span<uint8_t> body = request.subspan(sizeof(TaggedReq));
  if (op == static_cast<uint8_t>(GlxOpcode::DestroyContext)) return ProcDestroyContext(client, word);
  if (op == static_cast<uint8_t>(GlxOpcode::CopyContext)) return CopyContext(client, request.subspan(4));

  Context* context = TaggedContext(client, word);
  ClientGl* gl = clientGlKey.Find(client);
  if (!context || !context->resourceExists || !gl || !gl->thread) return Error(client, kBadContextTag, word);
  const Status status = gl->thread->Run([&]() -> Status {
    MakeWglCurrent(*gl, *context);
    switch (static_cast<GlxOpcode>(op)) {
      case GlxOpcode::Render:
        return RenderCommands(client, body);
      case GlxOpcode::RenderLarge:
        return RenderLarge(client, *context, body);
      case GlxOpcode::WaitGL:
      case GlxOpcode::SwapBuffers:
        glFinish();
        context->finished = true;
        return Success;
      case GlxOpcode::UseXFont:
        return UseXFont(client, *context, body);
      default:
        return SingleOperation(client, *context, op, body);
    }
  });
  if (status == Success && PresentsAfter(op)) Present(*context);
  return status;
}

bool RunsOnXThread(uint8_t op) { return std::ranges::count(kXRequests, op, &RequestEntry::opcode) != 0; }

bool RunsOnGlThread(uint8_t op) {
  switch (static_cast<GlxOpcode>(op)) {
    case GlxOpcode::Render:
    case GlxOpcode::RenderLarge:
    case GlxOpcode::DestroyContext:
    case GlxOpcode::WaitGL:
    case GlxOpcode::CopyContext:
    case GlxOpcode::SwapBuffers:
    case GlxOpcode::UseXFont:
      return true;
    default:
      return op >= kFirstSingleOp && op <= kLastSingleOp;
  }
}

Status ProcGlxDispatch(ClientRec& client) {
  const uint8_t op = client.MinorOpcode();
  if (RunsOnXThread(op)) return RunMinorRequest(kXRequests, client);
  return RunsOnGlThread(op) ? ProcGlThreadRequest(client) : BadRequest;
}

// The words after the header, but those that the request carries as bytes: render commands are
// turned one by one as they are read, and the last word of ReadPixels holds two flags.
Status SwapGlxRequest(ClientRec& client) {
  const uint8_t op = client.MinorOpcode();
  if (RunsOnXThread(op)) return SwapMinorRequest(kXRequests, client);
  if (!RunsOnGlThread(op)) return BadRequest;
  std::span<uint8_t> words = client.Request().subspan(kUnitSize);
  if (words.empty()) return BadLength;
  switch (static_cast<GlxOpcode>(op)) {
    case GlxOpcode::Render:
      words = words.first(kUnitSize);
      break;
    case GlxOpcode::RenderLarge:
      if (words.size() < 12) return BadLength;
      SwapBytesAs<uint16_t>(words.subspan(4, 4));
      SwapBytesAs<uint32_t>(words.subspan(8, 4));
      words = words.first(kUnitSize);
      break;
    default:
      if (op == static_cast<uint8_t>(SingleOp::ReadPixels) && words.size() >= 32) words = words.first(28);
      break;
  }
  SwapBytesAs<uint32_t>(words);
  return Success;
}

// One config for each visual that OpenGL can draw into, as a DIB offers it.
// A DIB has one buffer, and shows it only at a swap, a flush or a finish: so it serves as the back
// buffer of a double-buffered config too. As with pixel formats of windows, the first half of the
// configs is single-buffered and the rest double-buffered.
void BuildVisualConfigs() {
  PIXELFORMATDESCRIPTOR format{};
  if (!DescribeDibPixelFormat(format)) return;
  const bool rgba = format.iPixelType == PFD_TYPE_RGBA;
  const size_t count = TheScreen().visuals.size();
  for (const VisualRec& visual : TheScreen().visuals) {
    const bool doubleBuffered = state.configs.size() > (count - 1) / 2;
    std::array<uint32_t, kVisualConfigProperties> config{};
    const std::array<uint32_t, kVisualConfigProperties> values{
        visual.id,
        kVisualClassTrueColor,
        rgba,
        rgba ? format.cRedBits : 0u,
        rgba ? format.cGreenBits : 0u,
        rgba ? format.cBlueBits : 0u,
        rgba ? format.cAlphaBits : 0u,
        rgba ? format.cAccumRedBits : 0u,
        rgba ? format.cAccumGreenBits : 0u,
        rgba ? format.cAccumBlueBits : 0u,
        rgba ? format.cAccumAlphaBits : 0u,
        doubleBuffered,
        (format.dwFlags & PFD_STEREO) ? 2u : 0u,
        static_cast<uint32_t>(format.cColorBits + (rgba ? format.cAlphaBits : 0)),
        format.cDepthBits,
        format.cStencilBits,
        format.cAuxBuffers,
        0,
        32,
        0x8000,
        35,
        0x8000,
        37,
        0,
        38,
        0,
        39,
        0,
        40,
        0,
        36,
        0};
    config = values;
    state.configs.push_back(config);
  }
}

// The GL's version decides the minor version of GLX.
void ProbeOpenGl() {
  const std::unique_ptr<GlSurface> probe = CreateDibSurface(1, 1);
  if (!probe) return;
  const HGLRC wgl = wglCreateContext(probe->Dc());
  if (!wgl) return;
  wglMakeCurrent(probe->Dc(), wgl);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  state.redFirst = probe->Pixels()[0] == 0xFF;
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version || !std::strchr(version, '.')) {
    state.minorVersion = 0;
  } else if (const char digit = std::strchr(version, '.')[1]; digit > '0' && digit <= '9') {
    state.minorVersion = 2;
  }
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(wgl);
}

void GlxReset(ExtensionEntry&) { state = {}; }

}  // namespace
}  // namespace glx

void GlxExtensionInit() {
  using namespace glx;
  state.contextType = CreateNewResourceType(&ContextResourceGone, ResourceClass::NeverRetain);
  state.pixmapType = CreateNewResourceType(&FreeGlxPixmap, ResourceClass::NeverRetain);
  state.threadType = CreateNewResourceType(&FreeClientThread, ResourceClass::NeverRetain);
  if (!state.contextType || !state.pixmapType || !state.threadType) return;
  ExtensionEntry* entry = AddExtension({.name = "GLX",
                                        .eventCount = kEventCount,
                                        .errorCount = kErrorCount,
                                        .run = ProcGlxDispatch,
                                        .swap = SwapGlxRequest,
                                        .closeDown = GlxReset});
  if (!entry) return;
  AddExtensionAlias("SGI-GLX", *entry);
  state.majorOpcode = entry->majorOpcode;
  state.errorBase = entry->errorBase;
  BuildVisualConfigs();
  ProbeOpenGl();
}

}  // namespace xserver
