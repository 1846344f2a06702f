// The encoder of baseline JPEG (ITU-T T.81): one scan of one or three components, without colour conversion. The
// element layer drives it through its record a call at a time: each call takes the offered rows it can, and writes
// into a fixed output buffer of 4096 bytes; when that is full the encoder stops at an MCU boundary and goes on from
// there on the next call, once the element layer has drained the buffer.
#pragma once

#include <array>
#include <memory>

#include "base/bytes.h"

namespace xserver::codecs {

struct JpegEncodeParams {
  uint32_t width = 0;
  uint32_t height = 0;
  unsigned components = 1;                            // 1 or 3
  std::array<uint8_t, 3> horizontalSamples{1, 1, 1};  // with three components only
  std::array<uint8_t, 3> verticalSamples{1, 1, 1};
  // An empty block keeps the default tables. None is used after the header.
  base::ByteSpan quantTables;  // one to four of 64 bytes, row by row
  base::ByteSpan acTables;     // two, each 16 counts and its symbols
  base::ByteSpan dcTables;
};

// The driver's states; the caller sets Finishing once every row has been taken.
enum class JpegEncodeState : uint32_t {
  New = 0,
  Done = 1,
  Setup = 2,
  HeaderProduced = 4,
  ChooseRowLoop = 5,
  ThreeComponentRows = 10,
  OneComponentRows = 11,
  Finishing = 13,
};

enum class JpegEncodeError : uint32_t {
  None = 0,
  CalledWhenDone = 1,  // or in an unknown state
  BadSetup = 4,
  BadRows = 7,  // for example a symbol without a Huffman code
  BadFinish = 10,
  FinishStuck = 11,  // finishing could not proceed although the buffer was empty
};

class JpegCompressor;

struct JpegEncodeRec {
  JpegEncodeRec();
  ~JpegEncodeRec();
  JpegEncodeRec(JpegEncodeRec&&) noexcept;
  JpegEncodeRec& operator=(JpegEncodeRec&&) noexcept;

  JpegEncodeState state = JpegEncodeState::New;
  JpegEncodeError error = JpegEncodeError::None;
  JpegEncodeParams params;  // the component count, the size, the sampling factors and the tables
  uint32_t bytesReady = 0;  // in the compressor's output buffer, on every return
  uint32_t linesTaken = 0;  // in this call
  uint32_t linesAvailable = 0;
  uint32_t nextLine = 0;
  // Of each component, a pointer to each offered row of `width` samples.
  std::array<const uint8_t* const*, 3> rows{};
  std::unique_ptr<JpegCompressor> compressor;
  uint32_t headerWritten = 0;
};

// Readies the record for a new stream: the first call of JpegEncode then makes the compressor and the header.
void JpegStartEncoder(JpegEncodeRec& rec);
// One driver call: the rows taken, or -1 with the error code set.
int JpegEncode(JpegEncodeRec& rec);
// The bytes ready in the output buffer; the caller copies them out and drains the buffer before the next call.
base::ByteSpan JpegReadyBytes(const JpegEncodeRec& rec);
void JpegDrainOutput(JpegEncodeRec& rec);

// The whole stream into one vector, a row at a time, for callers that keep it all.
class JpegEncoder {
 public:
  virtual ~JpegEncoder() = default;

  // Appends the stream's header; null when the parameters cannot be coded.
  static std::unique_ptr<JpegEncoder> Start(const JpegEncodeParams& params, base::ByteVector& out);

  // Takes the next row, `width` samples of each component, and appends what that completes. The last row ends the
  // stream. False when the tables lack a code that the image needs; the encoder is then of no further use.
  [[nodiscard]] virtual bool EncodeRow(std::span<const uint8_t* const> components, base::ByteVector& out) = 0;
};

}  // namespace xserver::codecs
