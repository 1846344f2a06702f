#include "xserver/ext/glx/gl_commands.h"

#include <windows.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <tuple>

namespace xserver::glx {
namespace {

template <class T>
T ReadField(std::span<const uint8_t> fields, size_t& offset) {
  T value;
  std::memcpy(&value, fields.data() + offset, sizeof value);  // GLX doubles are unaligned
  offset += sizeof value;
  return value;
}

void SwapInPlace(uint8_t* field, size_t size) { std::reverse(field, field + size); }

// A command whose fields are the parameters of one GL function, in order.
template <auto Function, class... Params>
struct Call {
  static constexpr std::array<uint8_t, sizeof...(Params)> kSizes{sizeof(Params)...};

  static void Run([[maybe_unused]] std::span<const uint8_t> fields) {
    [[maybe_unused]] size_t offset = 0;
    const std::tuple<Params...> arguments{ReadField<Params>(fields, offset)...};
    std::apply(Function, arguments);
  }
};

template <auto Function, class... Params>
constexpr GlCommand Row(uint16_t opcode, std::string_view name) {
  using C = Call<Function, Params...>;
  return {opcode, name, C::kSizes, nullptr, nullptr, &C::Run};
}

// The size of one list name of CallLists; 0 for a type that GL refuses.
size_t ListNameSize(GLenum type) {
  switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE:
      return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT:
    case GL_2_BYTES:
      return 2;
    case GL_3_BYTES:
      return 3;
    case GL_INT:
    case GL_UNSIGNED_INT:
    case GL_FLOAT:
    case GL_4_BYTES:
      return 4;
    default:
      return 0;
  }
}

constexpr std::array<uint8_t, 2> kCallListsSizes{4, 4};

int64_t CallListsBytes(std::span<const uint8_t> fields, bool) {
  size_t offset = 0;
  const auto n = ReadField<int32_t>(fields, offset);
  const auto type = ReadField<GLenum>(fields, offset);
  if (n < 0) return -1;
  return static_cast<int64_t>(n) * static_cast<int64_t>(std::max<size_t>(ListNameSize(type), 1));
}

void SwapCallLists(std::span<uint8_t> fields) {
  size_t offset = 0;
  const auto n = ReadField<int32_t>(fields, offset);
  const size_t size = ListNameSize(ReadField<GLenum>(fields, offset));
  // Only the types of 2 and 4 bytes hold numbers; the byte forms are strings of bytes.
  const bool numbers = size == 2 || size == 4;
  for (int32_t i = 0; numbers && i < n; ++i) SwapInPlace(fields.data() + offset + i * size, size);
}

void RunCallLists(std::span<const uint8_t> fields) {
  size_t offset = 0;
  const auto n = ReadField<int32_t>(fields, offset);
  const auto type = ReadField<GLenum>(fields, offset);
  glCallLists(n, type, fields.data() + offset);
}

constexpr GlCommand kCommands[] = {
    Row<&glCallList, GLuint>(1, "CallList"),
    {2, "CallLists", kCallListsSizes, &CallListsBytes, &SwapCallLists, &RunCallLists},
    Row<&glListBase, GLuint>(3, "ListBase"),
    Row<&glBegin, GLenum>(4, "Begin"),
    Row<&glColor3b, GLbyte, GLbyte, GLbyte>(6, "Color3bv"),
    Row<&glColor3d, GLdouble, GLdouble, GLdouble>(7, "Color3dv"),
    Row<&glColor3f, GLfloat, GLfloat, GLfloat>(8, "Color3fv"),
    Row<&glColor3i, GLint, GLint, GLint>(9, "Color3iv"),
    Row<&glColor3ub, GLubyte, GLubyte, GLubyte>(11, "Color3ubv"),
    Row<&glColor4d, GLdouble, GLdouble, GLdouble, GLdouble>(15, "Color4dv"),
    Row<&glColor4f, GLfloat, GLfloat, GLfloat, GLfloat>(16, "Color4fv"),
    Row<&glColor4ub, GLubyte, GLubyte, GLubyte, GLubyte>(19, "Color4ubv"),
    Row<&glEnd>(23, "End"),
    Row<&glNormal3d, GLdouble, GLdouble, GLdouble>(29, "Normal3dv"),
    Row<&glNormal3f, GLfloat, GLfloat, GLfloat>(30, "Normal3fv"),
    Row<&glRasterPos2f, GLfloat, GLfloat>(34, "RasterPos2fv"),
    Row<&glRasterPos3f, GLfloat, GLfloat, GLfloat>(38, "RasterPos3fv"),
    Row<&glRectf, GLfloat, GLfloat, GLfloat, GLfloat>(46, "Rectfv"),
    Row<&glRecti, GLint, GLint, GLint, GLint>(47, "Rectiv"),
    Row<&glTexCoord2f, GLfloat, GLfloat>(54, "TexCoord2fv"),
    Row<&glVertex2d, GLdouble, GLdouble>(65, "Vertex2dv"),
    Row<&glVertex2f, GLfloat, GLfloat>(66, "Vertex2fv"),
    Row<&glVertex2i, GLint, GLint>(67, "Vertex2iv"),
    Row<&glVertex3d, GLdouble, GLdouble, GLdouble>(69, "Vertex3dv"),
    Row<&glVertex3f, GLfloat, GLfloat, GLfloat>(70, "Vertex3fv"),
    Row<&glVertex3i, GLint, GLint, GLint>(71, "Vertex3iv"),
    Row<&glVertex4f, GLfloat, GLfloat, GLfloat, GLfloat>(74, "Vertex4fv"),
    Row<&glCullFace, GLenum>(79, "CullFace"),
    Row<&glFrontFace, GLenum>(84, "FrontFace"),
    Row<&glHint, GLenum, GLenum>(85, "Hint"),
    Row<&glLightf, GLenum, GLenum, GLfloat>(86, "Lightf"),
    Row<&glLightModeli, GLenum, GLint>(92, "LightModeli"),
    Row<&glLineWidth, GLfloat>(95, "LineWidth"),
    Row<&glMaterialf, GLenum, GLenum, GLfloat>(96, "Materialf"),
    Row<&glPointSize, GLfloat>(100, "PointSize"),
    Row<&glPolygonMode, GLenum, GLenum>(101, "PolygonMode"),
    Row<&glScissor, GLint, GLint, GLsizei, GLsizei>(103, "Scissor"),
    Row<&glShadeModel, GLenum>(104, "ShadeModel"),
    Row<&glTexParameteri, GLenum, GLenum, GLint>(107, "TexParameteri"),
    Row<&glTexEnvi, GLenum, GLenum, GLint>(113, "TexEnvi"),
    Row<&glDrawBuffer, GLenum>(126, "DrawBuffer"),
    Row<&glClear, GLbitfield>(127, "Clear"),
    Row<&glClearColor, GLclampf, GLclampf, GLclampf, GLclampf>(130, "ClearColor"),
    Row<&glClearStencil, GLint>(131, "ClearStencil"),
    Row<&glClearDepth, GLclampd>(132, "ClearDepth"),
    Row<&glStencilMask, GLuint>(133, "StencilMask"),
    Row<&glColorMask, GLboolean, GLboolean, GLboolean, GLboolean>(134, "ColorMask"),
    Row<&glDepthMask, GLboolean>(135, "DepthMask"),
    Row<&glDisable, GLenum>(138, "Disable"),
    Row<&glEnable, GLenum>(139, "Enable"),
    Row<&glPopAttrib>(141, "PopAttrib"),
    Row<&glPushAttrib, GLbitfield>(142, "PushAttrib"),
    Row<&glAlphaFunc, GLenum, GLclampf>(159, "AlphaFunc"),
    Row<&glBlendFunc, GLenum, GLenum>(160, "BlendFunc"),
    Row<&glLogicOp, GLenum>(161, "LogicOp"),
    Row<&glStencilFunc, GLenum, GLint, GLuint>(162, "StencilFunc"),
    Row<&glStencilOp, GLenum, GLenum, GLenum>(163, "StencilOp"),
    Row<&glDepthFunc, GLenum>(164, "DepthFunc"),
    Row<&glReadBuffer, GLenum>(171, "ReadBuffer"),
    Row<&glDepthRange, GLclampd, GLclampd>(174, "DepthRange"),
    Row<&glFrustum, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble>(175, "Frustum"),
    Row<&glLoadIdentity>(176, "LoadIdentity"),
    Row<&glMatrixMode, GLenum>(179, "MatrixMode"),
    Row<&glOrtho, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble>(182, "Ortho"),
    Row<&glPopMatrix>(183, "PopMatrix"),
    Row<&glPushMatrix>(184, "PushMatrix"),
    Row<&glRotated, GLdouble, GLdouble, GLdouble, GLdouble>(185, "Rotated"),
    Row<&glRotatef, GLfloat, GLfloat, GLfloat, GLfloat>(186, "Rotatef"),
    Row<&glScaled, GLdouble, GLdouble, GLdouble>(187, "Scaled"),
    Row<&glScalef, GLfloat, GLfloat, GLfloat>(188, "Scalef"),
    Row<&glTranslated, GLdouble, GLdouble, GLdouble>(189, "Translated"),
    Row<&glTranslatef, GLfloat, GLfloat, GLfloat>(190, "Translatef"),
    Row<&glViewport, GLint, GLint, GLsizei, GLsizei>(191, "Viewport"),
    Row<&glPolygonOffset, GLfloat, GLfloat>(192, "PolygonOffset"),
};

}  // namespace

size_t GlCommand::FixedBytes() const { return std::accumulate(fieldSizes.begin(), fieldSizes.end(), size_t{0}); }

const GlCommand* FindGlCommand(uint16_t opcode) {
  const auto row = std::ranges::find(kCommands, opcode, &GlCommand::opcode);
  return row == std::end(kCommands) ? nullptr : &*row;
}

void SwapFixedFields(const GlCommand& command, std::span<uint8_t> fields) {
  size_t offset = 0;
  for (const uint8_t size : command.fieldSizes) {
    SwapInPlace(fields.data() + offset, size);
    offset += size;
  }
}

}  // namespace xserver::glx
