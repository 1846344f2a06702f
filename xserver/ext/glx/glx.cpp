#include "xserver/ext/glx/glx.h"

#include <windows.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "xserver/core/connection/request_reader.h"
#include "xserver/core/dispatch/extensions.h"
#include "xserver/core/dispatch/privates.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/gc/scratch_gc.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/settings/settings.h"
#include "xserver/ext/glx/gl_commands.h"
#include "xserver/ext/glx/gl_surface.h"
#include "xserver/ext/glx/gl_thread.h"
#include "xserver/ext/glx/glx_context.h"
#include "xserver/ext/glx/glx_protocol.h"
#include "xserver/ext/glx/pixmap_pixels.h"
#include "xserver/ext/glx/render_commands.h"
#include "xserver/ext/glx/surface_pictures.h"
#include "xserver/ext/glx/visual_configs.h"
#include "xserver/ext/glx/window_surfaces.h"
#include "xserver/fonts/record/font.h"

namespace xserver {
namespace glx {
namespace {

constexpr size_t kLargeHeaderBytes = 8;
constexpr size_t kLongestCommand = size_t{kMaxBigRequestLength} * kUnitSize;

// Every context bound to a GLX pixmap draws into the one picture that the GLX pixmap keeps.
struct GlxPixmap {
  PixmapRef pixmap;
  VisualID visual;
  std::shared_ptr<GlSurface> surface;  // made at the first binding
};

struct State {
  uint8_t majorOpcode = 0;
  uint8_t errorBase = 0;
  ResourceType<Context> contextType;
  ResourceType<GlxPixmap> pixmapType;
  ResourceType<ClientGl> threadType;
  std::vector<VisualConfig> configs;
  bool windowFormats = false;  // the configs' formats are the display's, which windows take; else a DIB's
  bool probed = false;         // the configs and the GL's version, found at the first GLX request
  uint32_t minorVersion = 0;
  int32_t maxTextureStackDepth = kDefaultTextureStackDepth;  // bounds the texture levels of TexImage and GetTexImage
  bool redFirst = false;  // the GL writes a DIB's pixels as R, G, B rather than as B, G, R
};

State state;

// The client private whose word points to the client's GL, made at its first GLX request.
int clientGlIndex = -1;

ClientGl* FindGl(const ClientRec* client) { return client ? PrivateOf<ClientGl>(*client, clientGlIndex) : nullptr; }

Status Error(ClientRec& client, ErrorNumber number, XID value) { return GlxError(client, number, value); }

ClientGl& GlOf(ClientRec& client) { return PrivateOrEmplace<ClientGl>(PrivateKind::Client, client, clientGlIndex); }

const VisualConfig* ConfigOf(VisualID visual) {
  const auto config =
      std::ranges::find(state.configs, visual, [](const VisualConfig& c) { return c.properties[kVisualIdProperty]; });
  return config == state.configs.end() ? nullptr : &*config;
}

// On the GL thread.
void MakeWglCurrent(ClientGl& gl, Context& context) {
  const HDC dc = context.surface ? context.surface->Dc() : nullptr;
  if (gl.currentWgl == context.wgl && gl.currentDc == dc) return;
  const bool made = wglMakeCurrent(dc, context.wgl);
  gl.currentWgl = made ? context.wgl : nullptr;  // a failure is tried again at the next request
  gl.currentDc = made ? dc : nullptr;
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

// Any client that bound the context may still hold a tag of it.
void DropTags(const Context& context) {
  for (ClientRec* client : clientTable.slots)
    if (ClientGl* gl = FindGl(client)) std::ranges::replace(gl->tags, &context, nullptr);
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
  }
  DropTags(context);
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

// A context whose resource went while it was current here has no other owner left.
void FreeClientThread(ClientGl& gl, XID) {
  gl.thread.reset();  // which deletes the client's wgl contexts there first
  gl.currentWgl = nullptr;
  gl.currentDc = nullptr;
  for (Context*& context : gl.tags)
    if (context && !context->resourceExists) FreeContext(*std::exchange(context, nullptr));
}

// A thread that cannot be started leaves the client without one.
bool StartThread(ClientRec& client, ClientGl& gl) {
  if (gl.thread) return true;
  gl.thread = GlThread::Start();
  if (!gl.thread) return false;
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
  ClientGl* gl = FindGl(&client);
  if (!gl || tag == 0 || tag > gl->tags.size()) return nullptr;
  return gl->tags[tag - 1];
}

// What the context draws shows in its X drawable.
void Present(Context& context) {
  if (!context.surface || context.surface->OnScreen()) return;
  DrawableRec* drawable = context.pixmap ? static_cast<DrawableRec*>(context.pixmap.get())
                                         : LookupIDByType(context.drawable, kWindowResource);
  if (drawable)
    ShowInDrawable(*context.surface, *drawable, drawable->screen->FindVisual(context.visual), state.redFirst);
}

}  // namespace

bool TextureLevelInRange(int32_t level) { return level >= 0 && level < state.maxTextureStackDepth; }

namespace {

// The X-thread requests.

Status ProcQueryVersion(ClientRec& client, const TwoWordReq<GlxOpcode::QueryVersion>&) {
  return SendReply(client, WordsReply{.first = kMajorVersion, .second = state.minorVersion});
}

Status ProcCreateContext(ClientRec& client, const CreateContextReq& request) {
  if (request.shareList != kNone && !LookupIDByType(request.shareList, state.contextType))
    return Error(client, kBadContext, request.shareList);
  if (request.screen != 0) return client.Fail(BadValue, request.screen);
  if (!LegalNewID(request.context, client)) return Error(client, kBadContext, request.context);
  auto* context = new (std::nothrow)
      Context{.id = request.context, .owner = &client, .visual = request.visual, .shareList = request.shareList};
  if (!context) return Error(client, kBadContext, request.context);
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
  if (drawable->depth != visual->planes) return BadMatch;
  if (!LegalNewID(request.glxPixmap, client)) return BadIDChoice;
  auto* pixmap = new (std::nothrow) GlxPixmap{PixmapRef(&AsPixmap(*drawable)), request.visual};
  if (!pixmap) return BadAlloc;
  return AddResource(request.glxPixmap, state.pixmapType, pixmap) ? Success : BadAlloc;
}

Status ProcGetVisualConfigs(ClientRec& client, const WordReq<GlxOpcode::GetVisualConfigs>& request) {
  if (request.word != 0) return client.Fail(BadValue, request.word);
  std::vector<uint32_t> properties;
  for (const VisualConfig& config : state.configs)
    properties.insert(properties.end(), config.properties.begin(), config.properties.end());
  return SendReply(client, VisualConfigsReply{.count = static_cast<uint32_t>(state.configs.size())}, properties);
}

Status ProcDestroyGLXPixmap(ClientRec& client, const WordReq<GlxOpcode::DestroyGLXPixmap>& request) {
  if (!LookupIDByType(request.word, state.pixmapType)) return client.Fail(BadPixmap, request.word);
  FreeResource(request.word);
  return Success;
}

Status ProcVendorPrivate(ClientRec&, const TailReq<GlxOpcode::VendorPrivate>&, std::span<uint8_t>) { return Success; }

// The vendor's code is a word; what follows it is the vendor's own.
template <class Record>
Status SwapVendorRequest(ClientRec& client) {
  if (const Status status = SwapRequest<Record>(client); status != Success) return status;
  const std::span<uint8_t> tail = TailBytes<Record>(client);
  if (tail.size() >= kUnitSize) SwapBytesAs<uint32_t>(tail.first(kUnitSize));
  return Success;
}

// A client waits for the reply, so it is told that there will be none.
Status ProcVendorPrivateWithReply(ClientRec& client, const TailReq<GlxOpcode::VendorPrivateWithReply>&,
                                  std::span<uint8_t>) {
  return Error(client, kUnsupportedPrivateRequest, 0);
}

// A client copies the count of bytes as it stands and reads the copy up to a zero, so the count takes
// in the terminating zero.
Status SendText(ClientRec& client, std::string_view text) {
  std::string terminated{text};
  terminated.push_back('\0');
  return SendReply(client, CountedReply{.count = static_cast<uint32_t>(terminated.size())}, terminated);
}

// Both texts are the server's, whatever the screen asked about.
Status ProcQueryExtensionsString(ClientRec& client, const WordReq<GlxOpcode::QueryExtensionsString>&) {
  return SendText(client, kExtensionsText);
}

Status ProcQueryServerString(ClientRec& client, const TwoWordReq<GlxOpcode::QueryServerString>& request) {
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
  return SendText(client, text);
}

Status ProcClientInfo(ClientRec& client, const ClientInfoReq& request, std::span<uint8_t> tail) {
  if (request.length > tail.size()) return BadLength;
  ClientGl& gl = GlOf(client);
  gl.clientInfo = TextOf(tail.first(request.length));
  gl.hasClientInfo = true;
  return Success;
}

// MakeCurrent runs here, and hands the binding over to the client's GL thread.

struct Target {
  Status status = Success;
  XID window = kNone;
  GlxPixmap* glxPixmap = nullptr;
  int width = 0;
  int height = 0;
};

Target FindTarget(ClientRec& client, XID id, const Context& context) {
  if (DrawableRec* drawable = LookupDrawable(id, client)) {
    if (!drawable->IsWindow()) return {Error(client, kBadDrawable, id)};
    const WindowRec& window = AsWindow(*drawable);
    if (window.Visual() != context.visual) return {client.Fail(BadMatch, id)};
    return {Success, id, nullptr, window.width, window.height};
  }
  GlxPixmap* glxPixmap = LookupIDByType(id, state.pixmapType);
  if (!glxPixmap) return {Error(client, kBadDrawable, id)};
  return {Success, kNone, glxPixmap, glxPixmap->pixmap->width, glxPixmap->pixmap->height};
}

// A colour-index config draws its indices into a DIB of 8 bits, in the config's own format where the
// display offers it one; an RGBA config into a DIB of 32 bits.
std::unique_ptr<GlSurface> CreateConfigDib(const Context& context, int width, int height) {
  const VisualConfig* config = ConfigOf(context.visual);
  const bool colorIndex = config && config->properties[kRgbaProperty] == 0;
  if (!colorIndex) return CreateDibSurface(width, height);
  const std::vector<PaletteColor> colors = ColormapColors();
  return CreateDibSurface(
      width, height,
      {.colorIndex = true, .pixelFormat = state.windowFormats ? config->pixelFormat : 0, .colors = colors});
}

// A window draws through its child window where that offers a pixel format, else through a DIB of
// the context's own of the window's size; a GLX pixmap through the DIB that it keeps.
void ChooseSurface(Context& context, const Target& target) {
  if (target.glxPixmap) {
    if (!target.glxPixmap->surface) target.glxPixmap->surface = CreateConfigDib(context, target.width, target.height);
    context.surface = target.glxPixmap->surface;
    context.pixmapSurface = true;
    return;
  }
  if (WindowRec* window = target.window ? LookupIDByType(target.window, kWindowResource) : nullptr) {
    const VisualConfig* config = state.windowFormats ? ConfigOf(context.visual) : nullptr;
    if (std::shared_ptr<GlSurface> onScreen = WindowSurfaceFor(*window, config ? config->pixelFormat : 0)) {
      context.surface = std::move(onScreen);
      context.pixmapSurface = false;
      return;
    }
  }
  const GlSurface* surface = context.surface.get();
  if (!surface || surface->OnScreen() || context.pixmapSurface || surface->Width() != target.width ||
      surface->Height() != target.height)
    context.surface = CreateConfigDib(context, target.width, target.height);
  context.pixmapSurface = false;
}

// A wgl context is current on one thread at most. One that another client's GL thread made, and may
// still hold current since that client released it, passes to this client's GL thread.
void TakeOver(ClientGl& gl, Context& context) {
  ClientGl* earlier = context.boundBy;
  if (!context.wgl || !earlier || earlier == &gl) return;
  if (earlier->thread && earlier->currentWgl == context.wgl)
    earlier->thread->Run([&] {
      wglMakeCurrent(nullptr, nullptr);
      earlier->currentWgl = nullptr;
      earlier->currentDc = nullptr;
      return Success;
    });
  std::erase(earlier->withWgl, &context);
  gl.withWgl.push_back(&context);
  context.boundBy = &gl;
}

// A window drawn through a DIB of the context's own gets a DIB of its new size when it was resized;
// answers the DIB that it had then. What GL drew before is drawn again by the client, which has
// the ConfigureNotify.
std::shared_ptr<GlSurface> FitDibToWindow(Context& context, const WindowRec& window) {
  const GlSurface* surface = context.surface.get();
  if (!surface || surface->OnScreen() || context.pixmapSurface) return nullptr;
  if (surface->Width() == window.width && surface->Height() == window.height) return nullptr;
  std::shared_ptr<GlSurface> fitted = CreateConfigDib(context, window.width, window.height);
  if (!fitted) return nullptr;
  return std::exchange(context.surface, std::move(fitted));
}

// Creates the context's wgl context on the first binding; 1 when it cannot be made.
Status Bind(ClientGl& gl, Context& context) {
  TakeOver(gl, context);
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

// Where a context draws, kept while a new binding is tried, and put back when it fails.
struct DrawingPlace {
  XID drawable;
  PixmapRef pixmap;
  std::shared_ptr<GlSurface> surface;
  bool pixmapSurface;
};

DrawingPlace PlaceOf(const Context& context) {
  return {context.drawable, context.pixmap, context.surface, context.pixmapSurface};
}

void PutBack(Context& context, const DrawingPlace& place) {
  context.drawable = place.drawable;
  context.pixmap = place.pixmap;
  context.surface = place.surface;
  context.pixmapSurface = place.pixmapSurface;
}

// 0 when the table cannot grow.
uint32_t AssignTag(ClientGl& gl, Context& context) {
  auto free = std::ranges::find(gl.tags, nullptr);
  if (free == gl.tags.end()) {
    try {
      free = gl.tags.insert(gl.tags.end(), nullptr);
    } catch (const std::bad_alloc&) {
      return 0;
    } catch (const std::length_error&) {
      return 0;
    }
  }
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
    const DrawingPlace earlier = PlaceOf(*context);
    context->drawable = target.window;
    context->pixmap = target.glxPixmap ? target.glxPixmap->pixmap : PixmapRef{};
    ChooseSurface(*context, target);
    if (!context->surface || Bind(gl, *context) != Success) {
      PutBack(*context, earlier);
      return client.Fail(BadAccess, request.context);
    }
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
    if (tag == 0) return BadAlloc;
  }
  if (context) {
    context->current = true;
    context->tag = tag;
  }
  return SendReply(client, WordsReply{.first = context ? tag : 0});
}

constexpr RequestEntry kXRequests[] = {
    Handle<ProcCreateContext>(),
    Handle<ProcMakeCurrent>(),
    Handle<ProcIsDirect>(),
    Handle<ProcQueryVersion>(),
    Handle<ProcWaitX>(),
    Handle<ProcCreateGLXPixmap>(),
    Handle<ProcGetVisualConfigs>(),
    Handle<ProcDestroyGLXPixmap>(),
    Handle<ProcVendorPrivate>(&SwapVendorRequest<TailReq<GlxOpcode::VendorPrivate>>),
    Handle<ProcVendorPrivateWithReply>(&SwapVendorRequest<TailReq<GlxOpcode::VendorPrivateWithReply>>),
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

bool ConfigDoubleBuffered(VisualID visual) {
  const VisualConfig* config = ConfigOf(visual);
  return config && config->properties[kDoubleBufferProperty] != 0;
}

// A child window's pixel format is double-buffered; what a single-buffered config draws is shown
// after each request.
bool EmulatesSingleBuffer(const Context& context) {
  return context.surface && context.surface->OnScreen() && !ConfigDoubleBuffered(context.visual);
}

// TexImage1D and TexImage2D of a level below 0 or not below the GL's texture stack depth do nothing.
bool TextureLevelAllowed(uint16_t opcode, std::span<const uint8_t> fields) {
  constexpr uint16_t kTexImage1D = 109;
  constexpr uint16_t kTexImage2D = 110;
  constexpr size_t kLevelAt = 24;
  if (opcode != kTexImage1D && opcode != kTexImage2D) return true;
  if (fields.size() < kLevelAt + sizeof(int32_t)) return true;
  return TextureLevelInRange(Field<int32_t>(fields, kLevelAt, false));
}

// Where single buffering is emulated, what display lists and evaluators draw is shown at once,
// and the rest at the end of the request.
Status RenderCommands(ClientRec& client, Context& context, std::span<uint8_t> commands) {
  const bool swapped = client.swapped;
  GlSurface* const shown = EmulatesSingleBuffer(context) ? context.surface.get() : nullptr;
  bool swappedLast = false;
  const auto execute = [&](const GlCommandLayout& command, std::span<const uint8_t> fields) {
    if (!TextureLevelAllowed(command.opcode, fields)) return;
    swappedLast = ExecuteGlCommand(command.opcode, fields, swapped) == CommandEffect::DrewLists && shown;
    if (swappedLast) shown->SwapBuffers();
  };
  const RenderResult result = WalkRenderCommands(commands, swapped, execute);
  if (shown && !swappedLast) shown->SwapBuffers();
  return result == RenderResult::Done ? Success : Error(client, kBadRenderRequest, 0);
}

struct RenderLargeFields {
  uint16_t piece;
  uint16_t pieces;
  uint32_t length;
};

constexpr size_t kRenderLargeFixedBytes = 16;

void ResetLarge(Context& context) {
  context.large.clear();
  context.largeLength = 0;
  context.lastPiece = context.pieces = 0;
}

// The pieces of a large command are put together in order; the last one runs it, which is the first
// when there is one piece. Every size is checked against the bytes that came before it is used.
Status RenderLarge(ClientRec& client, Context& context, std::span<uint8_t> body) {
  const auto fail = [&](XID value) {
    ResetLarge(context);
    return Error(client, kBadLargeRequest, value);
  };
  if (body.size() < sizeof(RenderLargeFields)) return BadLength;
  const RenderLargeFields fields{Field<uint16_t>(body, 0, false), Field<uint16_t>(body, 2, false),
                                 Field<uint32_t>(body, 4, false)};
  const std::span<uint8_t> data = body.subspan(sizeof fields);
  if ((uint64_t{fields.length} + 3) / 4 * 4 != data.size()) {
    ResetLarge(context);
    return client.Fail(BadLength, client.requestLength);
  }
  const std::span<uint8_t> piece = data.first(fields.length);
  if (context.lastPiece == 0) {
    if (fields.piece != 1 || fields.pieces == 0) return fail(fields.piece != 1 ? fields.piece : fields.pieces);
    if (piece.size() < kLargeHeaderBytes) return fail(fields.length);
    const auto length = Field<uint32_t>(piece, 0, client.swapped);
    if (length < kLargeHeaderBytes || length > kLongestCommand || piece.size() > (uint64_t{length} + 3) / 4 * 4)
      return fail(fields.length);
    // Room for the whole command now, so that the later pieces never move it.
    try {
      context.large.reserve((size_t{length} + 3) / 4 * 4);
    } catch (const std::bad_alloc&) {
      return BadAlloc;
    } catch (const std::length_error&) {
      return BadAlloc;
    }
    context.largeLength = length;
    context.pieces = fields.pieces;
  } else if (fields.piece != context.lastPiece + 1) {
    return fail(fields.piece);
  } else if (fields.pieces != context.pieces) {
    return fail(fields.pieces);
  } else if (context.large.size() + piece.size() > (uint64_t{context.largeLength} + 3) / 4 * 4) {
    return fail(fields.length);
  }
  context.large.insert(context.large.end(), piece.begin(), piece.end());
  context.lastPiece = fields.piece;
  if (fields.piece < context.pieces) return Success;

  std::vector<uint8_t> whole = std::exchange(context.large, {});
  const size_t length = std::min<size_t>(context.largeLength, whole.size());
  ResetLarge(context);
  const auto opcode = Field<uint32_t>(whole, 4, client.swapped);
  const GlCommandLayout* command = FindGlCommand(opcode);
  const std::span<uint8_t> commandFields = std::span(whole).subspan(kLargeHeaderBytes, length - kLargeHeaderBytes);
  if (!command || !PrepareCommand(*command, commandFields, client.swapped)) return Error(client, kBadLargeRequest, 0);
  if (TextureLevelAllowed(command->opcode, commandFields))
    ExecuteGlCommand(command->opcode, commandFields, client.swapped);
  return Success;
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
  // With a tag, the source is that context, and what it was asked to draw is drawn first.
  const uint32_t tag = Field<uint32_t>(body, 12, false);
  Context* tagged = tag != 0 ? TaggedContext(client, tag) : nullptr;
  if (tag != 0 && !tagged) return Error(client, kBadContextTag, tag);
  if (tagged && tagged != source) return BadMatch;
  ClientGl& gl = GlOf(client);
  if (!gl.thread || !source->wgl || !destination->wgl) return Success;
  const Mask mask = Field<Mask>(body, 8, false);
  return gl.thread->Run([&] {
    if (tagged) {
      MakeWglCurrent(gl, *tagged);
      glFinish();
      tagged->finished = true;
    }
    wglCopyContext(source->wgl, destination->wgl, mask);
    return Success;
  });
}

// On the GL thread: a request that carries a context tag, with that context current.
Status RunTaggedRequest(ClientRec& client, ClientGl& gl, Context& context, uint8_t op, std::span<uint8_t> body) {
  MakeWglCurrent(gl, context);
  switch (static_cast<GlxOpcode>(op)) {
    case GlxOpcode::Render:
      return RenderCommands(client, context, body);
    case GlxOpcode::RenderLarge:
      return RenderLarge(client, context, body);
    case GlxOpcode::WaitGL:
      glFinish();
      context.finished = true;
      return Success;
    case GlxOpcode::SwapBuffers:
      glFinish();
      if (context.surface) context.surface->SwapBuffers();
      context.finished = true;
      return Success;
    case GlxOpcode::UseXFont:
      return UseXFont(client, context, body);
    default:
      return SingleOperation(client, gl, context, op, body);
  }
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
  ClientGl* gl = FindGl(&client);
  if (!context || !context->resourceExists || !gl || !gl->thread) return Error(client, kBadContextTag, word);
  std::shared_ptr<GlSurface> outgrown;  // kept until GL has left its DC
  if (const WindowRec* window = LookupIDByType(context->drawable, kWindowResource)) {
    ClipToWindow(*window);
    outgrown = FitDibToWindow(*context, *window);
  }
  const Status status = gl->thread->Run([&] { return RunTaggedRequest(client, *gl, *context, op, body); });
  const bool showsItself =
      op == static_cast<uint8_t>(GlxOpcode::SwapBuffers) || op == static_cast<uint8_t>(GlxOpcode::Render);
  if (status == Success && EmulatesSingleBuffer(*context) && !showsItself)
    gl->thread->Run([&] {
      context->surface->SwapBuffers();
      return Success;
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

void LoadOpenGl();

Status ProcGlxDispatch(ClientRec& client) {
  if (!state.probed) LoadOpenGl();
  const uint8_t op = client.MinorOpcode();
  if (RunsOnXThread(op)) return RunMinorRequest(kXRequests, client);
  return RunsOnGlThread(op) ? ProcGlThreadRequest(client) : BadRequest;
}

// The single operations whose last word holds byte flags, after so many words (the tag's among them).
size_t TrailingFlagBytes(uint8_t op, size_t bytes) {
  size_t words = 0;
  switch (static_cast<SingleOp>(op)) {
    case SingleOp::ReadPixels:
      words = 7;
      break;
    case SingleOp::GetTexImage:
      words = 5;
      break;
    case SingleOp::GetPolygonStipple:
      words = 1;
      break;
    default:
      return 0;
  }
  return bytes > words * kUnitSize ? bytes - words * kUnitSize : 0;
}

// The header's length and the words after it, but those that the request carries as bytes: render
// commands are turned one by one as they are read, and the last word of ReadPixels holds two flags.
Status SwapGlxRequest(ClientRec& client) {
  const uint8_t op = client.MinorOpcode();
  if (RunsOnXThread(op)) return SwapMinorRequest(kXRequests, client);
  if (!RunsOnGlThread(op)) return BadRequest;
  std::span<uint8_t> words = client.Request().subspan(kUnitSize);
  if (words.empty()) return BadLength;
  SwapBytesAs<uint16_t>(client.Request().subspan(2, 2));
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
      words = words.first(words.size() - TrailingFlagBytes(op, words.size()));
      break;
  }
  SwapBytesAs<uint32_t>(words);
  return Success;
}

PIXELFORMATDESCRIPTOR DescriptorFor(const PixelFormatRequest& request) {
  PIXELFORMATDESCRIPTOR wanted{};
  wanted.nSize = sizeof wanted;
  wanted.nVersion = 1;
  wanted.dwFlags = PFD_SUPPORT_OPENGL | (request.drawToWindow ? PFD_DRAW_TO_WINDOW : 0) |
                   (request.doubleBuffer ? PFD_DOUBLEBUFFER : 0) | (request.genericFormat ? PFD_GENERIC_FORMAT : 0);
  wanted.iPixelType = request.colorIndex ? PFD_TYPE_COLORINDEX : PFD_TYPE_RGBA;
  wanted.cColorBits = request.colorBits;
  wanted.cAlphaBits = request.alphaBits;
  wanted.cAccumBits = request.accumBits;
  wanted.cDepthBits = request.depthBits;
  wanted.cStencilBits = request.stencilBits;
  wanted.iLayerType = PFD_MAIN_PLANE;
  return wanted;
}

PixelFormatInfo InfoOf(const PIXELFORMATDESCRIPTOR& format) {
  return {.rgba = format.iPixelType == PFD_TYPE_RGBA,
          .doubleBuffer = (format.dwFlags & PFD_DOUBLEBUFFER) != 0,
          .stereo = (format.dwFlags & PFD_STEREO) != 0,
          .colorBits = format.cColorBits,
          .redBits = format.cRedBits,
          .greenBits = format.cGreenBits,
          .blueBits = format.cBlueBits,
          .alphaBits = format.cAlphaBits,
          .accumRedBits = format.cAccumRedBits,
          .accumGreenBits = format.cAccumGreenBits,
          .accumBlueBits = format.cAccumBlueBits,
          .accumAlphaBits = format.cAccumAlphaBits,
          .depthBits = format.cDepthBits,
          .stencilBits = format.cStencilBits,
          .auxBuffers = format.cAuxBuffers};
}

// The display's format for the request, as the desktop window's DC offers it.
std::optional<ChosenFormat> DisplayFormat(const PixelFormatRequest& request) {
  const HWND desktop = GetDesktopWindow();
  const HDC dc = GetDC(desktop);
  if (!dc) return std::nullopt;
  const PIXELFORMATDESCRIPTOR wanted = DescriptorFor(request);
  const int index = ChoosePixelFormat(dc, &wanted);
  PIXELFORMATDESCRIPTOR chosen{};
  const bool described = index > 0 && DescribePixelFormat(dc, index, sizeof chosen, &chosen) != 0;
  ReleaseDC(desktop, dc);
  if (!described) return std::nullopt;
  return ChosenFormat{index, InfoOf(chosen)};
}

// Where the display offers no formats, a DIB stands in for every window; it draws in RGBA only. It
// has one buffer and shows it only at a swap, a flush or a finish, so it serves as the back buffer of
// a double-buffered config too.
std::optional<ChosenFormat> DibFormat(const PixelFormatRequest& request) {
  PIXELFORMATDESCRIPTOR format{};
  const int index = request.colorIndex ? 0 : DescribeDibPixelFormat(format);
  if (index <= 0) return std::nullopt;
  ChosenFormat chosen{index, InfoOf(format)};
  chosen.info.doubleBuffer = true;
  return chosen;
}

// One config for each visual that OpenGL can draw into, from the display's formats where it offers
// any, else from a DIB's.
void MakeVisualConfigs() {
  const ScreenRec& screen = TheScreen();
  std::vector<ConfigVisual> visuals;
  for (const VisualRec& visual : screen.visuals)
    visuals.push_back({visual.id, static_cast<uint8_t>(visual.visualClass)});
  const bool screenWindowMode = SettingOn(Setting::ScreenWindowMode);
  state.configs = BuildVisualConfigs(visuals, screen.rootDepth, screenWindowMode, &DisplayFormat);
  state.windowFormats = !state.configs.empty();
  if (!state.windowFormats) state.configs = BuildVisualConfigs(visuals, screen.rootDepth, screenWindowMode, &DibFormat);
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
  GLint depth = 0;
  glGetIntegerv(GL_MAX_TEXTURE_STACK_DEPTH, &depth);
  if (depth > 0) state.maxTextureStackDepth = depth;
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version || !std::strchr(version, '.')) {
    state.minorVersion = 0;
  } else if (const char digit = std::strchr(version, '.')[1]; digit > '0' && digit <= '9') {
    state.minorVersion = 2;
  }
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(wgl);
}

// Loading the GL costs tens of megabytes, which a server whose clients never use GLX does without.
void LoadOpenGl() {
  state.probed = true;
  MakeVisualConfigs();
  ProbeOpenGl();
}

// The minor version stays what the last probe found, for a generation whose probe finds nothing.
void GlxReset(ExtensionEntry&) {
  StopFollowingWindows();
  const uint32_t minorVersion = state.minorVersion;
  state = {};
  state.minorVersion = minorVersion;
}

// Every client's contexts that are tagged, with the client's GL.
template <class Visit>
void ForTaggedContexts(Visit&& visit) {
  for (ClientRec* client : clientTable.slots) {
    ClientGl* gl = FindGl(client);
    if (!gl) continue;
    for (Context* context : gl->tags)
      if (context) visit(*client, *gl, *context);
  }
}

}  // namespace

void ForceRebind(XID window) {
  ClientRec* creator = ClientOf(window);
  if (ClientGl* gl = FindGl(creator)) gl->currentWgl = nullptr;
}

void ForgetSurface(const GlSurface& surface) {
  ForTaggedContexts([&](ClientRec&, ClientGl& gl, Context& context) {
    if (context.surface.get() != &surface) return;
    if (gl.thread && gl.currentDc == surface.Dc())
      gl.thread->Run([&] {
        wglMakeCurrent(nullptr, nullptr);
        gl.currentWgl = nullptr;
        gl.currentDc = nullptr;
        return Success;
      });
    context.surface.reset();
    context.drawable = kNone;
  });
}

Status GlxError(ClientRec& client, ErrorNumber number, XID value) {
  return client.Fail(Status(state.errorBase + number), value);
}

}  // namespace glx

void GlxExtensionInit() {
  using namespace glx;
  clientGlIndex = AllocateClientPrivateIndex();
  AllocateClientPrivate(clientGlIndex, 0);
  if (!RegisterGlWindowClass()) return;
  state.contextType = CreateNewResourceType(&ContextResourceGone, ResourceClass::NeverRetain);
  state.pixmapType = CreateNewResourceType(&FreeGlxPixmap, ResourceClass::NeverRetain);
  state.threadType = CreateNewResourceType(&FreeClientThread, ResourceClass::NeverRetain);
  if (!state.contextType || !state.pixmapType || !state.threadType) return UnregisterGlWindowClass();
  ExtensionEntry* entry = AddExtension({.name = "GLX",
                                        .eventCount = kEventCount,
                                        .errorCount = kErrorCount,
                                        .run = ProcGlxDispatch,
                                        .swap = SwapGlxRequest,
                                        .closeDown = GlxReset,
                                        .minorOpcode = StandardMinorOpcode});
  if (!entry) return UnregisterGlWindowClass();
  AddExtensionAlias("SGI-GLX", *entry);
  state.majorOpcode = entry->majorOpcode;
  state.errorBase = entry->errorBase;
  FollowWindows(TheScreen());
}

}  // namespace xserver
