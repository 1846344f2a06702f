// The single operations: GL calls that a client sends one a request, most of them for an answer.
// Every reply is built in a zeroed heap buffer that holds what GL writes, bounded by the size of the
// longest request, and swapped for a client of the other byte order by the sizes of its values.
#include <windows.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "xserver/core/connection/request_reader.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/ext/glx/extension_lists.h"
#include "xserver/ext/glx/gl_commands.h"
#include "xserver/ext/glx/gl_counts.h"
#include "xserver/ext/glx/glx_context.h"

namespace xserver::glx {
namespace {

constexpr uint64_t kLongestReply = uint64_t{kMaxBigRequestLength} * kUnitSize;
constexpr size_t kRoomForAnyName = 64;  // more values than GL writes for any single state name
// GL makes an object for each list or texture name that it gives, and visits each name of a range
// that it deletes: one request could keep it busy for minutes while every client waits. No program
// asks for more at once than these.
constexpr GLsizei kMostNamesMade = 1 << 16;
constexpr GLsizei kMostListsDeleted = 1 << 20;

// The fixed part of every single reply: a return value, a count, and one value where the count is 1.
struct SingleReply {
  ReplyHeader header{};
  uint32_t value{};
  uint32_t count{};
  std::array<uint8_t, 16> datum{};  // already in the client's byte order
};

// The parameters of the request, each 4 bytes, read in the server's byte order.
class Params {
 public:
  explicit Params(std::span<const uint8_t> body) : body_(body) {}
  bool Has(size_t words) const { return body_.size() >= words * 4; }
  template <class T = uint32_t>
  T At(size_t word) const {
    T value;
    std::memcpy(&value, body_.data() + word * 4, sizeof value);
    return value;
  }
  uint8_t Byte(size_t offset) const { return offset < body_.size() ? body_[offset] : 0; }
  std::span<const uint8_t> From(size_t word) const { return body_.subspan(word * 4); }

 private:
  std::span<const uint8_t> body_;
};

// Values of `size` bytes in the client's byte order.
void ToClientOrder(ClientRec& client, std::span<uint8_t> bytes, size_t size) {
  if (!client.swapped || size < 2) return;
  for (size_t at = 0; at + size <= bytes.size(); at += size)
    std::reverse(bytes.begin() + at, bytes.begin() + at + size);
}

Status Reply(ClientRec& client, SingleReply reply, std::span<const uint8_t> data = {}) {
  BeginReply(client, reply, data.size());
  if (!data.empty()) WriteReplyBytes(client, data);
  return Success;
}

Status ReplyValue(ClientRec& client, uint32_t value) { return Reply(client, {.value = value}); }

// The get form: one value travels in the reply itself, more behind it.
template <class T>
Status ReplyValues(ClientRec& client, const T* values, uint32_t count, uint32_t value = 0) {
  SingleReply reply{.value = value, .count = count};
  if (count == 1) {
    std::memcpy(reply.datum.data(), values, sizeof(T));
    ToClientOrder(client, std::span(reply.datum).first(sizeof(T)), sizeof(T));
    return Reply(client, reply);
  }
  std::vector<uint8_t> data(size_t{count} * sizeof(T));
  std::memcpy(data.data(), values, data.size());
  ToClientOrder(client, data, sizeof(T));
  return Reply(client, reply, data);
}

// A zeroed buffer with room for `count` values and for whatever GL may write beyond what the
// server knows of a name.
template <class T>
std::optional<std::vector<T>> Room(uint64_t count) {
  if (count * sizeof(T) > kLongestReply) return std::nullopt;
  return std::vector<T>(static_cast<size_t>(count) + kRoomForAnyName);
}

template <class T>
Status GetState(ClientRec& client, const Params& params, void(APIENTRY* get)(GLenum, T*)) {
  if (!params.Has(1)) return BadLength;
  const GLenum name = params.At(0);
  const uint32_t count = GetParamCount(name);
  std::vector<T> values(std::max<size_t>(count, kRoomForAnyName));
  get(name, values.data());
  return ReplyValues(client, values.data(), count);
}

template <class T>
Status GetFamily(ClientRec& client, const Params& params, ParamFamily family, void(APIENTRY* get)(GLenum, GLenum, T*)) {
  if (!params.Has(2)) return BadLength;
  const GLenum name = params.At(1);
  std::vector<T> values(kRoomForAnyName);
  get(params.At(0), name, values.data());
  return ReplyValues(client, values.data(), FamilyCount(family, name));
}

// The GL's own material gets know no AMBIENT_AND_DIFFUSE.
uint32_t MaterialGetCount(GLenum name) { return name == 0x1602 ? 0 : FamilyCount(ParamFamily::Material, name); }

template <class T>
Status GetMaterial(ClientRec& client, const Params& params, void(APIENTRY* get)(GLenum, GLenum, T*)) {
  if (!params.Has(2)) return BadLength;
  const GLenum name = params.At(1);
  std::vector<T> values(kRoomForAnyName);
  get(params.At(0), name, values.data());
  return ReplyValues(client, values.data(), MaterialGetCount(name));
}

uint64_t MapValueCount(GLenum target, GLenum query) {
  const uint64_t components = MapComponents(target);
  if (components == 0) return 0;
  const bool twoD = IsMap2Target(target);
  switch (query) {
    case kGlCoeff: {
      std::array<GLint, 2> orders{};
      glGetMapiv(target, GL_ORDER, orders.data());
      const uint64_t u = uint64_t(std::max(orders[0], 0));
      const uint64_t v = twoD ? uint64_t(std::max(orders[1], 0)) : 1;
      return components * u * v;
    }
    case kGlOrder:
      return twoD ? 2 : 1;
    case kGlDomain:
      return twoD ? 4 : 2;
    default:
      return 0;
  }
}

template <class T>
Status GetMap(ClientRec& client, const Params& params, void(APIENTRY* get)(GLenum, GLenum, T*)) {
  if (!params.Has(2)) return BadLength;
  const GLenum target = params.At(0);
  const GLenum query = params.At(1);
  const uint64_t count = MapValueCount(target, query);
  auto values = Room<T>(count);
  if (!values) return BadAlloc;
  get(target, query, values->data());
  return ReplyValues(client, values->data(), static_cast<uint32_t>(count));
}

// The size of a pixel map is GL's, by the matching size name.
template <class T>
Status GetPixelMap(ClientRec& client, const Params& params, void(APIENTRY* get)(GLenum, T*)) {
  constexpr GLenum kFirstMap = GL_PIXEL_MAP_I_TO_I;
  constexpr GLenum kMapCount = 10;
  if (!params.Has(1)) return BadLength;
  const GLenum map = params.At(0);
  GLint size = 0;
  if (map >= kFirstMap && map < kFirstMap + kMapCount)
    glGetIntegerv(GL_PIXEL_MAP_I_TO_I_SIZE + (map - kFirstMap), &size);
  auto values = Room<T>(uint64_t(std::max(size, 0)));
  if (!values) return BadAlloc;
  get(map, values->data());
  return ReplyValues(client, values->data(), static_cast<uint32_t>(std::max(size, 0)));
}

template <class T>
Status GetTexLevelParameter(ClientRec& client, const Params& params, void(APIENTRY* get)(GLenum, GLint, GLenum, T*)) {
  if (!params.Has(3)) return BadLength;
  std::vector<T> values(kRoomForAnyName);
  get(params.At(0), params.At<GLint>(1), params.At(2), values.data());
  return ReplyValues(client, values.data(), 1);
}

PixelStore PackStore() {
  PixelStore store;
  glGetIntegerv(GL_PACK_ROW_LENGTH, &store.rowLength);
  glGetIntegerv(GL_PACK_SKIP_ROWS, &store.skipRows);
  glGetIntegerv(GL_PACK_SKIP_PIXELS, &store.skipPixels);
  glGetIntegerv(GL_PACK_ALIGNMENT, &store.alignment);
  return store;
}

// The image that GL packs under the current modes; a client of the other byte order gets its
// components turned unless it asked for them turned. Empty for a format or type that the server does
// not know, which GL is then not given room for; nullopt for an image too big for a reply.
std::optional<std::vector<uint8_t>> PackedImage(ClientRec& client, GLenum format, GLenum type, GLsizei width,
                                                GLsizei height, bool swapBytes) {
  const PixelStore store = PackStore();
  glPixelStorei(GL_PACK_SWAP_BYTES, swapBytes != client.swapped);
  if (!ImageBytes(store, format, type, 1, 1)) return std::vector<uint8_t>{};
  const std::optional<uint64_t> bytes = PaddedImageBytes(store, format, type, width, height);
  if (!bytes || *bytes > kLongestReply) return std::nullopt;
  return std::vector<uint8_t>(static_cast<size_t>(*bytes));
}

constexpr size_t kReadPixelsFlagsAt = 24;

// GL answers a format, type or size that it refuses with an error for GetError, and the client gets
// no pixels; an empty read lets GL judge them without writing anything.
Status ReadPixels(ClientRec& client, const Params& params) {
  if (!params.Has(6)) return BadLength;
  const auto width = params.At<GLsizei>(2);
  const auto height = params.At<GLsizei>(3);
  const GLenum format = params.At(4);
  const GLenum type = params.At(5);
  auto image =
      PackedImage(client, format, type, std::max(width, 0), std::max(height, 0), params.Byte(kReadPixelsFlagsAt) != 0);
  if (!image) return client.Fail(BadAlloc, static_cast<XID>(width));
  glPixelStorei(GL_PACK_LSB_FIRST, params.Byte(kReadPixelsFlagsAt + 1));
  if (image->empty())
    glReadPixels(params.At<GLint>(0), params.At<GLint>(1), std::min(width, 0), std::min(height, 0), format, type,
                 nullptr);
  else
    glReadPixels(params.At<GLint>(0), params.At<GLint>(1), width, height, format, type, image->data());
  return Reply(client, {}, *image);
}

// The size is GL's own, whatever bound the texture since: GL writes the image of the texture that is
// bound now, and a size remembered from an earlier TexImage could be that of another texture object.
// A level outside the texture stack depth answers an empty image.
Status GetTexImage(ClientRec& client, const Params& params) {
  constexpr size_t kFlagsAt = 16;
  if (!params.Has(4)) return BadLength;
  const GLenum target = params.At(0);
  const auto level = params.At<GLint>(1);
  const GLenum format = params.At(2);
  const GLenum type = params.At(3);
  if (!TextureLevelInRange(level)) return Reply(client, {});
  GLint width = 0;
  GLint height = 0;
  glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(target, level, GL_TEXTURE_HEIGHT, &height);
  if (target == kGlTexture1D) height = 1;
  width = std::max(width, 0);
  height = std::max(height, 0);
  auto image = PackedImage(client, format, type, width, height, params.Byte(kFlagsAt) != 0);
  if (!image) return client.Fail(BadAlloc, static_cast<XID>(width));
  if (!image->empty()) glGetTexImage(target, level, format, type, image->data());
  SingleReply reply{};
  const std::array<int32_t, 2> size{width, height};
  std::memcpy(reply.datum.data(), size.data(), sizeof size);
  ToClientOrder(client, std::span(reply.datum).first(sizeof size), 4);
  return Reply(client, reply, *image);
}

Status GetPolygonStipple(ClientRec& client, const Params& params) {
  constexpr int32_t kStippleSize = 32;
  auto image = PackedImage(client, kGlColorIndex, kGlBitmap, kStippleSize, kStippleSize, false);
  if (!image) return BadAlloc;
  glPixelStorei(GL_PACK_LSB_FIRST, params.Byte(0));
  glGetPolygonStipple(image->data());
  return Reply(client, {}, *image);
}

Status GetClipPlane(ClientRec& client, const Params& params) {
  if (!params.Has(1)) return BadLength;
  std::array<GLdouble, 4> equation{};
  glGetClipPlane(params.At(0), equation.data());
  std::vector<uint8_t> data(sizeof equation);
  std::memcpy(data.data(), equation.data(), data.size());
  ToClientOrder(client, data, sizeof(GLdouble));
  return Reply(client, {}, data);
}

Status GetString(ClientRec& client, const ClientGl& gl, const Params& params) {
  if (!params.Has(1)) return BadLength;
  const GLenum name = params.At(0);
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  std::string answer = text ? text : "";
  // A client library told of a later GL, or of extensions whose commands the server does not carry,
  // sends requests that the server must refuse; it is told of GL 1.1 and of what the server carries.
  if (name == GL_VERSION && text) answer = CarriedVersion(answer);
  if (name == GL_EXTENSIONS && text) answer = CarriedExtensions(answer);
  if (name == GL_EXTENSIONS && text && gl.hasClientInfo) answer = IntersectExtensions(answer, gl.clientInfo);
  if (text) answer.push_back('\0');  // clients read the text as it comes, so its end travels too
  return Reply(client, {.count = static_cast<uint32_t>(answer.size())}, BytesOfList(answer));
}

// The values that a vertex of each feedback type takes; the buffer has room for size times as many.
struct FeedbackType {
  GLenum type;
  uint32_t values;
};
constexpr FeedbackType kFeedbackTypes[] = {
    {GL_2D, 2}, {GL_3D, 3}, {GL_3D_COLOR, 7}, {GL_3D_COLOR_TEXTURE, 11}, {GL_4D_COLOR_TEXTURE, 12}};

uint32_t FeedbackValues(GLenum type) {
  const auto found = std::ranges::find(kFeedbackTypes, type, &FeedbackType::type);
  return found == std::end(kFeedbackTypes) ? 0 : found->values;
}

GLint RenderModeNow() {
  GLint mode = GL_RENDER;
  glGetIntegerv(GL_RENDER_MODE, &mode);
  return mode;
}

// GL keeps the buffer that it was given until it takes another, so a buffer moves only when GL
// takes the new one: in render mode, for a size and type that it accepts. The buffer grows to `room`
// values; GL is told `size`. False when it cannot grow, which leaves the buffer as it was.
template <class T>
bool PrepareBuffer(std::vector<T>& buffer, GLsizei& recorded, GLsizei size, uint64_t room, bool validType) {
  if (!validType || size < 0 || RenderModeNow() != GL_RENDER) return true;
  if (room * sizeof(T) > kLongestReply) return false;
  if (buffer.size() < room) buffer.assign(static_cast<size_t>(room), T{});
  recorded = size;
  return true;
}

// The client's size is the count of values that its own buffer holds, so that is what GL may write
// and what RenderMode can answer.
Status FeedbackBuffer(ClientRec& client, Context& context, const Params& params) {
  if (!params.Has(2)) return BadLength;
  const auto size = params.At<GLsizei>(0);
  const GLenum type = params.At(1);
  const uint32_t values = FeedbackValues(type);
  const uint64_t room = uint64_t(std::max(size, 0)) * values;
  if (!PrepareBuffer(context.feedback, context.feedbackSize, size, room, values != 0))
    return client.Fail(BadAlloc, static_cast<XID>(room));
  glFeedbackBuffer(size, type, context.feedback.data());
  context.finished = false;
  return Success;
}

Status SelectBuffer(ClientRec& client, Context& context, const Params& params) {
  if (!params.Has(1)) return BadLength;
  const auto size = params.At<GLsizei>(0);
  if (!PrepareBuffer(context.selection, context.selectionSize, size, uint64_t(std::max(size, 0)), true))
    return client.Fail(BadAlloc, size);
  glSelectBuffer(size, context.selection.data());
  context.finished = false;
  return Success;
}

// The words that the hit records take, never more than the buffer holds.
size_t HitWords(const Context& context, GLint hits) {
  const size_t size = std::min<size_t>(size_t(context.selectionSize), context.selection.size());
  size_t words = 0;
  for (GLint hit = 0; hit < hits && words < size; ++hit) words += size_t{context.selection[words]} + 3;
  return std::min(words, size);
}

Status RenderMode(ClientRec& client, Context& context, const Params& params) {
  if (!params.Has(1)) return BadLength;
  const GLenum wanted = params.At(0);
  const GLint previous = RenderModeNow();
  const GLint result = glRenderMode(wanted);
  const GLint now = RenderModeNow();
  std::span<const uint8_t> values;
  uint32_t count = 0;
  if (GLenum(now) == wanted && previous == GL_FEEDBACK) {
    const size_t size = std::min<size_t>(size_t(context.feedbackSize), context.feedback.size());
    count = static_cast<uint32_t>(result >= 0 ? std::min<size_t>(size_t(result), size) : size);
    values = {reinterpret_cast<const uint8_t*>(context.feedback.data()), count * sizeof(GLfloat)};
  } else if (GLenum(now) == wanted && previous == GL_SELECT) {
    const size_t size = std::min<size_t>(size_t(context.selectionSize), context.selection.size());
    count = static_cast<uint32_t>(result >= 0 ? HitWords(context, result) : size);
    values = {reinterpret_cast<const uint8_t*>(context.selection.data()), count * sizeof(GLuint)};
  }
  context.renderMode = GLenum(now);
  SingleReply reply{.value = static_cast<uint32_t>(result), .count = count};
  const uint32_t mode = static_cast<uint32_t>(now);
  std::memcpy(reply.datum.data(), &mode, sizeof mode);
  ToClientOrder(client, std::span(reply.datum).first(sizeof mode), sizeof mode);
  std::vector<uint8_t> data(values.begin(), values.end());
  ToClientOrder(client, data, 4);
  return Reply(client, reply, data);
}

// n, then n texture names.
std::optional<std::span<const GLuint>> TextureNames(const Params& params) {
  if (!params.Has(1)) return std::nullopt;
  const auto n = params.At<GLsizei>(0);
  const std::span<const uint8_t> names = params.From(1);
  if (n < 0 || uint64_t(n) > names.size() / sizeof(GLuint)) return std::nullopt;
  return std::span(reinterpret_cast<const GLuint*>(names.data()), size_t(n));
}

Status AreTexturesResident(ClientRec& client, const Params& params) {
  const auto names = TextureNames(params);
  if (!names) return BadLength;
  const auto function = OptionalEntryPoints().areTexturesResident;
  if (!function) return ReplyValue(client, 0);
  std::vector<GLboolean> resident(names->size() + 1);
  const GLboolean all = function(GLsizei(names->size()), names->data(), resident.data());
  resident.pop_back();
  return Reply(client, {.value = all}, resident);
}

Status DeleteTextures(const Params& params) {
  const auto names = TextureNames(params);
  if (!names) return BadLength;
  if (const auto function = OptionalEntryPoints().deleteTextures) function(GLsizei(names->size()), names->data());
  return Success;
}

Status GenTextures(ClientRec& client, const Params& params) {
  if (!params.Has(1)) return BadLength;
  const auto n = params.At<GLsizei>(0);
  const auto function = OptionalEntryPoints().genTextures;
  if (!function || n <= 0) return Reply(client, {});
  if (n > kMostNamesMade) return client.Fail(BadAlloc, n);
  std::vector<GLuint> names(static_cast<size_t>(n));
  function(n, names.data());
  std::vector<uint8_t> data(names.size() * sizeof(GLuint));
  std::memcpy(data.data(), names.data(), data.size());
  ToClientOrder(client, data, sizeof(GLuint));
  return Reply(client, {}, data);
}

}  // namespace

Status SingleOperation(ClientRec& client, ClientGl& gl, Context& context, uint8_t op, std::span<const uint8_t> body) {
  const Params params{body};
  switch (static_cast<SingleOp>(op)) {
    case SingleOp::NewList:
      if (!params.Has(2)) return BadLength;
      glNewList(params.At(0), params.At(1));
      context.finished = false;
      return Success;
    case SingleOp::EndList:
      glEndList();
      return Success;
    case SingleOp::DeleteLists:
      if (!params.Has(2)) return BadLength;
      glDeleteLists(params.At(0), std::min(params.At<GLsizei>(1), kMostListsDeleted));
      context.finished = false;
      return Success;
    case SingleOp::GenLists:
      if (!params.Has(1)) return BadLength;
      if (params.At<GLsizei>(0) > kMostNamesMade) return ReplyValue(client, 0);  // as GL answers when it has no room
      return ReplyValue(client, glGenLists(params.At<GLsizei>(0)));
    case SingleOp::FeedbackBuffer:
      return FeedbackBuffer(client, context, params);
    case SingleOp::SelectBuffer:
      return SelectBuffer(client, context, params);
    case SingleOp::RenderMode:
      return RenderMode(client, context, params);
    case SingleOp::Finish:
      glFinish();
      context.finished = true;
      return Reply(client, {});
    case SingleOp::Flush:
      glFlush();
      glFinish();  // what GL drew into a bitmap is shown next
      context.finished = true;
      return Success;
    case SingleOp::PixelStoref:
      if (!params.Has(2)) return BadLength;
      glPixelStoref(params.At(0), params.At<GLfloat>(1));
      context.finished = false;
      return Success;
    case SingleOp::PixelStorei:
      if (!params.Has(2)) return BadLength;
      glPixelStorei(params.At(0), params.At<GLint>(1));
      context.finished = false;
      return Success;
    case SingleOp::ReadPixels:
      return ReadPixels(client, params);
    case SingleOp::GetBooleanv:
      return GetState<GLboolean>(client, params, &glGetBooleanv);
    case SingleOp::GetClipPlane:
      return GetClipPlane(client, params);
    case SingleOp::GetDoublev:
      return GetState<GLdouble>(client, params, &glGetDoublev);
    case SingleOp::GetError:
      return ReplyValue(client, glGetError());
    case SingleOp::GetFloatv:
      return GetState<GLfloat>(client, params, &glGetFloatv);
    case SingleOp::GetIntegerv:
      return GetState<GLint>(client, params, &glGetIntegerv);
    case SingleOp::GetLightfv:
      return GetFamily<GLfloat>(client, params, ParamFamily::Light, &glGetLightfv);
    case SingleOp::GetLightiv:
      return GetFamily<GLint>(client, params, ParamFamily::Light, &glGetLightiv);
    case SingleOp::GetMapdv:
      return GetMap<GLdouble>(client, params, &glGetMapdv);
    case SingleOp::GetMapfv:
      return GetMap<GLfloat>(client, params, &glGetMapfv);
    case SingleOp::GetMapiv:
      return GetMap<GLint>(client, params, &glGetMapiv);
    case SingleOp::GetMaterialfv:
      return GetMaterial<GLfloat>(client, params, &glGetMaterialfv);
    case SingleOp::GetMaterialiv:
      return GetMaterial<GLint>(client, params, &glGetMaterialiv);
    case SingleOp::GetPixelMapfv:
      return GetPixelMap<GLfloat>(client, params, &glGetPixelMapfv);
    case SingleOp::GetPixelMapuiv:
      return GetPixelMap<GLuint>(client, params, &glGetPixelMapuiv);
    case SingleOp::GetPixelMapusv:
      return GetPixelMap<GLushort>(client, params, &glGetPixelMapusv);
    case SingleOp::GetPolygonStipple:
      return GetPolygonStipple(client, params);
    case SingleOp::GetString:
      return GetString(client, gl, params);
    case SingleOp::GetTexEnvfv:
      return GetFamily<GLfloat>(client, params, ParamFamily::TexEnv, &glGetTexEnvfv);
    case SingleOp::GetTexEnviv:
      return GetFamily<GLint>(client, params, ParamFamily::TexEnv, &glGetTexEnviv);
    case SingleOp::GetTexGendv:
      return GetFamily<GLdouble>(client, params, ParamFamily::TexGen, &glGetTexGendv);
    case SingleOp::GetTexGenfv:
      return GetFamily<GLfloat>(client, params, ParamFamily::TexGen, &glGetTexGenfv);
    case SingleOp::GetTexGeniv:
      return GetFamily<GLint>(client, params, ParamFamily::TexGen, &glGetTexGeniv);
    case SingleOp::GetTexImage:
      return GetTexImage(client, params);
    case SingleOp::GetTexParameterfv:
      return GetFamily<GLfloat>(client, params, ParamFamily::TexParameter, &glGetTexParameterfv);
    case SingleOp::GetTexParameteriv:
      return GetFamily<GLint>(client, params, ParamFamily::TexParameter, &glGetTexParameteriv);
    case SingleOp::GetTexLevelParameterfv:
      return GetTexLevelParameter<GLfloat>(client, params, &glGetTexLevelParameterfv);
    case SingleOp::GetTexLevelParameteriv:
      return GetTexLevelParameter<GLint>(client, params, &glGetTexLevelParameteriv);
    case SingleOp::IsEnabled:
      if (!params.Has(1)) return BadLength;
      return ReplyValue(client, glIsEnabled(params.At(0)));
    case SingleOp::IsList:
      if (!params.Has(1)) return BadLength;
      return ReplyValue(client, glIsList(params.At(0)));
    case SingleOp::AreTexturesResident:
      return AreTexturesResident(client, params);
    case SingleOp::DeleteTextures:
      return DeleteTextures(params);
    case SingleOp::GenTextures:
      return GenTextures(client, params);
    case SingleOp::IsTexture: {
      if (!params.Has(1)) return BadLength;
      const auto function = OptionalEntryPoints().isTexture;
      return ReplyValue(client, function ? function(params.At(0)) : 0);
    }
  }
  return GlxError(client, kBadRenderRequest, op);
}

}  // namespace xserver::glx
