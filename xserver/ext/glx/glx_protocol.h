// The wire records of GLX.
#pragma once

#include "xserver/core/protocol/headers.h"

namespace xserver::glx {

enum class GlxOpcode : uint8_t {
  Render = 1,
  RenderLarge = 2,
  CreateContext = 3,
  DestroyContext = 4,
  MakeCurrent = 5,
  IsDirect = 6,
  QueryVersion = 7,
  WaitGL = 8,
  WaitX = 9,
  CopyContext = 10,
  SwapBuffers = 11,
  UseXFont = 12,
  CreateGLXPixmap = 13,
  GetVisualConfigs = 14,
  DestroyGLXPixmap = 15,
  VendorPrivate = 16,
  VendorPrivateWithReply = 17,
  QueryExtensionsString = 18,
  QueryServerString = 19,
  ClientInfo = 20,
};

// The single operations: GL calls sent one a request, most of them for an answer.
enum class SingleOp : uint8_t {
  NewList = 101,
  EndList,
  DeleteLists,
  GenLists,
  FeedbackBuffer,
  SelectBuffer,
  RenderMode,
  Finish,
  PixelStoref,
  PixelStorei,
  ReadPixels,
  GetBooleanv,
  GetClipPlane,
  GetDoublev,
  GetError,
  GetFloatv,
  GetIntegerv,
  GetLightfv,
  GetLightiv,
  GetMapdv,
  GetMapfv,
  GetMapiv,
  GetMaterialfv,
  GetMaterialiv,
  GetPixelMapfv,
  GetPixelMapuiv,
  GetPixelMapusv,
  GetPolygonStipple,
  GetString,
  GetTexEnvfv,
  GetTexEnviv,
  GetTexGendv,
  GetTexGenfv,
  GetTexGeniv,
  GetTexImage,
  GetTexParameterfv,
  GetTexParameteriv,
  GetTexLevelParameterfv,
  GetTexLevelParameteriv,
  IsEnabled,
  IsList,
  Flush,
  AreTexturesResident,
  DeleteTextures,
  GenTextures,
  IsTexture,
};

inline constexpr uint8_t kFirstSingleOp = static_cast<uint8_t>(SingleOp::NewList);
inline constexpr uint8_t kLastSingleOp = static_cast<uint8_t>(SingleOp::IsTexture);
static_assert(kLastSingleOp == 146, "the protocol numbers its single operations to 146");

enum ErrorNumber : uint8_t {
  kBadContext,
  kBadContextState,
  kBadDrawable,
  kBadPixmap,
  kBadContextTag,
  kBadCurrentWindow,
  kBadRenderRequest,
  kBadLargeRequest,
  kUnsupportedPrivateRequest,
  kErrorCount,
};

enum EventNumber : uint8_t { kEventCount = 1 };  // reserved, never sent

enum class ServerString : uint32_t { Vendor = 1, Version = 2, Extensions = 3 };

inline constexpr uint32_t kMajorVersion = 1;
inline constexpr char kVersionText[] = "1.0";
inline constexpr char kExtensionsText[] = "GLX_EXT_visual_info GLX_EXT_visual_rating";
inline constexpr char kVendorText[] = "Vantorel";
inline constexpr uint32_t kVisualConfigProperties = 32;

template <GlxOpcode Opcode>
struct WordReq {
  static constexpr GlxOpcode kOpcode = Opcode;
  RequestHeader header;
  uint32_t word;
};

template <GlxOpcode Opcode>
struct TwoWordReq {
  static constexpr GlxOpcode kOpcode = Opcode;
  RequestHeader header;
  uint32_t first;
  uint32_t second;
};

template <GlxOpcode Opcode>
struct TailReq {
  static constexpr GlxOpcode kOpcode = Opcode;
  using Tail = uint8_t;
  RequestHeader header;
};

struct CreateContextReq {
  static constexpr GlxOpcode kOpcode = GlxOpcode::CreateContext;
  RequestHeader header;
  XID context;
  VisualID visual;
  uint32_t screen;
  XID shareList;
  uint8_t direct;
  Pad<3> unused;
};

struct MakeCurrentReq {
  static constexpr GlxOpcode kOpcode = GlxOpcode::MakeCurrent;
  RequestHeader header;
  XID drawable;
  XID context;
  uint32_t oldContextTag;
};

struct CreateGLXPixmapReq {
  static constexpr GlxOpcode kOpcode = GlxOpcode::CreateGLXPixmap;
  RequestHeader header;
  uint32_t screen;
  VisualID visual;
  XID pixmap;
  XID glxPixmap;
};

struct ClientInfoReq {
  static constexpr GlxOpcode kOpcode = GlxOpcode::ClientInfo;
  using Tail = uint8_t;
  RequestHeader header;
  uint32_t majorVersion;
  uint32_t minorVersion;
  uint32_t length;
};

// A request of the GL thread: its context tag, then what the operation needs.
struct TaggedReq {
  RequestHeader header;
  uint32_t tag;
};

struct WordsReply {
  ReplyHeader header{};
  uint32_t first{};
  uint32_t second{};
  Pad<16> unused{};
};

// The reply of the requests that answer a text or a list.
struct CountedReply {
  ReplyHeader header{};
  uint32_t unused1{};
  uint32_t count{};
  Pad<16> unused2{};
};

struct VisualConfigsReply {
  ReplyHeader header{};
  uint32_t count{};
  uint32_t properties = kVisualConfigProperties;
  Pad<16> unused{};
};

}  // namespace xserver::glx
