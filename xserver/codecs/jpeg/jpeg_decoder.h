// The decoder of sequential Huffman-coded JPEG (ITU-T T.81) with 8-bit samples and one scan, without colour conversion.
// It works from a window of 4096 bytes: when the window runs dry within a header segment or an MCU, it goes back to
// the segment's or the MCU's start, asks for the next strip and reads that piece again.
#pragma once

#include <memory>

#include "base/bytes.h"

namespace xserver::codecs {

enum class JpegError : uint8_t {
  None = 0,
  CalledAfterEnd = 1,
  EndInHeaders = 3,  // the stream ended in the headers
  BadHeaders = 4,
  NoRowMemory = 6,
  EndInData = 8,  // the stream ended in the entropy-coded data
};

enum class JpegStep {
  Header,  // once, before any rows and before memory for them is taken: the sizes are known
  Rows,
  NeedsData,
  Done,
  Failed,
};

// One component as it is delivered.
struct JpegPlane {
  uint32_t width = 0;  // the frame's size when upsampling, else the component's own
  uint32_t height = 0;
  // The rows of the last Rows step, valid until the next step.
  uint32_t firstRow = 0;
  uint32_t rowCount = 0;
  const uint8_t* samples = nullptr;
  size_t pitch = 0;

  base::ByteSpan Row(uint32_t index) const { return {samples + index * pitch, width}; }
};

// The driver's states.
enum class JpegDecodeState : uint32_t {
  New = 0,
  Done = 1,
  FillForHeaders = 2,
  Headers = 3,
  AllocateRows = 4,
  McuRows = 5,
  FillForData = 6,
  RowsReady = 7,
  LastRows = 8,
};

class JpegDecompressor;

// The record of one decoder: the element layer hands over a strip whenever the needs-data flag is set, and the
// decoder moves it into its window of 4096 bytes as it goes; the strip must stay where it is until the decoder
// asks for the next one.
struct JpegDecodeRec {
  JpegDecodeRec();
  ~JpegDecodeRec();
  JpegDecodeRec(JpegDecodeRec&&) noexcept;
  JpegDecodeRec& operator=(JpegDecodeRec&&) noexcept;

  JpegDecodeState state = JpegDecodeState::New;
  JpegError error = JpegError::None;
  uint32_t upsample = 0;
  uint32_t nextRow = 0;     // the element layer's own: the next output row
  uint32_t rowsCopied = 0;  // and the rows of the current delivery that it has copied
  uint32_t rowsReady = 0;
  std::unique_ptr<JpegDecompressor> decompressor;
  uint32_t stripLength = 0;
  const uint8_t* stripData = nullptr;
  uint32_t readPosition = 0;
  uint32_t needsData = 1;
  uint32_t stripsHandedOver = 0;
  uint32_t finalStrip = 0;
  uint32_t endOfInput = 0;  // the final strip is all in the window
};

// Readies the record for a new stream; may throw std::bad_alloc.
void JpegStartDecoder(JpegDecodeRec& rec, bool upsample);
// One driver call: the frame rows made available (8 x vmax, or the rest of the height for the last ones; each plane's
// own rows are in JpegPlanes), or -1 with the error code set. A call returns 0 once when the headers have been read,
// before memory for the rows is taken.
int JpegDecode(JpegDecodeRec& rec);
// Moves what the window has room for of the strip into it: 0 when not all of it fitted, 1 when it did and more
// strips will come, 2 when it did and it was the final one, -1 when the final strip had already been taken.
int JpegFillInput(JpegDecodeRec& rec);
// Reads the headers up to and including SOS from the window: 0 when done, 1 when it needs more data (it starts again
// at the marker it was reading), kJpegFatal when they cannot be decoded.
inline constexpr int kJpegFatal = -999;
int JpegReadHeaders(JpegDecodeRec& rec);
void JpegHandOverStrip(JpegDecodeRec& rec, base::ByteSpan strip, bool final);

// Known once the headers have been read. The planes are in the frame's order; their rows are those of the last call
// that made rows available, valid until the next call.
bool JpegHeadersRead(const JpegDecodeRec& rec);
std::span<const JpegPlane> JpegPlanes(const JpegDecodeRec& rec);
uint32_t JpegWidth(const JpegDecodeRec& rec);
uint32_t JpegHeight(const JpegDecodeRec& rec);

// A step at a time over the record, for callers that keep the whole stream.
class JpegDecoder {
 public:
  virtual ~JpegDecoder() = default;

  static std::unique_ptr<JpegDecoder> Make(bool upsample);

  // The strip is read in place, and must stay until the decoder asks for the next.
  virtual void Feed(base::ByteSpan strip, bool final) = 0;
  // Failed is for good; a step after Done fails with CalledAfterEnd.
  virtual JpegStep Step() = 0;

  // In the frame's order; empty before the Header step.
  virtual std::span<const JpegPlane> Planes() const = 0;
  virtual uint32_t Width() const = 0;
  virtual uint32_t Height() const = 0;
  virtual JpegError Error() const = 0;
};

}  // namespace xserver::codecs
