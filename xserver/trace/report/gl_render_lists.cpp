// The GL commands that print enumeration names, value lists, evaluator maps, pixel data and vertex arrays.
#include <cstdio>
#include <string>

#include "xserver/trace/report/gl_render_printers.h"
#include "xserver/trace/report/print_state.h"

namespace xserver::trace {
namespace {

struct GlName {
  uint32_t value;
  const char* name;
  uint8_t values;  // for parameter names: how many values follow; for map targets: components
};

using Names = std::span<const GlName>;

constexpr GlName kFogParams[] = {{0x0B61, "GL_FOG_INDEX", 1}, {0x0B62, "GL_FOG_DENSITY", 1},
                                 {0x0B63, "GL_FOG_START", 1}, {0x0B64, "GL_FOG_END", 1},
                                 {0x0B65, "GL_FOG_MODE", 1},  {0x0B66, "GL_FOG_COLOR", 4}};
constexpr GlName kLightModelParams[] = {{0x0B51, "GL_LIGHT_MODEL_LOCAL_VIEWER", 1},
                                        {0x0B52, "GL_LIGHT_MODEL_TWO_SIDE", 1},
                                        {0x0B53, "GL_LIGHT_MODEL_AMBIENT", 4}};
constexpr GlName kLightParams[] = {{0x1200, "GL_AMBIENT", 4},
                                   {0x1201, "GL_DIFFUSE", 4},
                                   {0x1202, "GL_SPECULAR", 4},
                                   {0x1203, "GL_POSITION", 4},
                                   {0x1204, "GL_SPOT_DIRECTION", 3},
                                   {0x1205, "GL_SPOT_EXPONENT", 1},
                                   {0x1206, "GL_SPOT_CUTOFF", 1},
                                   {0x1207, "GL_CONSTANT_ATTENUATION", 1},
                                   {0x1208, "GL_LINEAR_ATTENUATION", 1},
                                   {0x1209, "GL_QUADRATIC_ATTENUATION", 1}};
constexpr GlName kMaterialParams[] = {{0x1200, "GL_AMBIENT", 4},      {0x1201, "GL_DIFFUSE", 4},
                                      {0x1202, "GL_SPECULAR", 4},     {0x1600, "GL_EMISSION", 4},
                                      {0x1601, "GL_SHININESS", 1},    {0x1602, "GL_AMBIENT_AND_DIFFUSE", 4},
                                      {0x1603, "GL_COLOR_INDEXES", 3}};
constexpr GlName kTexEnvParams[] = {{0x2200, "GL_TEXTURE_ENV_MODE", 1}, {0x2201, "GL_TEXTURE_ENV_COLOR", 4}};
constexpr GlName kTexGenParams[] = {
    {0x2500, "GL_TEXTURE_GEN_MODE", 1}, {0x2501, "GL_OBJECT_PLANE", 4}, {0x2502, "GL_EYE_PLANE", 4}};
constexpr GlName kTexParams[] = {{0x1004, "GL_TEXTURE_BORDER_COLOR", 4},
                                 {0x2800, "GL_TEXTURE_MAG_FILTER", 1},
                                 {0x2801, "GL_TEXTURE_MIN_FILTER", 1},
                                 {0x2802, "GL_TEXTURE_WRAP_S", 1},
                                 {0x2803, "GL_TEXTURE_WRAP_T", 1}};
constexpr GlName kMap1Targets[] = {{0x0D90, "GL_MAP1_COLOR_4", 4},         {0x0D91, "GL_MAP1_INDEX", 1},
                                   {0x0D92, "GL_MAP1_NORMAL", 3},          {0x0D93, "GL_MAP1_TEXTURE_COORD_1", 1},
                                   {0x0D94, "GL_MAP1_TEXTURE_COORD_2", 2}, {0x0D95, "GL_MAP1_TEXTURE_COORD_3", 3},
                                   {0x0D96, "GL_MAP1_TEXTURE_COORD_4", 4}, {0x0D97, "GL_MAP1_VERTEX_3", 3},
                                   {0x0D98, "GL_MAP1_VERTEX_4", 4}};
constexpr GlName kMap2Targets[] = {{0x0DB0, "GL_MAP2_COLOR_4", 4},         {0x0DB1, "GL_MAP2_INDEX", 1},
                                   {0x0DB2, "GL_MAP2_NORMAL", 3},          {0x0DB3, "GL_MAP2_TEXTURE_COORD_1", 1},
                                   {0x0DB4, "GL_MAP2_TEXTURE_COORD_2", 2}, {0x0DB5, "GL_MAP2_TEXTURE_COORD_3", 3},
                                   {0x0DB6, "GL_MAP2_TEXTURE_COORD_4", 4}, {0x0DB7, "GL_MAP2_VERTEX_3", 3},
                                   {0x0DB8, "GL_MAP2_VERTEX_4", 4}};
constexpr GlName kPixelFormats[] = {{0x1900, "GL_COLOR_INDEX", 0},
                                    {0x1901, "GL_STENCIL_INDEX", 0},
                                    {0x1902, "GL_DEPTH_COMPONENT", 0},
                                    {0x1903, "GL_RED", 0},
                                    {0x1904, "GL_GREEN", 0},
                                    {0x1905, "GL_BLUE", 0},
                                    {0x1906, "GL_ALPHA", 0},
                                    {0x1907, "GL_RGB", 0},
                                    {0x1908, "GL_RGBA", 0},
                                    {0x1909, "GL_LUMINANCE", 0},
                                    {0x190A, "GL_LUMINANCE_ALPHA", 0}};
constexpr GlName kPixelTypes[] = {
    {0x1400, "GL_BYTE", 1}, {0x1401, "GL_UNSIGNED_BYTE", 1}, {0x1402, "GL_SHORT", 2}, {0x1403, "GL_UNSIGNED_SHORT", 2},
    {0x1404, "GL_INT", 4},  {0x1405, "GL_UNSIGNED_INT", 4},  {0x1406, "GL_FLOAT", 4}, {0x1A00, "GL_BITMAP", 0}};
constexpr GlName kArrayTypes[] = {
    {0x1400, "GL_BYTE", 1}, {0x1401, "GL_UNSIGNED_BYTE", 1}, {0x1402, "GL_SHORT", 2}, {0x1403, "GL_UNSIGNED_SHORT", 2},
    {0x1404, "GL_INT", 4},  {0x1405, "GL_UNSIGNED_INT", 4},  {0x1406, "GL_FLOAT", 4}, {0x140A, "GL_DOUBLE_EXT", 8}};
constexpr GlName kPrimitiveModes[] = {{0, "GL_POINTS", 0},       {1, "GL_LINES", 0},     {2, "GL_LINE_LOOP", 0},
                                      {3, "GL_LINE_STRIP", 0},   {4, "GL_TRIANGLES", 0}, {5, "GL_TRIANGLE_STRIP", 0},
                                      {6, "GL_TRIANGLE_FAN", 0}, {7, "GL_QUADS", 0},     {8, "GL_QUAD_STRIP", 0},
                                      {9, "GL_POLYGON", 0}};
constexpr GlName kArrayKinds[] = {{0x8074, "GL_VERTEX_ARRAY", 0},        {0x8075, "GL_NORMAL_ARRAY", 0},
                                  {0x8076, "GL_COLOR_ARRAY", 0},         {0x8077, "GL_INDEX_ARRAY", 0},
                                  {0x8078, "GL_TEXTURE_COORD_ARRAY", 0}, {0x8079, "GL_EDGE_FLAG_ARRAY", 0}};

const GlName* Find(Names names, uint32_t value) {
  for (const GlName& name : names)
    if (name.value == value) return &name;
  return nullptr;
}

std::string EnumText(Names names, uint32_t value) {
  const GlName* name = Find(names, value);
  char text[96];
  std::snprintf(text, sizeof text, "0x%08x <%s>", value, name ? name->name : "ERROR");
  return text;
}

uint8_t ValuesOf(Names names, uint32_t value) {
  const GlName* name = Find(names, value);
  return name ? name->values : 0;
}

void EnumLine(TracePrinter& printer, const char* label, Names names, uint32_t value) {
  printer.FieldText(label, EnumText(names, value));
}

enum class Element : uint8_t { Byte, Short, Word, Float, Double };

void ValueList(TracePrinter& printer, MessageView data, uint64_t count, const char* label, Element element) {
  const bool swap = printer.glxSwapped != 0;
  switch (element) {
    case Element::Byte:
      return printer.ByteList(data, count, label);
    case Element::Short:
      return printer.ShortList(data, count, label, swap);
    case Element::Word:
      return printer.WordList(data, count, label, swap);
    case Element::Float:
      return printer.FloatList(data, count, label, swap);
    case Element::Double:
      return printer.DoubleList(data, count, label, swap);
  }
}

// The commands whose parameter name chooses how many values follow.
template <uint16_t kLeading, const char* kLeadLabel, const auto& kSet, Element kElement>
void ParameterVector(TracePrinter& printer, MessageView data) {
  uint64_t at = 0;
  if (kLeading) {
    PrintGlParam(printer, kLeadLabel, GlParam::X32, data, 0);
    at = 4;
  }
  const uint32_t name = GlWord(printer, data, at);
  EnumLine(printer, "pname", kSet, name);
  ValueList(printer, data.From(at + 4), ValuesOf(kSet, name), "params", kElement);
}

constexpr char kLight[] = "light";
constexpr char kFace[] = "face";
constexpr char kTarget[] = "target";
constexpr char kCoord[] = "coord";
constexpr char kNone[] = "";

template <Element kElement>
void Matrix(TracePrinter& printer, MessageView data) {
  ValueList(printer, data, 16, "m", kElement);
}

template <Element kElement>
void PixelMap(TracePrinter& printer, MessageView data) {
  PrintGlParam(printer, "map", GlParam::X32, data, 0);
  PrintGlParam(printer, "mapsize", GlParam::I32, data, 4);
  ValueList(printer, data.From(8), GlWord(printer, data, 4), "values", kElement);
}

void PrioritizeTextures(TracePrinter& printer, MessageView data) {
  PrintGlParam(printer, "n", GlParam::I32, data, 0);
  const uint64_t n = GlWord(printer, data, 0);
  ValueList(printer, data.From(4), n, "textures", Element::Word);
  ValueList(printer, data.From(4 + 4 * n), n, "priorities", Element::Float);
}

void CallLists(TracePrinter& printer, MessageView data) {
  constexpr const char* kTypeNames[] = {"GL_BYTE",    "GL_UNSIGNED_BYTE", "GL_SHORT", "GL_UNSIGNED_SHORT",
                                        "GL_INT",     "GL_UNSIGNED_INT",  "GL_FLOAT", "GL_2_BYTES",
                                        "GL_3_BYTES", "GL_4_BYTES"};
  const uint32_t n = GlWord(printer, data, 0);
  const uint32_t type = GlWord(printer, data, 4);
  uint64_t size = 1;
  if (type == 0x1402 || type == 0x1403 || type == 0x1407) size = 2;
  if (type == 0x1404 || type == 0x1405 || type == 0x1406 || type == 0x1409) size = 4;
  if (type == 0x1408) size = 3;
  const uint64_t bytes = uint64_t{n} * size;
  printer.Field("n(bytes)", "0x%08x", static_cast<uint32_t>(bytes));
  char text[64];
  const uint32_t low = type & 0xF;
  std::snprintf(text, sizeof text, "%#x %s", type, low < std::size(kTypeNames) ? kTypeNames[low] : "");
  printer.FieldText("type", text);
  const MessageView lists = data.From(8);
  switch (type) {
    case 0x1400:
    case 0x1401:
    case 0x1408:
      return ValueList(printer, lists, bytes, "lists", Element::Byte);
    case 0x1402:
    case 0x1403:
    case 0x1407:
      return ValueList(printer, lists, bytes / 2, "lists", Element::Short);
    case 0x1404:
    case 0x1405:
    case 0x1409:
      return ValueList(printer, lists, bytes / 4, "lists", Element::Word);
    case 0x1406:
      return ValueList(printer, lists, bytes / 4, "lists", Element::Float);
    default:
      return;
  }
}

void Map1d(TracePrinter& printer, MessageView data) {
  PrintGlParam(printer, "u1", GlParam::F64, data, 0);
  PrintGlParam(printer, "u2", GlParam::F64, data, 8);
  const uint32_t target = GlWord(printer, data, 16);
  EnumLine(printer, "target", kMap1Targets, target);
  PrintGlParam(printer, "order", GlParam::I32, data, 20);
  ValueList(printer, data.From(24), uint64_t{ValuesOf(kMap1Targets, target)} * GlWord(printer, data, 20), "points",
            Element::Double);
}

void Map1f(TracePrinter& printer, MessageView data) {
  const uint32_t target = GlWord(printer, data, 0);
  EnumLine(printer, "target", kMap1Targets, target);
  PrintGlParam(printer, "u1", GlParam::F32, data, 4);
  PrintGlParam(printer, "u2", GlParam::F32, data, 8);
  PrintGlParam(printer, "order", GlParam::I32, data, 12);
  ValueList(printer, data.From(16), uint64_t{ValuesOf(kMap1Targets, target)} * GlWord(printer, data, 12), "points",
            Element::Float);
}

void Map2d(TracePrinter& printer, MessageView data) {
  PrintGlParam(printer, "u1", GlParam::F64, data, 0);
  PrintGlParam(printer, "u2", GlParam::F64, data, 8);
  PrintGlParam(printer, "v1", GlParam::F64, data, 16);
  PrintGlParam(printer, "v2", GlParam::F64, data, 24);
  const uint32_t target = GlWord(printer, data, 32);
  EnumLine(printer, "target", kMap2Targets, target);
  PrintGlParam(printer, "uorder", GlParam::I32, data, 36);
  PrintGlParam(printer, "vorder", GlParam::I32, data, 40);
  const uint64_t count =
      uint64_t{ValuesOf(kMap2Targets, target)} * GlWord(printer, data, 36) * uint64_t{GlWord(printer, data, 40)};
  ValueList(printer, data.From(44), count, "points", Element::Double);
}

void Map2f(TracePrinter& printer, MessageView data) {
  const uint32_t target = GlWord(printer, data, 0);
  EnumLine(printer, "target", kMap2Targets, target);
  PrintGlParam(printer, "u1", GlParam::F32, data, 4);
  PrintGlParam(printer, "u2", GlParam::F32, data, 8);
  PrintGlParam(printer, "uorder", GlParam::I32, data, 12);
  PrintGlParam(printer, "v1", GlParam::F32, data, 16);
  PrintGlParam(printer, "v2", GlParam::F32, data, 20);
  PrintGlParam(printer, "vorder", GlParam::I32, data, 24);
  const uint64_t count =
      uint64_t{ValuesOf(kMap2Targets, target)} * GlWord(printer, data, 12) * uint64_t{GlWord(printer, data, 24)};
  ValueList(printer, data.From(28), count, "points", Element::Float);
}

void PixelStoreHeader(TracePrinter& printer, MessageView data, bool swapBytesLine) {
  if (swapBytesLine) PrintGlParam(printer, "swap_bytes", GlParam::Byte, data, 0);
  PrintGlParam(printer, "lsb_first", GlParam::Byte, data, 1);
  PrintGlParam(printer, "row_length", GlParam::X32, data, 4);
  PrintGlParam(printer, "skip_rows", GlParam::X32, data, 8);
  PrintGlParam(printer, "skip_pixels", GlParam::X32, data, 12);
  PrintGlParam(printer, "alignment", GlParam::X32, data, 16);
}

void TrailingBytes(TracePrinter& printer, MessageView data, uint64_t start, const char* label) {
  if (data.Size() > start) printer.ByteList(data.From(start), data.Size() - start, label);
}

void Bitmap(TracePrinter& printer, MessageView data) {
  PixelStoreHeader(printer, data, false);
  PrintGlParam(printer, "width", GlParam::I32, data, 20);
  PrintGlParam(printer, "height", GlParam::I32, data, 24);
  PrintGlParam(printer, "xorig", GlParam::F32, data, 28);
  PrintGlParam(printer, "yorig", GlParam::F32, data, 32);
  PrintGlParam(printer, "xmove", GlParam::F32, data, 36);
  PrintGlParam(printer, "ymove", GlParam::F32, data, 40);
  TrailingBytes(printer, data, 44, "bitmap");
}

void PolygonStipple(TracePrinter& printer, MessageView data) {
  PixelStoreHeader(printer, data, false);
  TrailingBytes(printer, data, 20, "mask");
}

void FormatAndType(TracePrinter& printer, MessageView data, uint64_t at) {
  EnumLine(printer, "format", kPixelFormats, GlWord(printer, data, at));
  EnumLine(printer, "type", kPixelTypes, GlWord(printer, data, at + 4));
}

void DrawPixels(TracePrinter& printer, MessageView data) {
  PixelStoreHeader(printer, data, true);
  PrintGlParam(printer, "width", GlParam::I32, data, 20);
  PrintGlParam(printer, "height", GlParam::I32, data, 24);
  FormatAndType(printer, data, 28);
  TrailingBytes(printer, data, 36, "pixels");
}

template <bool kTwoD>
void TexImage(TracePrinter& printer, MessageView data) {
  PixelStoreHeader(printer, data, true);
  PrintGlParam(printer, "target", GlParam::X32, data, 20);
  PrintGlParam(printer, "level", GlParam::I32, data, 24);
  PrintGlParam(printer, "components", GlParam::I32, data, 28);
  PrintGlParam(printer, "width", GlParam::I32, data, 32);
  PrintGlParam(printer, kTwoD ? "height" : "unused", GlParam::I32, data, 36);
  PrintGlParam(printer, "border", GlParam::I32, data, 40);
  FormatAndType(printer, data, 44);
  TrailingBytes(printer, data, 52, "image");
}

template <bool kTwoD>
void TexSubImage(TracePrinter& printer, MessageView data) {
  PixelStoreHeader(printer, data, true);
  PrintGlParam(printer, "target", GlParam::X32, data, 20);
  PrintGlParam(printer, "level", GlParam::I32, data, 24);
  PrintGlParam(printer, "xoffset", GlParam::I32, data, 28);
  if (kTwoD) PrintGlParam(printer, "yoffset", GlParam::I32, data, 32);
  PrintGlParam(printer, "width", GlParam::I32, data, 36);
  if (kTwoD) PrintGlParam(printer, "height", GlParam::I32, data, 40);
  FormatAndType(printer, data, 44);
  printer.Field("unused", "0x%08x", data.U32(52));
  TrailingBytes(printer, data, 56, "image");
}

void DrawArrays(TracePrinter& printer, MessageView data) {
  const uint32_t n = GlWord(printer, data, 0);
  const uint32_t m = GlWord(printer, data, 4);
  PrintGlParam(printer, "n(number of array elements)", GlParam::I32, data, 0);
  PrintGlParam(printer, "m(number of enabled arrays)", GlParam::I32, data, 4);
  EnumLine(printer, "mode", kPrimitiveModes, GlWord(printer, data, 8));
  const uint64_t arrays = data.Fitting(12, 12, m);
  const auto padded = [&](uint64_t i) {
    const uint64_t size = ValuesOf(kArrayTypes, GlWord(printer, data, 12 + 12 * i));
    return (size * GlWord(printer, data, 16 + 12 * i) + 3) / 4 * 4;
  };
  uint64_t stride = 0;
  for (uint64_t i = 0; i < arrays; ++i) stride += padded(i);
  const uint64_t vertices = 12 + 12 * uint64_t{m};
  uint64_t offset = 0;
  for (uint64_t i = 0; i < arrays; ++i) {
    const uint32_t type = GlWord(printer, data, 12 + 12 * i);
    const uint32_t values = GlWord(printer, data, 16 + 12 * i);
    EnumLine(printer, "Data type", kArrayTypes, type);
    PrintGlParam(printer, "Number of values)", GlParam::I32, data, 16 + 12 * i);
    EnumLine(printer, "Array type", kArrayKinds, GlWord(printer, data, 20 + 12 * i));
    const uint8_t size = ValuesOf(kArrayTypes, type);
    if (size != 0 && stride != 0) {
      const Element element = type == 0x140A   ? Element::Double
                              : type == 0x1406 ? Element::Float
                              : size == 4      ? Element::Word
                              : size == 2      ? Element::Short
                                               : Element::Byte;
      for (uint64_t v = 0; v < n && data.Holds(vertices + v * stride + offset, 1); ++v)
        ValueList(printer, data.From(vertices + v * stride + offset), values, "", element);
    }
    offset += padded(i);
  }
}

constexpr GlPrinterRow kRows[] = {
    {2, &CallLists},
    {5, &Bitmap},
    {81, &ParameterVector<0, kNone, kFogParams, Element::Float>},
    {83, &ParameterVector<0, kNone, kFogParams, Element::Word>},
    {87, &ParameterVector<1, kLight, kLightParams, Element::Float>},
    {89, &ParameterVector<1, kLight, kLightParams, Element::Word>},
    {91, &ParameterVector<0, kNone, kLightModelParams, Element::Float>},
    {93, &ParameterVector<0, kNone, kLightModelParams, Element::Word>},
    {97, &ParameterVector<1, kFace, kMaterialParams, Element::Float>},
    {99, &ParameterVector<1, kFace, kMaterialParams, Element::Word>},
    {102, &PolygonStipple},
    {106, &ParameterVector<1, kTarget, kTexParams, Element::Float>},
    {108, &ParameterVector<1, kTarget, kTexParams, Element::Word>},
    {109, &TexImage<false>},
    {110, &TexImage<true>},
    {112, &ParameterVector<1, kTarget, kTexEnvParams, Element::Float>},
    {114, &ParameterVector<1, kTarget, kTexEnvParams, Element::Word>},
    {116, &ParameterVector<1, kCoord, kTexGenParams, Element::Double>},
    {118, &ParameterVector<1, kCoord, kTexGenParams, Element::Float>},
    {120, &ParameterVector<1, kCoord, kTexGenParams, Element::Word>},
    {143, &Map1d},
    {144, &Map1f},
    {145, &Map2d},
    {146, &Map2f},
    {168, &PixelMap<Element::Float>},
    {169, &PixelMap<Element::Word>},
    {170, &PixelMap<Element::Short>},
    {173, &DrawPixels},
    {177, &Matrix<Element::Float>},
    {178, &Matrix<Element::Double>},
    {180, &Matrix<Element::Float>},
    {181, &Matrix<Element::Double>},
    {193, &DrawArrays},
    {4099, &TexSubImage<false>},
    {4100, &TexSubImage<true>},
    {4118, &PrioritizeTextures},
};

}  // namespace

std::span<const GlPrinterRow> GlListPrinters() { return kRows; }

}  // namespace xserver::trace
