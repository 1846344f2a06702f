// A photoflo around one process element: client photo imports of one byte band each, the
// element, and a client export of its output, run on the fake server.
#pragma once

#include <bit>
#include <functional>
#include <optional>
#include <vector>

#include "xserver/xie/elements/roi.h"
#include "xserver/xie/tests/fake_core.h"

namespace xserver::xie::testing {

inline constexpr uint16_t kImportClientPhotoElement = 2;
inline constexpr uint16_t kImportClientRoiElement = 3;
inline constexpr uint16_t kExportClientPhotoElement = 31;
inline constexpr uint16_t kUncompressedSingleTechnique = 2;
inline constexpr uint16_t kUncompressedTripleTechnique = 3;
inline constexpr uint8_t kFloMatchCode = 12;

struct ClientImage {
  uint32_t width = 0;
  uint32_t height = 1;
  uint32_t levels = 256;
  std::vector<uint8_t> pixels;  // one byte each; of three bands, band after band
  int bands = 1;                // 1, or 3 bands of the same size
  uint8_t stride = 8;           // bits per pixel of one band; 16 for pair data, least significant byte first
  uint32_t pieces = 1;          // each band's data are sent in this many parts of whole rows, band by band in turn
};

inline uint32_t FloatBits(float value) { return std::bit_cast<uint32_t>(value); }

struct ProcessResult {
  std::vector<uint8_t> pixels;  // exported, one byte each (or packed bits for a bit output)
  uint8_t floError = 0;         // the photoflo error's code, 0 without one
};

// Images take phototags 1..n, the rectangles (when given) n + 1, the elements the next, and the
// export the last, of the last element. `element` writes the elements. With more than one run
// the photoflo is stored, with the id `space`, and executed that many times; the pixels of the
// runs follow one another. An output stride other than 0 replaces the stride of 8 bits (1 for a
// bit output).
template <class WriteElement>
ProcessResult RunProcess(CoreClient& client, uint32_t space, const std::vector<ClientImage>& images,
                         const std::vector<RoiRect>& domain, WriteElement element, bool bitOutput = false,
                         int elements = 1, int runs = 1, uint8_t outputStride = 0) {
  const auto count = static_cast<uint16_t>(images.size() + !domain.empty() + elements + 1);
  const auto elementTag = static_cast<uint16_t>(count - 1);
  const bool stored = runs > 1;
  const uint32_t nameSpace = stored ? 0 : space;
  const uint32_t flo = stored ? space : 9;
  ProcessResult result;
  base::ByteWriter request = Request(client, stored ? Minor::CreatePhotoflo : Minor::ExecuteImmediate);
  if (stored) {
    request.U32(flo).U16(count).U16(0);
  } else {
    if (Send(client, Request(client, Minor::CreatePhotospace).U32(space)) != XStatus::Success) return result;
    request.U32(space).U32(flo).U16(count).U8(1).U8(0);
  }
  for (const ClientImage& image : images) {
    if (image.bands == 3) {
      request.U16(kImportClientPhotoElement).U16(16).U8(0).U8(2).U16(0);
      for (uint32_t value : {image.width, image.height, image.levels}) request.U32(value).U32(value).U32(value);
      request.U16(kUncompressedTripleTechnique).U16(4);
      request.U8(0).U8(0).U8(0).U8(2);                                   // left pads, fill order
      request.U8(image.stride).U8(image.stride).U8(image.stride).U8(2);  // strides, pixel order
      request.U8(1).U8(1).U8(1).U8(1).U8(2).Zeros(3);                    // pads, band 0 first, by plane
      continue;
    }
    request.U16(kImportClientPhotoElement).U16(14).U8(0).U8(1).U16(0);
    request.U32(image.width).U32(0).U32(0).U32(image.height).U32(0).U32(0).U32(image.levels).U32(0).U32(0);
    request.U16(kUncompressedSingleTechnique).U16(2).U8(2).U8(2).U8(image.stride).U8(0).U8(0).Zeros(3);
  }
  if (!domain.empty()) request.U16(kImportClientRoiElement).U16(2).U32(static_cast<uint32_t>(domain.size()));
  element(request, static_cast<uint16_t>(images.size() + 1));
  request.U16(kExportClientPhotoElement).U16(4).U16(elementTag).U8(1).U8(0);
  const uint8_t stride = outputStride ? outputStride : bitOutput ? 1 : 8;
  request.U16(kUncompressedSingleTechnique).U16(1).U8(2).U8(2).U8(stride).U8(0);
  EXPECT_EQ(Send(client, std::move(request)), XStatus::Success);
  const auto floError = [&]() -> std::optional<uint8_t> {
    if (client.output.size() >= 32 && client.output[0] == 0) return client.output[11];
    return std::nullopt;
  };
  if (auto code = floError()) {
    result.floError = *code;
    return result;
  }
  const auto put = [&](uint16_t tag, const base::ByteWriter& bytes, uint8_t band = 0, bool final = true) {
    base::ByteWriter data = Request(client, Minor::PutClientData);
    data.U32(nameSpace).U32(flo).U16(tag).U8(final).U8(band).U32(static_cast<uint32_t>(bytes.Size()));
    data.Bytes(bytes.View());
    EXPECT_EQ(Send(client, std::move(data)), XStatus::Success);
  };
  const base::ByteOrder order = Output(client).Order();
  for (int run = 0; run < runs; ++run) {
    if (stored) {
      EXPECT_EQ(Send(client, Request(client, Minor::ExecutePhotoflo).U32(flo).U8(1)), XStatus::Success);
      if (auto code = floError()) {
        result.floError = *code;
        return result;
      }
    }
    if (!domain.empty()) {
      base::ByteWriter rectangles{order};
      for (const RoiRect& r : domain) rectangles.I32(r.x).I32(r.y).U32(r.width).U32(r.height);
      put(static_cast<uint16_t>(images.size() + 1), rectangles);
    }
    for (size_t i = 0; i < images.size(); ++i) {
      const size_t plane = images[i].pixels.size() / images[i].bands;
      const size_t row = plane / images[i].height;
      const uint32_t pieces = std::max<uint32_t>(images[i].pieces, 1);
      for (uint32_t piece = 0; piece < pieces; ++piece) {
        const size_t first = images[i].height * piece / pieces * row;
        const size_t end = images[i].height * (piece + 1) / pieces * row;
        for (int band = 0; band < images[i].bands; ++band) {
          base::ByteWriter pixels{order};
          pixels.Bytes(std::span(images[i].pixels).subspan(plane * band + first, end - first));
          put(static_cast<uint16_t>(i + 1), pixels, static_cast<uint8_t>(band), piece + 1 == pieces);
        }
      }
      if (auto code = floError()) {
        result.floError = *code;
        return result;
      }
    }
    // Larger results take several replies, with state 2 (more) until the last.
    constexpr uint8_t kExportMore = 2;
    uint8_t state = kExportMore;
    while (state == kExportMore) {
      base::ByteWriter get = Request(client, Minor::GetClientData);
      EXPECT_EQ(Send(client, std::move(get.U32(nameSpace).U32(flo).U32(4096).U16(count).U8(0).U8(0))),
                XStatus::Success);
      if (auto code = floError()) {
        result.floError = *code;
        return result;
      }
      base::ByteReader in = Output(client);
      in.Skip(1);
      state = in.U8();
      in.Skip(6);
      const uint32_t bytes = in.U32();
      in.Skip(20);
      for (uint32_t i = 0; i < bytes && in; ++i) result.pixels.push_back(in.U8());
      if (!in) break;
    }
    EXPECT_EQ(state, 1) << "done";
  }
  return result;
}

// A byte image of 8 x 2 pixels, a 5 x 2 control plane for the process element, the element, and a
// client export; only the image is sent. Gives what the export holds then.
template <class WriteElement>
std::vector<uint8_t> RunWithoutThePlane(CoreClient& client, uint32_t space, uint32_t flo,
                                        std::span<const uint8_t> image, const WriteElement& element) {
  base::ByteWriter request = Request(client, Minor::ExecuteImmediate);
  request.U32(space).U32(flo).U16(4).U8(0).U8(0);
  request.U16(kImportClientPhotoElement).U16(14).U8(0).U8(1).U16(0);
  request.U32(8).U32(0).U32(0).U32(2).U32(0).U32(0).U32(256).U32(0).U32(0);
  request.U16(kUncompressedSingleTechnique).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
  request.U16(kImportClientPhotoElement).U16(14).U8(0).U8(1).U16(0);
  request.U32(5).U32(0).U32(0).U32(2).U32(0).U32(0).U32(2).U32(0).U32(0);
  request.U16(kUncompressedSingleTechnique).U16(2).U8(2).U8(2).U8(1).U8(0).U8(1).Zeros(3);
  element(request, 3);
  request.U16(kExportClientPhotoElement).U16(4).U16(3).U8(1).U8(0);
  request.U16(kUncompressedSingleTechnique).U16(1).U8(2).U8(2).U8(8).U8(0);
  EXPECT_EQ(Send(client, std::move(request)), XStatus::Success);
  base::ByteWriter put = Request(client, Minor::PutClientData);
  put.U32(space).U32(flo).U16(1).U8(1).U8(0).U32(static_cast<uint32_t>(image.size())).Bytes(image);
  EXPECT_EQ(Send(client, std::move(put)), XStatus::Success);
  base::ByteWriter get = Request(client, Minor::GetClientData);
  EXPECT_EQ(Send(client, std::move(get.U32(space).U32(flo).U32(64).U16(4).U8(0).U8(0))), XStatus::Success);
  base::ByteReader in = Output(client);
  in.Skip(8);
  const uint32_t count = in.U32();
  in.Skip(20);
  const base::ByteSpan bytes = in.Bytes(count);
  std::vector<uint8_t> result(bytes.begin(), bytes.end());
  EXPECT_EQ(Send(client, Request(client, Minor::Abort).U32(space).U32(flo)), XStatus::Success);
  return result;
}

}  // namespace xserver::xie::testing
