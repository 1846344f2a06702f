/*
 * Runs GLX render commands on the current GL context. ExecuteGlCommand finds the opcode in a table
 * built from kExecutors and calls that row's function, which reads its parameters from the
 * command's bytes and hands them to GL. Plain commands are made from the Call and OptionalCall
 * templates; those with images, arrays or value vectors have functions of their own. Functions
 * that an older library may lack come from OptionalEntryPoints, filled at first use and shared
 * afterwards. A command must arrive long enough for its fields, with those fields in the server's
 * byte order.
 */
#include "xserver/ext/glx/gl_commands.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <vector>

#include "xserver/ext/glx/gl_counts.h"
#include "xserver/ext/glx/gl_vector.h"
#include "xserver/ext/glx/render_commands.h"

namespace xserver::glx {
namespace {

// The caller guarantees that `offset` plus the size of T lies within the fields, since nothing is
// checked here.
template <class T>
T ReadField(std::span<const uint8_t> fields, size_t offset) {
  T value;
  std::memcpy(&value, fields.data() + offset, sizeof value);  // GLX doubles are unaligned
  return value;
}

// Moves `offset` past the value, so that successive calls walk through packed fields without
// padding between them.
template <class T>
T ReadNext(std::span<const uint8_t> fields, size_t& offset) {
  const T value = ReadField<T>(fields, offset);
  offset += sizeof value;
  return value;
}

using Run = CommandEffect (*)(std::span<const uint8_t> fields, bool swapped);

// A command whose fields are the parameters of one GL function, in order.
template <auto Function, class... Params>
struct Call {
  static CommandEffect Run([[maybe_unused]] std::span<const uint8_t> fields, bool) {
    [[maybe_unused]] size_t offset = 0;
    // The braces matter: a braced list is evaluated from left to right, so each ReadNext takes the
    // field that belongs to its parameter. With parentheses the order would be unspecified and the
    // arguments could be mixed up.
    const std::tuple<Params...> arguments{ReadNext<Params>(fields, offset)...};
    std::apply(Function, arguments);
    return CommandEffect::None;
  }
};

// The same through an entry point looked up by name; skipped without it.
template <auto Member, class... Params>
struct OptionalCall {
  static CommandEffect Run([[maybe_unused]] std::span<const uint8_t> fields, bool) {
    // Member is a pointer to a member of OptionalGl, so the entry point is picked at run time
    // while its row in kExecutors stays a constant.
    const auto function = OptionalEntryPoints().*Member;
    if (!function) return CommandEffect::None;
    [[maybe_unused]] size_t offset = 0;
    const std::tuple<Params...> arguments{ReadNext<Params>(fields, offset)...};
    std::apply(function, arguments);
    return CommandEffect::None;
  }
};

// The commands whose fields stand in another order than GL's parameters.
void APIENTRY ClipPlaneWire(GLdouble a, GLdouble b, GLdouble c, GLdouble d, GLenum plane) {
  // GL takes the plane's coefficients as an array, whereas the command carries them as four
  // separate doubles ahead of the plane.
  const GLdouble equation[] = {a, b, c, d};
  glClipPlane(plane, equation);
}
// In this command and the two grid commands below, the doubles come before the 4-byte fields. The
// parameters follow the wire order, because Call reads them in the order in which they are
// declared.
void APIENTRY TexGendWire(GLdouble param, GLenum coord, GLenum name) { glTexGend(coord, name, param); }
void APIENTRY MapGrid1dWire(GLdouble u1, GLdouble u2, GLint un) { glMapGrid1d(un, u1, u2); }
void APIENTRY MapGrid2dWire(GLdouble u1, GLdouble u2, GLdouble v1, GLdouble v2, GLint un, GLint vn) {
  glMapGrid2d(un, u1, u2, vn, v1, v2);
}

// The effect tells the caller that kept lists were drawn, which the opcode's plain row in the
// command list would not report.
CommandEffect RunCallList(std::span<const uint8_t> fields, bool) {
  glCallList(ReadField<GLuint>(fields, 0));
  return CommandEffect::DrewLists;
}

CommandEffect RunCallLists(std::span<const uint8_t> fields, bool) {
  // The count stands at 0, the type of the list names at 4 and the names themselves from 8. GL
  // reads the names before glCallLists returns, so they can stay where they are in the request.
  glCallLists(ReadField<GLsizei>(fields, 0), ReadField<GLenum>(fields, 4), fields.data() + 8);
  return CommandEffect::DrewLists;
}

// A mesh of a few bytes could keep GL evaluating for hours, and every client waits meanwhile; no
// picture needs more points a side than this.
constexpr int64_t kLongestMeshSide = 1024;

// The sum is made in 64 bits, since `first` may lie close to the largest GLint. From 10 to 5000
// the end becomes 1034; from 10 to 20 it stays 20. An end below the start passes unchanged.
GLint MeshEnd(GLint first, GLint last) {
  return static_cast<GLint>(std::min<int64_t>(last, int64_t{first} + kLongestMeshSide));
}

CommandEffect RunEvalMesh1(std::span<const uint8_t> fields, bool) {
  const auto i1 = ReadField<GLint>(fields, 4);
  glEvalMesh1(ReadField<GLenum>(fields, 0), i1, MeshEnd(i1, ReadField<GLint>(fields, 8)));
  return CommandEffect::DrewLists;
}

// Each direction is limited by itself, so a mesh has at most 1024 steps in i and 1024 in j.
CommandEffect RunEvalMesh2(std::span<const uint8_t> fields, bool) {
  const auto i1 = ReadField<GLint>(fields, 4);
  const auto j1 = ReadField<GLint>(fields, 12);
  glEvalMesh2(ReadField<GLenum>(fields, 0), i1, MeshEnd(i1, ReadField<GLint>(fields, 8)), j1,
              MeshEnd(j1, ReadField<GLint>(fields, 16)));
  return CommandEffect::DrewLists;
}

// The values that a parameter name stands for, copied into room for any name that GL may know
// better than the server, so that GL never reads beyond the command.
template <class T>
std::array<T, 16> VectorValues(std::span<const uint8_t> fields, size_t at) {
  std::array<T, 16> values{};
  // The inner minimum keeps the subtraction from wrapping when `at` lies beyond the end; nothing
  // is copied then. With 24 bytes of fields and `at` 8, 16 bytes are copied: four floats, followed
  // by twelve zeros. Anything beyond 16 values is cut off.
  const size_t bytes = std::min(fields.size() - std::min(fields.size(), at), sizeof values);
  std::memcpy(values.data(), fields.data() + at, bytes);
  return values;
}

template <class T, void(APIENTRY* Function)(GLenum, const T*)>
CommandEffect RunNameVector(std::span<const uint8_t> fields, bool) {
  // The temporary array lives until the end of the full expression, hence until GL has returned.
  // Its pointer must not be kept for a later statement.
  Function(ReadField<GLenum>(fields, 0), VectorValues<T>(fields, 4).data());
  return CommandEffect::None;
}

template <class T, void(APIENTRY* Function)(GLenum, GLenum, const T*)>
CommandEffect RunTargetNameVector(std::span<const uint8_t> fields, bool) {
  Function(ReadField<GLenum>(fields, 0), ReadField<GLenum>(fields, 4), VectorValues<T>(fields, 8).data());
  return CommandEffect::None;
}

// The pixel-store header of the image commands sets the unpack modes. A client of the other byte
// order sent its components in its own order, which the swap-bytes mode turns.
void Unpack(std::span<const uint8_t> fields, bool swapped) {
  // The inequality works as an exclusive or. A client of the other byte order that sent 0 gets
  // swapping switched on; one that sent 1 had already asked for the opposite of its own order, so
  // swapping goes off.
  glPixelStorei(GL_UNPACK_SWAP_BYTES, (fields[0] != 0) != swapped);
  glPixelStorei(GL_UNPACK_LSB_FIRST, fields[1]);
  // These modes stay in the context after the command. Every image command here calls Unpack
  // before its GL call and sets all six anew, so none depends on what an earlier one left behind.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, ReadField<GLint>(fields, 4));
  glPixelStorei(GL_UNPACK_SKIP_ROWS, ReadField<GLint>(fields, 8));
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, ReadField<GLint>(fields, 12));
  glPixelStorei(GL_UNPACK_ALIGNMENT, ReadField<GLint>(fields, 16));
}

// Two flag bytes, two bytes that are not read, and four 4-byte integers: 2 + 2 + 16 = 20.
constexpr size_t kPixelHeaderBytes = 20;

// After the header come width, height, the origin's two floats and the two floats by which the
// raster position moves; the bits start at 20 + 6 * 4 = 44.
CommandEffect RunBitmap(std::span<const uint8_t> fields, bool swapped) {
  Unpack(fields, swapped);
  glBitmap(ReadField<GLsizei>(fields, 20), ReadField<GLsizei>(fields, 24), ReadField<GLfloat>(fields, 28),
           ReadField<GLfloat>(fields, 32), ReadField<GLfloat>(fields, 36), ReadField<GLfloat>(fields, 40),
           fields.data() + 44);
  return CommandEffect::None;
}

CommandEffect RunPolygonStipple(std::span<const uint8_t> fields, bool swapped) {
  Unpack(fields, swapped);
  glPolygonStipple(fields.data() + kPixelHeaderBytes);
  return CommandEffect::None;
}

// Width, height, format and type take 16 bytes after the header, which puts the pixels at 36.
CommandEffect RunDrawPixels(std::span<const uint8_t> fields, bool swapped) {
  Unpack(fields, swapped);
  glDrawPixels(ReadField<GLsizei>(fields, 20), ReadField<GLsizei>(fields, 24), ReadField<GLenum>(fields, 28),
               ReadField<GLenum>(fields, 32), fields.data() + 36);
  return CommandEffect::None;
}

// The header's 20 bytes and eight 4-byte fields, from target to type, make 52.
constexpr size_t kTexImageAt = 52;
// The layout has one more 4-byte field, at 52, which is not read; the image therefore begins at
// 56.
constexpr size_t kTexSubImageAt = 56;

// A texture command without image bytes makes the texture with undefined contents.
const uint8_t* TexImage(std::span<const uint8_t> fields) {
  return fields.size() > kTexImageAt ? fields.data() + kTexImageAt : nullptr;
}

// Shares the layout of the 2D command. The height at 36 has no counterpart in the 1D function and
// is passed over.
CommandEffect RunTexImage1D(std::span<const uint8_t> fields, bool swapped) {
  Unpack(fields, swapped);
  glTexImage1D(ReadField<GLenum>(fields, 20), ReadField<GLint>(fields, 24), ReadField<GLint>(fields, 28),
               ReadField<GLsizei>(fields, 32), ReadField<GLint>(fields, 40), ReadField<GLenum>(fields, 44),
               ReadField<GLenum>(fields, 48), TexImage(fields));
  return CommandEffect::None;
}

CommandEffect RunTexImage2D(std::span<const uint8_t> fields, bool swapped) {
  Unpack(fields, swapped);
  glTexImage2D(ReadField<GLenum>(fields, 20), ReadField<GLint>(fields, 24), ReadField<GLint>(fields, 28),
               ReadField<GLsizei>(fields, 32), ReadField<GLsizei>(fields, 36), ReadField<GLint>(fields, 40),
               ReadField<GLenum>(fields, 44), ReadField<GLenum>(fields, 48), TexImage(fields));
  return CommandEffect::None;
}

// As in the 2D layout, the y offset stands at 32 and the height at 40; both are skipped here. The
// entry point is tested before Unpack, so a command that cannot run leaves the unpack modes alone.
CommandEffect RunTexSubImage1D(std::span<const uint8_t> fields, bool swapped) {
  const auto function = OptionalEntryPoints().texSubImage1D;
  if (!function) return CommandEffect::None;
  Unpack(fields, swapped);
  function(ReadField<GLenum>(fields, 20), ReadField<GLint>(fields, 24), ReadField<GLint>(fields, 28),
           ReadField<GLsizei>(fields, 36), ReadField<GLenum>(fields, 44), ReadField<GLenum>(fields, 48),
           fields.data() + kTexSubImageAt);
  return CommandEffect::None;
}

CommandEffect RunTexSubImage2D(std::span<const uint8_t> fields, bool swapped) {
  const auto function = OptionalEntryPoints().texSubImage2D;
  if (!function) return CommandEffect::None;
  Unpack(fields, swapped);
  function(ReadField<GLenum>(fields, 20), ReadField<GLint>(fields, 24), ReadField<GLint>(fields, 28),
           ReadField<GLint>(fields, 32), ReadField<GLsizei>(fields, 36), ReadField<GLsizei>(fields, 40),
           ReadField<GLenum>(fields, 44), ReadField<GLenum>(fields, 48), fields.data() + kTexSubImageAt);
  return CommandEffect::None;
}

// Values of the command where they stand, or copied to their own boundary into `copy` where they
// are not on it (GLX doubles mostly are not).
template <class T>
const T* ValuesAt(std::span<const uint8_t> fields, size_t at, size_t count, std::vector<T>& copy) {
  // The address is tested rather than `at`, because the fields themselves may begin on any
  // boundary. The result points either into the request or into `copy`, so both must live until GL
  // has read the values. The caller answers for `count` values being present.
  const uint8_t* values = fields.data() + at;
  if (reinterpret_cast<uintptr_t>(values) % alignof(T) == 0) return reinterpret_cast<const T*>(values);
  copy.resize(count);
  std::memcpy(copy.data(), values, count * sizeof(T));
  return copy.data();
}

template <class T, void(APIENTRY* Function)(GLenum, T, T, GLint, GLint, const T*)>
void Map1(GLenum target, T u1, T u2, GLint order, std::span<const uint8_t> fields, size_t at) {
  const GLint components = static_cast<GLint>(MapComponents(target));
  // A target without components or an order below 1 ends here, before the order is turned into a
  // size_t, where a negative one would become an enormous count.
  if (order <= 0 || components <= 0) return;
  std::vector<T> copy;
  // The control points lie packed, so the stride equals the component count. Target 0x0D97 has 3
  // components; with order 4, 12 values are read.
  Function(target, u1, u2, components, order, ValuesAt<T>(fields, at, size_t(components) * size_t(order), copy));
}

// The double form puts both limits first, at 0 and 8, then the target at 16 and the order at 20;
// the points begin at 24. The float form below begins with the target instead, so the offsets of
// one cannot be reused for the other.
CommandEffect RunMap1d(std::span<const uint8_t> fields, bool) {
  Map1<GLdouble, &glMap1d>(ReadField<GLenum>(fields, 16), ReadField<GLdouble>(fields, 0),
                           ReadField<GLdouble>(fields, 8), ReadField<GLint>(fields, 20), fields, 24);
  return CommandEffect::None;
}

CommandEffect RunMap1f(std::span<const uint8_t> fields, bool) {
  Map1<GLfloat, &glMap1f>(ReadField<GLenum>(fields, 0), ReadField<GLfloat>(fields, 4), ReadField<GLfloat>(fields, 8),
                          ReadField<GLint>(fields, 12), fields, 16);
  return CommandEffect::None;
}

template <class T, void(APIENTRY* Function)(GLenum, T, T, GLint, GLint, T, T, GLint, GLint, const T*)>
void Map2(GLenum target, T u1, T u2, GLint uOrder, T v1, T v2, GLint vOrder, std::span<const uint8_t> fields,
          size_t at) {
  const GLint components = static_cast<GLint>(MapComponents(target));
  if (uOrder <= 0 || vOrder <= 0 || components <= 0) return;
  std::vector<T> copy;
  // The product is formed in size_t, because three factors could exceed a 32-bit integer.
  const T* points = ValuesAt<T>(fields, at, size_t(components) * size_t(uOrder) * size_t(vOrder), copy);
  // Points along v lie next to each other, and a step along u passes a whole row of them. With 3
  // components, uOrder 2 and vOrder 4, the v stride is 3, the u stride 12, and 24 values are read.
  Function(target, u1, u2, components * vOrder, uOrder, v1, v2, components, vOrder, points);
}

// Four doubles and three 4-byte fields put the points at 44, which is no multiple of 8. When the
// fields start on an 8-byte boundary, ValuesAt therefore has to copy the points.
CommandEffect RunMap2d(std::span<const uint8_t> fields, bool) {
  Map2<GLdouble, &glMap2d>(ReadField<GLenum>(fields, 32), ReadField<GLdouble>(fields, 0),
                           ReadField<GLdouble>(fields, 8), ReadField<GLint>(fields, 36),
                           ReadField<GLdouble>(fields, 16), ReadField<GLdouble>(fields, 24),
                           ReadField<GLint>(fields, 40), fields, 44);
  return CommandEffect::None;
}

CommandEffect RunMap2f(std::span<const uint8_t> fields, bool) {
  Map2<GLfloat, &glMap2f>(ReadField<GLenum>(fields, 0), ReadField<GLfloat>(fields, 4), ReadField<GLfloat>(fields, 8),
                          ReadField<GLint>(fields, 12), ReadField<GLfloat>(fields, 16), ReadField<GLfloat>(fields, 20),
                          ReadField<GLint>(fields, 24), fields, 28);
  return CommandEffect::None;
}

template <class T, void(APIENTRY* Function)(GLenum, GLsizei, const T*)>
CommandEffect RunPixelMap(std::span<const uint8_t> fields, bool) {
  const auto size = ReadField<GLsizei>(fields, 4);
  std::vector<T> copy;
  // A negative size reaches GL unchanged, and GL answers it with an error; only the count for the
  // copy is raised to 0, so that the vector is not resized to a huge length.
  Function(ReadField<GLenum>(fields, 0), size, ValuesAt<T>(fields, 8, size_t(std::max(size, 0)), copy));
  return CommandEffect::None;
}

// Each array is enabled only for the draw, so that no pointer into this request outlives it.
CommandEffect RunDrawArrays(std::span<const uint8_t> fields, bool) {
  const OptionalGl& gl = OptionalEntryPoints();
  // The entry points are present all together or not at all, so this one test also covers the
  // pointer and client-state functions used below.
  if (!gl.drawArrays) return CommandEffect::None;
  const auto vertices = ReadField<GLsizei>(fields, 0);
  const auto count = static_cast<size_t>(ReadField<GLint>(fields, 4));
  const auto mode = ReadField<GLenum>(fields, 8);
  GLsizei stride = 0;
  // The arrays are interleaved: each vertex holds one padded element of every array, so the stride
  // is the sum of them all. Padded elements of 12 and 4 bytes give a stride of 16, with the second
  // array starting 12 bytes after the first.
  for (size_t i = 0; i < count; ++i) stride += static_cast<GLsizei>(PaddedElementBytes(ArrayAt(fields, i)));
  // The vertex data follows the fixed fields and one description for each array.
  const uint8_t* element = fields.data() + kDrawArraysFixedBytes + count * kArrayDescriptionBytes;
  std::vector<GLenum> enabled;
  for (size_t i = 0; i < count; ++i) {
    const ArrayDescription array = ArrayAt(fields, i);
    const auto values = static_cast<GLint>(array.values);
    bool known = true;
    switch (array.kind) {
      case kVertexArray:
        gl.vertexPointer(values, array.type, stride, element);
        break;
      case kNormalArray:
        gl.normalPointer(array.type, stride, element);
        break;
      case kColorArray:
        gl.colorPointer(values, array.type, stride, element);
        break;
      case kIndexArray:
        gl.indexPointer(array.type, stride, element);
        break;
      case kTexCoordArray:
        gl.texCoordPointer(values, array.type, stride, element);
        break;
      case kEdgeFlagArray:
        gl.edgeFlagPointer(stride, element);
        break;
      default:
        // An array of unknown kind is neither set nor enabled, yet its bytes count in the stride
        // and `element` still moves past it, so that the arrays behind it keep their places.
        known = false;
        break;
    }
    if (known) {
      gl.enableClientState(array.kind);
      enabled.push_back(array.kind);
    }
    element += PaddedElementBytes(array);
  }
  // The first vertex is 0 because each pointer already addresses the data of the command's first
  // vertex.
  gl.drawArrays(mode, 0, vertices);
  for (const GLenum kind : enabled) gl.disableClientState(kind);
  return CommandEffect::None;
}

CommandEffect RunPrioritizeTextures(std::span<const uint8_t> fields, bool) {
  const auto function = OptionalEntryPoints().prioritizeTextures;
  const auto n = ReadField<GLsizei>(fields, 0);
  // Turning away n below 1 also keeps the conversions to size_t below from wrapping.
  if (!function || n <= 0) return CommandEffect::None;
  // Names and priorities may each need a copy, and both must exist during the same call, hence two
  // buffers. The priorities follow the names: with n = 3 they begin at 4 + 12 = 16.
  std::vector<GLuint> namesCopy;
  std::vector<GLclampf> prioritiesCopy;
  function(n, ValuesAt<GLuint>(fields, 4, size_t(n), namesCopy),
           ValuesAt<GLclampf>(fields, 4 + size_t(n) * 4, size_t(n), prioritiesCopy));
  return CommandEffect::None;
}

struct Executor {
  uint16_t opcode;
  Run run;
};

// GL_FIELD keeps only a field's type, so the fields of a list row become the Params of its Call;
// __VA_OPT__ drops the comma for a command without fields. Order matters: a later row replaces an
// earlier one of the same opcode, so the rows written out below must stay behind the included
// list.
constexpr Executor kExecutors[] = {
#define GL_FIELD(type, label, line) type
#define GL_COMMAND(opcode, name, function, ...) {opcode, &Call<&function __VA_OPT__(, ) __VA_ARGS__>::Run},
#define GL_OPTIONAL_COMMAND(opcode, name, member, ...) \
  {opcode, &OptionalCall<&OptionalGl::member __VA_OPT__(, ) __VA_ARGS__>::Run},
#include "xserver/ext/glx/gl_command_list.inc"
#undef GL_OPTIONAL_COMMAND
#undef GL_COMMAND
#undef GL_FIELD
    // These rows replace those of the list for the commands that draw what display lists and
    // evaluators keep.
    {1, &RunCallList},
    {2, &RunCallLists},
    {5, &RunBitmap},
    {81, &RunNameVector<GLfloat, &glFogfv>},
    {83, &RunNameVector<GLint, &glFogiv>},
    {87, &RunTargetNameVector<GLfloat, &glLightfv>},
    {89, &RunTargetNameVector<GLint, &glLightiv>},
    {91, &RunNameVector<GLfloat, &glLightModelfv>},
    {93, &RunNameVector<GLint, &glLightModeliv>},
    {97, &RunTargetNameVector<GLfloat, &glMaterialfv>},
    {99, &RunTargetNameVector<GLint, &glMaterialiv>},
    {102, &RunPolygonStipple},
    {106, &RunTargetNameVector<GLfloat, &glTexParameterfv>},
    {108, &RunTargetNameVector<GLint, &glTexParameteriv>},
    {109, &RunTexImage1D},
    {110, &RunTexImage2D},
    {112, &RunTargetNameVector<GLfloat, &glTexEnvfv>},
    {114, &RunTargetNameVector<GLint, &glTexEnviv>},
    {116, &RunTargetNameVector<GLdouble, &glTexGendv>},
    {118, &RunTargetNameVector<GLfloat, &glTexGenfv>},
    {120, &RunTargetNameVector<GLint, &glTexGeniv>},
    {143, &RunMap1d},
    {144, &RunMap1f},
    {145, &RunMap2d},
    {146, &RunMap2f},
    {155, &RunEvalMesh1},
    {157, &RunEvalMesh2},
    {168, &RunPixelMap<GLfloat, &glPixelMapfv>},
    {169, &RunPixelMap<GLuint, &glPixelMapuiv>},
    {170, &RunPixelMap<GLushort, &glPixelMapusv>},
    {173, &RunDrawPixels},
    {193, &RunDrawArrays},
    {4099, &RunTexSubImage1D},
    {4100, &RunTexSubImage2D},
    {4116, &RunDrawArrays},
    {4118, &RunPrioritizeTextures},
};

// The type is taken from the member, so the compiler cannot notice a name paired with the wrong
// member. A name that the library does not export leaves the member null.
template <class Function>
void Find(HMODULE library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

OptionalGl LoadOptionalEntryPoints() {
  OptionalGl gl{};
  const HMODULE library = GetModuleHandleA("OPENGL32.DLL");  // the program imports it
  if (!library) return {};
  Find(library, "glAreTexturesResident", gl.areTexturesResident);
  Find(library, "glDeleteTextures", gl.deleteTextures);
  Find(library, "glGenTextures", gl.genTextures);
  Find(library, "glIsTexture", gl.isTexture);
  Find(library, "glArrayElement", gl.arrayElement);
  Find(library, "glBindTexture", gl.bindTexture);
  Find(library, "glCopyTexImage1D", gl.copyTexImage1D);
  Find(library, "glCopyTexImage2D", gl.copyTexImage2D);
  Find(library, "glCopyTexSubImage1D", gl.copyTexSubImage1D);
  Find(library, "glCopyTexSubImage2D", gl.copyTexSubImage2D);
  Find(library, "glDrawArrays", gl.drawArrays);
  Find(library, "glDrawElements", gl.drawElements);
  Find(library, "glNormalPointer", gl.normalPointer);
  Find(library, "glTexCoordPointer", gl.texCoordPointer);
  Find(library, "glVertexPointer", gl.vertexPointer);
  Find(library, "glColorPointer", gl.colorPointer);
  Find(library, "glIndexPointer", gl.indexPointer);
  Find(library, "glEdgeFlagPointer", gl.edgeFlagPointer);
  Find(library, "glPolygonOffset", gl.polygonOffset);
  Find(library, "glPrioritizeTextures", gl.prioritizeTextures);
  Find(library, "glTexSubImage1D", gl.texSubImage1D);
  Find(library, "glTexSubImage2D", gl.texSubImage2D);
  Find(library, "glEnableClientState", gl.enableClientState);
  Find(library, "glDisableClientState", gl.disableClientState);
  // Reads the structure as an array of pointers. This holds only while every member of OptionalGl
  // is a single pointer; a member of another kind would upset both the count and the test.
  const auto* slots = reinterpret_cast<const void* const*>(&gl);
  const bool all = std::all_of(slots, slots + sizeof gl / sizeof(void*), [](const void* slot) { return slot; });
  // One missing function discards the rest, so a partly filled table is never handed out.
  return all ? gl : OptionalGl{};
}

}  // namespace

const OptionalGl& OptionalEntryPoints() {
  // The language runs this initializer once, at the first call, even when several threads arrive
  // together. A failed lookup is kept as well and not tried again.
  static const OptionalGl gl = LoadOptionalEntryPoints();
  return gl;
}

CommandEffect ExecuteGlCommand(uint16_t opcode, std::span<const uint8_t> fields, bool swapped) {
  static const auto kByOpcode = [] {
    // The braces set every slot to null, which marks an opcode without a function.
    std::array<Run, kRenderOpcodeLimit> runs{};
    // Rows are stored in order, which lets the last one for an opcode win. The index is unchecked,
    // so kRenderOpcodeLimit must exceed every opcode in kExecutors, 4118 among them.
    for (const Executor& row : kExecutors) runs[row.opcode] = row.run;
    return runs;
  }();
  // The limit is tested first, since the table must not be indexed beyond its end. An opcode
  // without a row does nothing and reports None.
  if (opcode >= kRenderOpcodeLimit || !kByOpcode[opcode]) return CommandEffect::None;
  return kByOpcode[opcode](fields, swapped);
}

}  // namespace xserver::glx
