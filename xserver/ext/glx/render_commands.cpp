/*
 * Looks up a render command by opcode in a constant table, then checks and byte-swaps its fields
 * in place. A row holds the sizes of the fixed fields and, for commands with trailing data, a
 * function that measures those data and perhaps one that swaps them. The order matters: the fixed
 * fields are turned first, the trailing length is computed from them and compared with the bytes
 * received, and only then are the trailing values turned. The measuring and swapping functions do
 * no bounds checks of their fixed fields, so they rely on PrepareCommand having made them. Image
 * commands have no swap function, so their pixel data stay as the client sent them.
 */
#include "xserver/ext/glx/render_commands.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "xserver/ext/glx/gl_counts.h"
#include "xserver/ext/glx/gl_vector.h"
#include "xserver/ext/glx/gl_wire_types.h"

namespace xserver::glx {
namespace {

using namespace wire;

// A field's values: one for a scalar, several for a vector.
template <class T>
struct Values {
  using Element = T;
  static constexpr size_t kCount = 1;
};

template <class T, size_t N>
struct Values<GlVector<T, N>> {
  using Element = T;
  static constexpr size_t kCount = N;
};

// Flattens a command's field types into one size for each value, so that a vector is swapped
// element by element: a uint32_t followed by a GlVector of three floats gives 4, 4, 4, 4. A
// command without fields gives an empty array, thanks to the + 0 in the fold.
template <class... Fields>
struct FieldSizes {
  static constexpr auto kSizes = [] {
    std::array<uint8_t, (Values<Fields>::kCount + ... + 0)> sizes{};
    [[maybe_unused]] size_t at = 0;
    ((std::fill_n(sizes.begin() + at, Values<Fields>::kCount, uint8_t{sizeof(typename Values<Fields>::Element)}),
      at += Values<Fields>::kCount),
     ...);
    return sizes;
  }();
};

template <size_t N>
constexpr uint32_t Sum(const std::array<uint8_t, N>& sizes) {
  uint32_t sum = 0;
  for (const uint8_t size : sizes) sum += size;
  return sum;
}

// Copies instead of casting the pointer, because a field may lie at an offset that T's alignment
// does not allow. The caller must know that the bytes are there.
template <class T>
T Read(std::span<const uint8_t> bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

void Reverse(uint8_t* field, size_t size) { std::reverse(field, field + size); }

// Reverses `count` elements of `size` bytes from `offset`; the caller has bounded them.
void ReverseElements(std::span<uint8_t> fields, size_t offset, uint64_t count, size_t size) {
  // Elements of 0 or 1 bytes have no order to turn.
  if (size < 2) return;
  for (uint64_t i = 0; i < count; ++i) Reverse(fields.data() + offset + i * size, size);
}

// Multiplies a client's count by a size without wrapping. A product that overflows 64 bits, such
// as 2^62 × 4, or that int64_t cannot hold becomes -1, which PrepareCommand takes as a refusal.
int64_t Checked(uint64_t count, uint64_t size) {
  uint64_t bytes = 0;
  if (__builtin_mul_overflow(count, size, &bytes) || bytes > uint64_t{INT64_MAX}) return -1;
  return static_cast<int64_t>(bytes);
}

// CallLists: n, type, then the names. A type that GL refuses counts as one byte a name, so that
// the length still bounds the count.
int64_t CallListsBytes(std::span<const uint8_t> fields) {
  const auto n = Read<int32_t>(fields, 0);
  if (n < 0) return -1;
  // Three names of 2 bytes give 6; the 2 bytes that pad the command to a multiple of 4 are no
  // error, since PrepareCommand refuses only data that are too short.
  return Checked(uint64_t(n), std::max<uint32_t>(TypeSize(Read<uint32_t>(fields, 4)), 1));
}

// Only the names of 2 and 4 bytes are numbers; the byte forms are strings of bytes.
void SwapCallLists(std::span<uint8_t> fields) {
  const auto type = Read<uint32_t>(fields, 4);
  // GL numbers its types from GL_SHORT to GL_FLOAT consecutively, so one range takes in the 2-byte
  // and 4-byte numbers and leaves out GL_2_BYTES and its kin.
  if (type < kGlShort || type > kGlFloat) return;
  // The count is not negative here, because CallListsBytes has refused that before any swap.
  ReverseElements(fields, 8, uint32_t(Read<int32_t>(fields, 0)), TypeSize(type));
}

// A vector whose count the parameter name at `NameAt` gives; the values follow the name.
template <ParamFamily Family, size_t NameAt, size_t Size>
int64_t ParamVectorBytes(std::span<const uint8_t> fields) {
  // The name must be in the server's order already, or the count would be looked up for another
  // name. A name with 4 values of 4 bytes gives 16.
  return int64_t{FamilyCount(Family, Read<uint32_t>(fields, NameAt))} * Size;
}

template <ParamFamily Family, size_t NameAt, size_t Size>
void SwapParamVector(std::span<uint8_t> fields) {
  // The name is 4 bytes and the last fixed field, so the values start at NameAt + 4.
  ReverseElements(fields, NameAt + 4, FamilyCount(Family, Read<uint32_t>(fields, NameAt)), Size);
}

// An evaluator map: components × order (× v order) points from `PointsAt`; no order, nothing.
template <size_t Size, size_t TargetAt, size_t OrderAt, size_t VOrderAt>
uint64_t MapPoints(std::span<const uint8_t> fields) {
  const auto order = Read<int32_t>(fields, OrderAt);
  // A VOrderAt of 0 marks a one-dimensional map; that offset is free for the purpose, as no
  // two-dimensional row has its v order there.
  const auto vOrder = VOrderAt ? Read<int32_t>(fields, VOrderAt) : 1;
  // An order that is not positive claims no points instead of failing, so the command still passes
  // the length check and is handed on.
  if (order <= 0 || vOrder <= 0) return 0;
  // Two orders below 2^31 and up to 4 components stay under 2^64, so this product cannot wrap;
  // Checked guards the multiplication by the size. Three components with orders 4 and 4 give 48
  // values.
  return uint64_t{MapComponents(Read<uint32_t>(fields, TargetAt))} * uint64_t(order) * uint64_t(vOrder);
}

template <size_t Size, size_t TargetAt, size_t OrderAt, size_t VOrderAt>
int64_t MapBytes(std::span<const uint8_t> fields) {
  return Checked(MapPoints<Size, TargetAt, OrderAt, VOrderAt>(fields), Size);
}

template <size_t Size, size_t TargetAt, size_t OrderAt, size_t VOrderAt, size_t PointsAt>
void SwapMap(std::span<uint8_t> fields) {
  // PointsAt equals the row's fixed bytes: for Map2d, four doubles and three words make 32 + 12 =
  // 44.
  ReverseElements(fields, PointsAt, MapPoints<Size, TargetAt, OrderAt, VOrderAt>(fields), Size);
}

// PixelMap: map, size, then the values.
template <size_t Size>
int64_t PixelMapBytes(std::span<const uint8_t> fields) {
  const auto size = Read<int32_t>(fields, 4);
  // The count is below 2^31 and Size is 2 or 4, so the product needs no overflow check.
  return size < 0 ? -1 : int64_t{size} * Size;
}

template <size_t Size>
void SwapPixelMap(std::span<uint8_t> fields) {
  ReverseElements(fields, 8, uint32_t(Read<int32_t>(fields, 4)), Size);
}

// The pixel-store header that begins the fields of the image commands.
constexpr std::array<uint8_t, 8> kPixelHeader{1, 1, 1, 1, 4, 4, 4, 4};

// The four flags of one byte at offsets 0 to 3 do not enter into the size, so reading starts at 4.
// The values must stay in the order of PixelStore's members.
PixelStore UnpackStore(std::span<const uint8_t> fields) {
  return {Read<int32_t>(fields, 4), Read<int32_t>(fields, 8), Read<int32_t>(fields, 12), Read<int32_t>(fields, 16)};
}

// Zero can mean that a field is absent because offset 0 always lies in the pixel header, never in
// a width, height, format or type.
constexpr size_t kOne = 0;  // an image of one row, or a stipple's fixed size

// An image's bytes by the unpack modes; `WidthAt` 0 is the 32 × 32 stipple, and `FormatAt` 0 a bitmap.
template <size_t WidthAt, size_t HeightAt, size_t FormatAt, size_t TypeAt, bool MayBeNull>
int64_t ImageFieldBytes(std::span<const uint8_t> fields) {
  constexpr uint32_t kStippleSize = 32;
  // The end of the last field read. For TexImage2D the type at 48 gives 52, which is the whole
  // fixed part, so a command of just 52 bytes carries no image.
  constexpr uint32_t kFixed = std::max(std::max(WidthAt, HeightAt), std::max(FormatAt, TypeAt)) + 4;
  if (MayBeNull && fields.size() <= kFixed) return 0;  // a texture without an image
  const int64_t width = WidthAt ? Read<int32_t>(fields, WidthAt) : kStippleSize;
  // Without a height offset, a width offset tells the cases apart: a one-dimensional texture has
  // one row, a stipple has 32.
  const int64_t height = HeightAt ? Read<int32_t>(fields, HeightAt) : WidthAt ? 1 : kStippleSize;
  const uint32_t format = FormatAt ? Read<uint32_t>(fields, FormatAt) : uint32_t{kGlColorIndex};
  const uint32_t type = TypeAt ? Read<uint32_t>(fields, TypeAt) : uint32_t{kGlBitmap};
  // Negative sizes count as 0, so that they cannot turn into huge unsigned ones in the
  // computation.
  const auto bytes =
      ImageBytes(UnpackStore(fields), format, type, std::max<int64_t>(width, 0), std::max<int64_t>(height, 0));
  return bytes && *bytes <= uint64_t{INT64_MAX} ? static_cast<int64_t>(*bytes) : -1;
}

int64_t DrawArraysBytes(std::span<const uint8_t> fields) {
  const auto n = Read<int32_t>(fields, 0);
  const auto m = Read<int32_t>(fields, 4);
  if (n < 0 || m < 0) return -1;
  const uint64_t descriptions = uint64_t(m) * kArrayDescriptionBytes;
  // The descriptions must fit before ArrayAt reads them. The subtraction cannot wrap, as
  // PrepareCommand has already required the 12 fixed bytes.
  if (descriptions > fields.size() - kDrawArraysFixedBytes) return -1;
  uint64_t stride = 0;
  for (size_t i = 0; i < size_t(m); ++i) {
    const ArrayDescription array = ArrayAt(fields, i);
    if (!ValidVertexArray(array)) return -1;
    // One vertex takes a padded element of each array: three floats and four unsigned bytes make
    // 12 + 4 = 16. Ten such vertices and two descriptions then need 160 + 24 = 184 bytes.
    stride += PaddedElementBytes(array);
  }
  const int64_t vertices = Checked(uint64_t(n), stride);
  return vertices < 0 ? -1 : int64_t(descriptions) + vertices;
}

// The descriptions are turned before the counts are read; this runs after DrawArraysBytes, which
// read them turned already, so here only the vertex data remain.
void SwapDrawArrays(std::span<uint8_t> fields) {
  const auto n = uint32_t(Read<int32_t>(fields, 0));
  const auto m = uint32_t(Read<int32_t>(fields, 4));
  size_t at = kDrawArraysFixedBytes + size_t{m} * kArrayDescriptionBytes;
  for (uint32_t vertex = 0; vertex < n; ++vertex) {
    for (uint32_t i = 0; i < m; ++i) {
      const ArrayDescription array = ArrayAt(fields, i);
      ReverseElements(fields, at, array.values, TypeSize(array.type));
      // The step is the padded size although only the values are turned: three shorts turn 6 bytes
      // and advance 8.
      at += PaddedElementBytes(array);
    }
  }
}

// Runs between the fixed fields, which give it m, and DrawArraysBytes, which needs the types and
// counts of the descriptions in the server's order.
void SwapDrawArraysDescriptions(std::span<uint8_t> fields) {
  const auto m = uint32_t(Read<int32_t>(fields, 4));
  // A negative m becomes a huge unsigned count and ends here too; DrawArraysBytes then refuses the
  // command.
  if (uint64_t{m} * kArrayDescriptionBytes > fields.size() - kDrawArraysFixedBytes) return;
  ReverseElements(fields, kDrawArraysFixedBytes, uint64_t{m} * 3, 4);
}

// PrioritizeTextures: n, n names, n priorities.
int64_t PrioritizeBytes(std::span<const uint8_t> fields) {
  const auto n = Read<int32_t>(fields, 0);
  return n < 0 ? -1 : int64_t{n} * 8;
}

void SwapPrioritize(std::span<uint8_t> fields) {
  // Names and priorities are both 4 bytes wide, so one run turns them all: n = 2 gives 4 elements.
  ReverseElements(fields, 4, uint64_t(Read<int32_t>(fields, 0)) * 2, 4);
}

// The row keeps a view of `sizes`, not a copy, so the array must have static storage, as the
// constants below and FieldSizes::kSizes do. The fixed length is summed from the same array, so
// the two cannot disagree.
template <size_t N>
constexpr GlCommandLayout Row(uint16_t opcode, std::string_view name, const std::array<uint8_t, N>& sizes,
                              int64_t (*variable)(std::span<const uint8_t>) = nullptr,
                              void (*swap)(std::span<uint8_t>) = nullptr) {
  return {opcode, name, sizes, Sum(sizes), variable, swap};
}

template <class... Fields>
constexpr GlCommandLayout FixedRow(uint16_t opcode, std::string_view name) {
  return Row(opcode, name, FieldSizes<Fields...>::kSizes);
}

template <size_t... N>
constexpr auto Concat(const std::array<uint8_t, N>&... parts) {
  std::array<uint8_t, (N + ...)> all{};
  size_t at = 0;
  ((std::copy(parts.begin(), parts.end(), all.begin() + at), at += N), ...);
  return all;
}

constexpr std::array<uint8_t, 1> kWord{4};
constexpr std::array<uint8_t, 2> kTwoWords{4, 4};
constexpr std::array<uint8_t, 3> kThreeWords{4, 4, 4};
// The doubles come first on the wire, so Map1d has its target at 16 and order at 20, where Map1f
// has them at 0 and 12. The offsets in the table follow these orders.
constexpr std::array<uint8_t, 4> kMap1dFields{8, 8, 4, 4};
constexpr std::array<uint8_t, 4> kMap1fFields{4, 4, 4, 4};
constexpr std::array<uint8_t, 7> kMap2dFields{8, 8, 8, 8, 4, 4, 4};
constexpr std::array<uint8_t, 7> kMap2fFields{4, 4, 4, 4, 4, 4, 4};
// The pixel header takes 4 × 1 + 4 × 4 = 20 bytes, so each image command's own fields start at
// offset 20.
constexpr auto kBitmapFields = Concat(kPixelHeader, std::array<uint8_t, 6>{4, 4, 4, 4, 4, 4});
constexpr auto kDrawPixelsFields = Concat(kPixelHeader, std::array<uint8_t, 4>{4, 4, 4, 4});
constexpr auto kTexImageFields = Concat(kPixelHeader, std::array<uint8_t, 8>{4, 4, 4, 4, 4, 4, 4, 4});
constexpr auto kTexSubImageFields = Concat(kPixelHeader, std::array<uint8_t, 9>{4, 4, 4, 4, 4, 4, 4, 4, 4});

using enum ParamFamily;

// The included list expands to rows with fixed fields only, GL_FIELD reducing each field to its
// type. The rows written out below carry trailing data; their template arguments are mostly byte
// offsets, counted from the end of the 4-byte command header, and must change together with the
// size arrays.
constexpr GlCommandLayout kCommands[] = {
#define GL_FIELD(type, label, line) type
#define GL_COMMAND(opcode, name, function, ...) FixedRow<__VA_ARGS__>(opcode, #name),
#define GL_OPTIONAL_COMMAND GL_COMMAND
#include "xserver/ext/glx/gl_command_list.inc"
#undef GL_OPTIONAL_COMMAND
#undef GL_COMMAND
#undef GL_FIELD
    Row(2, "CallLists", kTwoWords, &CallListsBytes, &SwapCallLists),
    Row(5, "Bitmap", kBitmapFields, &ImageFieldBytes<20, 24, 0, 0, false>),
    Row(81, "Fogfv", kWord, &ParamVectorBytes<Fog, 0, 4>, &SwapParamVector<Fog, 0, 4>),
    Row(83, "Fogiv", kWord, &ParamVectorBytes<Fog, 0, 4>, &SwapParamVector<Fog, 0, 4>),
    Row(87, "Lightfv", kTwoWords, &ParamVectorBytes<Light, 4, 4>, &SwapParamVector<Light, 4, 4>),
    Row(89, "Lightiv", kTwoWords, &ParamVectorBytes<Light, 4, 4>, &SwapParamVector<Light, 4, 4>),
    Row(91, "LightModelfv", kWord, &ParamVectorBytes<LightModel, 0, 4>, &SwapParamVector<LightModel, 0, 4>),
    Row(93, "LightModeliv", kWord, &ParamVectorBytes<LightModel, 0, 4>, &SwapParamVector<LightModel, 0, 4>),
    Row(97, "Materialfv", kTwoWords, &ParamVectorBytes<Material, 4, 4>, &SwapParamVector<Material, 4, 4>),
    Row(99, "Materialiv", kTwoWords, &ParamVectorBytes<Material, 4, 4>, &SwapParamVector<Material, 4, 4>),
    Row(102, "PolygonStipple", kPixelHeader, &ImageFieldBytes<0, 0, 0, 0, false>),
    Row(106, "TexParameterfv", kTwoWords, &ParamVectorBytes<TexParameter, 4, 4>, &SwapParamVector<TexParameter, 4, 4>),
    Row(108, "TexParameteriv", kTwoWords, &ParamVectorBytes<TexParameter, 4, 4>, &SwapParamVector<TexParameter, 4, 4>),
    Row(109, "TexImage1D", kTexImageFields, &ImageFieldBytes<32, kOne, 44, 48, true>),
    Row(110, "TexImage2D", kTexImageFields, &ImageFieldBytes<32, 36, 44, 48, true>),
    Row(112, "TexEnvfv", kTwoWords, &ParamVectorBytes<TexEnv, 4, 4>, &SwapParamVector<TexEnv, 4, 4>),
    Row(114, "TexEnviv", kTwoWords, &ParamVectorBytes<TexEnv, 4, 4>, &SwapParamVector<TexEnv, 4, 4>),
    Row(116, "TexGendv", kTwoWords, &ParamVectorBytes<TexGen, 4, 8>, &SwapParamVector<TexGen, 4, 8>),
    Row(118, "TexGenfv", kTwoWords, &ParamVectorBytes<TexGen, 4, 4>, &SwapParamVector<TexGen, 4, 4>),
    Row(120, "TexGeniv", kTwoWords, &ParamVectorBytes<TexGen, 4, 4>, &SwapParamVector<TexGen, 4, 4>),
    Row(143, "Map1d", kMap1dFields, &MapBytes<8, 16, 20, 0>, &SwapMap<8, 16, 20, 0, 24>),
    Row(144, "Map1f", kMap1fFields, &MapBytes<4, 0, 12, 0>, &SwapMap<4, 0, 12, 0, 16>),
    Row(145, "Map2d", kMap2dFields, &MapBytes<8, 32, 36, 40>, &SwapMap<8, 32, 36, 40, 44>),
    Row(146, "Map2f", kMap2fFields, &MapBytes<4, 0, 12, 24>, &SwapMap<4, 0, 12, 24, 28>),
    Row(168, "PixelMapfv", kTwoWords, &PixelMapBytes<4>, &SwapPixelMap<4>),
    Row(169, "PixelMapuiv", kTwoWords, &PixelMapBytes<4>, &SwapPixelMap<4>),
    Row(170, "PixelMapusv", kTwoWords, &PixelMapBytes<2>, &SwapPixelMap<2>),
    Row(173, "DrawPixels", kDrawPixelsFields, &ImageFieldBytes<20, 24, 28, 32, false>),
    Row(193, "DrawArrays", kThreeWords, &DrawArraysBytes, &SwapDrawArrays),
    Row(4099, "TexSubImage1D", kTexSubImageFields, &ImageFieldBytes<36, kOne, 44, 48, false>),
    Row(4100, "TexSubImage2D", kTexSubImageFields, &ImageFieldBytes<36, 40, 44, 48, false>),
    Row(4116, "DrawArrays", kThreeWords, &DrawArraysBytes, &SwapDrawArrays),
    Row(4118, "PrioritizeTextures", kWord, &PrioritizeBytes, &SwapPrioritize),
};

// Both opcodes use the same layout, and both need their descriptions turned before the trailing
// data are measured.
bool IsDrawArrays(uint16_t opcode) { return opcode == 193 || opcode == 4116; }

}  // namespace

ArrayDescription ArrayAt(std::span<const uint8_t> fields, size_t i) {
  const size_t at = kDrawArraysFixedBytes + i * kArrayDescriptionBytes;
  return {Read<uint32_t>(fields, at), Read<uint32_t>(fields, at + 4), Read<uint32_t>(fields, at + 8)};
}

uint64_t PaddedElementBytes(const ArrayDescription& array) {
  // Rounds up to a multiple of 4: three shorts take 6 bytes and become 8. The product is widened
  // first, since the count is a client's 32-bit number.
  return (uint64_t{TypeSize(array.type)} * array.values + 3) & ~uint64_t{3};
}

bool ValidVertexArray(const ArrayDescription& array) {
  const uint32_t type = array.type;
  // The upper limit keeps out GL_2_BYTES and the other byte-string types, which lie above
  // GL_FLOAT; GL_DOUBLE lies there too and is let in by name.
  const bool sized = TypeSize(type) > 0 && (type <= kGlFloat || type == kGlDouble);
  const bool wide = type == kGlShort || type == kGlInt || type == kGlFloat || type == kGlDouble;
  const uint32_t values = array.values;
  if (!sized) return false;
  switch (array.kind) {
    case kVertexArray:
      return values >= 2 && values <= 4 && wide;
    case kNormalArray:
      return values == 3 && (wide || type == kGlByte);
    case kColorArray:
      return values >= 3 && values <= 4;
    case kIndexArray:
      return values == 1 && (wide || type == kGlUnsignedByte);
    case kTexCoordArray:
      return values >= 1 && values <= 4 && wide;
    case kEdgeFlagArray:
      return values == 1;
    default:
      // The limit on the count also keeps an unknown kind from inflating the stride.
      return values <= 4;  // skipped, but its elements count in the stride
  }
}

const GlCommandLayout* FindGlCommand(uint32_t opcode) {
  // Built on the first call and kept, so later lookups are a single index. Opcodes without a row
  // stay null. Each row's opcode must be below kRenderOpcodeLimit, and if two rows shared one, the
  // later would win.
  static const auto kByOpcode = [] {
    std::array<const GlCommandLayout*, kRenderOpcodeLimit> rows{};
    for (const GlCommandLayout& row : kCommands) rows[row.opcode] = &row;
    return rows;
  }();
  return opcode < kRenderOpcodeLimit ? kByOpcode[opcode] : nullptr;
}

// Call it once for each command: a second call with `swapped` would turn the fields back. After a
// false return the fields may be partly turned, so they must not be used.
bool PrepareCommand(const GlCommandLayout& command, std::span<uint8_t> fields, bool swapped) {
  // Everything after this reads the fixed fields unchecked.
  if (fields.size() < command.fixedBytes) return false;
  if (swapped) {
    size_t offset = 0;
    for (const uint8_t size : command.fieldSizes) {
      Reverse(fields.data() + offset, size);
      offset += size;
    }
    if (IsDrawArrays(command.opcode)) SwapDrawArraysDescriptions(fields);
  }
  // Bytes beyond the fixed fields are not refused here.
  if (!command.variableBytes) return true;
  const int64_t variable = command.variableBytes(fields);
  // The first check keeps this subtraction from wrapping.
  if (variable < 0 || static_cast<uint64_t>(variable) > fields.size() - command.fixedBytes) return false;
  // Comes last because the swap functions loop over the client's counts, which are known to fit
  // only now.
  if (swapped && command.swapVariable) command.swapVariable(fields);
  return true;
}

}  // namespace xserver::glx
