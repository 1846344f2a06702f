/*
 * Turns GLX minor opcodes and GL render opcodes into printable names. The words lie in constant
 * arrays, one for each unbroken range of opcodes, and a lookup subtracts the first opcode of the
 * range to get the index. The public functions then join the word to a prefix for its kind, or
 * write a fallback text with the number when there is no word. The text is composed in one buffer
 * per thread, while the test for a known render opcode reads the arrays alone and leaves the
 * buffer as it is.
 */
#include "xserver/trace/report/glx_names.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace xserver::trace {
namespace {

// Indexed by minor opcode less 1, so the order is the protocol's: entry 4, MakeCurrent, is opcode
// 5. An entry inserted in the middle would shift the names of the opcodes after it.
constexpr std::string_view kGlxRequests[] = {"Render",
                                             "RenderLarge",
                                             "CreateContext",
                                             "DestroyContext",
                                             "MakeCurrent",
                                             "IsDirect",
                                             "QueryVersion",
                                             "WaitGL",
                                             "WaitX",
                                             "CopyContext",
                                             "SwapBuffers",
                                             "UseXFont",
                                             "CreateGLXPixmap",
                                             "GetVisualConfigs",
                                             "DestroyGLXPixmap",
                                             "VendorPrivate",
                                             "VendorPrivateWithReply",
                                             "QueryExtensionsString",
                                             "QueryServerString",
                                             "ClientInfo"};

// Minor opcodes 101 to 146, indexed by opcode less 101: RenderMode, opcode 107, is entry 6.
constexpr std::string_view kSingleOps[] = {"NewList",
                                           "EndList",
                                           "DeleteLists",
                                           "GenLists",
                                           "FeedbackBuffer",
                                           "SelectBuffer",
                                           "RenderMode",
                                           "Finish",
                                           "PixelStoref",
                                           "PixelStorei",
                                           "ReadPixels",
                                           "GetBooleanv",
                                           "GetClipPlane",
                                           "GetDoublev",
                                           "GetError",
                                           "GetFloatv",
                                           "GetIntegerv",
                                           "GetLightfv",
                                           "GetLightiv",
                                           "GetMapdv",
                                           "GetMapfv",
                                           "GetMapiv",
                                           "GetMaterialfv",
                                           "GetMaterialiv",
                                           "GetPixelMapfv",
                                           "GetPixelMapuiv",
                                           "GetPixelMapusv",
                                           "GetPolygonStipple",
                                           "GetString",
                                           "GetTexEnvfv",
                                           "GetTexEnviv",
                                           "GetTexGendv",
                                           "GetTexGenfv",
                                           "GetTexGeniv",
                                           "GetTexImage",
                                           "GetTexParameterfv",
                                           "GetTexParameteriv",
                                           "GetTexLevelParameterfv",
                                           "GetTexLevelParameteriv",
                                           "IsEnabled",
                                           "IsList",
                                           "Flush",
                                           "AreTexturesResident",
                                           "DeleteTextures",
                                           "GenTextures",
                                           "IsTexture"};
// Ties the array to the range that GlxRequestName tests: 146 - 101 + 1 = 46. An entry lost or
// added stops the build instead of shifting names or reading past the end.
static_assert(std::size(kSingleOps) == 46);

// Render opcodes 1 to 139, from CallList to Enable. Opcode 140 belongs to neither this array nor
// the next, which is why the two are separate.
constexpr std::string_view kRenderOps1[] = {
    "CallList",     "CallLists",    "ListBase",      "Begin",          "Bitmap",        "Color3bv",
    "Color3dv",     "Color3fv",     "Color3iv",      "Color3sv",       "Color3ubv",     "Color3uiv",
    "Color3usv",    "Color4bv",     "Color4dv",      "Color4fv",       "Color4iv",      "Color4sv",
    "Color4ubv",    "Color4uiv",    "Color4usv",     "EdgeFlagv",      "End",           "Indexdv",
    "Indexfv",      "Indexiv",      "Indexsv",       "Normal3bv",      "Normal3dv",     "Normal3fv",
    "Normal3iv",    "Normal3sv",    "RasterPos2dv",  "RasterPos2fv",   "RasterPos2iv",  "RasterPos2sv",
    "RasterPos3dv", "RasterPos3fv", "RasterPos3iv",  "RasterPos3sv",   "RasterPos4dv",  "RasterPos4fv",
    "RasterPos4iv", "RasterPos4sv", "Rectdv",        "Rectfv",         "Rectiv",        "Rectsv",
    "TexCoord1dv",  "TexCoord1fv",  "TexCoord1iv",   "TexCoord1sv",    "TexCoord2dv",   "TexCoord2fv",
    "TexCoord2iv",  "TexCoord2sv",  "TexCoord3dv",   "TexCoord3fv",    "TexCoord3iv",   "TexCoord3sv",
    "TexCoord4dv",  "TexCoord4fv",  "TexCoord4iv",   "TexCoord4sv",    "Vertex2dv",     "Vertex2fv",
    "Vertex2iv",    "Vertex2sv",    "Vertex3dv",     "Vertex3fv",      "Vertex3iv",     "Vertex3sv",
    "Vertex4dv",    "Vertex4fv",    "Vertex4iv",     "Vertex4sv",      "ClipPlane",     "ColorMaterial",
    "CullFace",     "Fogf",         "Fogfv",         "Fogi",           "Fogiv",         "FrontFace",
    "Hint",         "Lightf",       "Lightfv",       "Lighti",         "Lightiv",       "LightModelf",
    "LightModelfv", "LightModeli",  "LightModeliv",  "LineStipple",    "LineWidth",     "Materialf",
    "Materialfv",   "Materiali",    "Materialiv",    "PointSize",      "PolygonMode",   "PolygonStipple",
    "Scissor",      "ShadeModel",   "TexParameterf", "TexParameterfv", "TexParameteri", "TexParameteriv",
    "TexImage1D",   "TexImage2D",   "TexEnvf",       "TexEnvfv",       "TexEnvi",       "TexEnviv",
    "TexGend",      "TexGendv",     "TexGenf",       "TexGenfv",       "TexGeni",       "TexGeniv",
    "InitNames",    "LoadName",     "PassThrough",   "PopName",        "PushName",      "DrawBuffer",
    "Clear",        "ClearAccum",   "ClearIndex",    "ClearColor",     "ClearStencil",  "ClearDepth",
    "StencilMask",  "ColorMask",    "DepthMask",     "IndexMask",      "Accum",         "Disable",
    "Enable"};
// Must match the upper bound 139 in RenderWord, which is the only check before the array is
// indexed.
static_assert(std::size(kRenderOps1) == 139);

// Render opcodes 141 to 194, from PopAttrib to Indexubv.
constexpr std::string_view kRenderOps141[] = {
    "PopAttrib",    "PushAttrib",  "Map1d",         "Map1f",        "Map2d",          "Map2f",          "MapGrid1d",
    "MapGrid1f",    "MapGrid2d",   "MapGrid2f",     "EvalCoord1dv", "EvalCoord1fv",   "EvalCoord2dv",   "EvalCoord2fv",
    "EvalMesh1",    "EvalPoint1",  "EvalMesh2",     "EvalPoint2",   "AlphaFunc",      "BlendFunc",      "LogicOp",
    "StencilFunc",  "StencilOp",   "DepthFunc",     "PixelZoom",    "PixelTransferf", "PixelTransferi", "PixelMapfv",
    "PixelMapuiv",  "PixelMapusv", "ReadBuffer",    "CopyPixels",   "DrawPixels",     "DepthRange",     "Frustum",
    "LoadIdentity", "LoadMatrixf", "LoadMatrixd",   "MatrixMode",   "MultMatrixf",    "MultMatrixd",    "Ortho",
    "PopMatrix",    "PushMatrix",  "Rotated",       "Rotatef",      "Scaled",         "Scalef",         "Translated",
    "Translatef",   "Viewport",    "PolygonOffset", "DrawArrays",   "Indexubv"};
// 194 - 141 + 1 = 54, the range tested in RenderWord.
static_assert(std::size(kRenderOps141) == 54);

// Render opcodes from 4096 on. The array has no size check of its own, so its five entries and the
// bound 4100 in RenderWord have to be changed together.
constexpr std::string_view kRenderOps4096[] = {"BlendColorEXT", "BlendEquationEXT", "", "TexSubImage1D",
                                               "TexSubImage2D"};
// Render opcodes 4117 to 4122: BindTexture is 4117 and CopyTexSubImage2D is 4122. As above, the
// six entries and the bounds in RenderWord belong together.
constexpr std::string_view kRenderOps4117[] = {"BindTexture",    "PrioritizeTextures", "CopyTexImage1D",
                                               "CopyTexImage2D", "CopyTexSubImage1D",  "CopyTexSubImage2D"};

// One result buffer serves both lookups: a name stays valid until the next one. The converter runs in one thread;
// each thread has a buffer of its own, so that two conversions never write into each other's names.
thread_local std::array<char, 64> nameBuffer;

// Joins prefix and word in the thread's buffer. Neither argument may point into that buffer, since
// snprintf must not read what it is writing; the callers pass literals and array entries.
const char* Named(std::string_view prefix, std::string_view word) {
  // A string_view need not end in NUL, so each length is passed as the precision, which has to be
  // an int.
  std::snprintf(nameBuffer.data(), nameBuffer.size(), "%.*s%.*s", static_cast<int>(prefix.size()), prefix.data(),
                static_cast<int>(word.size()), word.data());
  return nameBuffer.data();
}

// The fallback for a number without a name, written to the same buffer: 50 gives
// "**GLX_EXTENSION** (50)".
const char* Unknown(uint32_t value) {
  // The cast matches %d, so values from 0x80000000 up print as negative numbers.
  std::snprintf(nameBuffer.data(), nameBuffer.size(), "**GLX_EXTENSION** (%d)", static_cast<int32_t>(value));
  return nameBuffer.data();
}

// Finds the bare word for a render opcode. The view points at constant text, so it outlives later
// lookups, unlike the composed names. An empty view means that there is no name; opcodes 0, 140,
// 195 to 4095, 4101 to 4116 and those above 4122 end there.
std::string_view RenderWord(uint32_t opcode) {
  if (opcode >= 1 && opcode <= 139) return kRenderOps1[opcode - 1];
  // Opcode 141 gives index 0 and 194 gives index 53, the last entry.
  if (opcode >= 141 && opcode <= 194) return kRenderOps141[opcode - 141];
  if (opcode >= 4096 && opcode <= 4100) return kRenderOps4096[opcode - 4096];
  if (opcode >= 4117 && opcode <= 4122) return kRenderOps4117[opcode - 4117];
  return {};
}

}  // namespace

// The two ranges have different prefixes: 5 becomes GLXMakeCurrent and 107 becomes
// GLsop_RenderMode. Numbers between and beyond them, such as 21 or 147, get the fallback text.
const char* GlxRequestName(uint32_t minorOpcode) {
  if (minorOpcode >= 1 && minorOpcode <= 20) return Named("GLX", kGlxRequests[minorOpcode - 1]);
  if (minorOpcode >= 101 && minorOpcode <= 146) return Named("GLsop_", kSingleOps[minorOpcode - 101]);
  return Unknown(minorOpcode);
}

// Writes no buffer, so a caller may test an opcode while it still holds a name from an earlier
// lookup.
bool IsKnownRenderOpcode(uint32_t renderOpcode) { return !RenderWord(renderOpcode).empty(); }

const char* GlRenderOpName(uint32_t renderOpcode) {
  const std::string_view word = RenderWord(renderOpcode);
  // Opcode 4 becomes GLrop_Begin; the emptiness test is the same as in IsKnownRenderOpcode, so the
  // two agree on which opcodes have names.
  return word.empty() ? Unknown(renderOpcode) : Named("GLrop_", word);
}

}  // namespace xserver::trace
