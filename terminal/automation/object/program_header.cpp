/*
 * Reads the few DOS header fields that the test needs and judges from them whether a program is
 * foreign. ReadDosHeader turns a header that is cut short into values that IsForeignProgram
 * answers with false, so the caller needs no separate case for it.
 */
#include "terminal/automation/object/program_header.h"

#include "base/byte_reader.h"

namespace terminal::automation {
namespace {

constexpr std::uint16_t kDosSignature = 0x5A4D;           // "MZ"
constexpr std::uint16_t kSegmentedSignature = 0x454E;     // "NE"
constexpr std::uint32_t kPortableSignature = 0x00004550;  // "PE" and two zero bytes
constexpr std::size_t kRelocationOffsetAt = 24;
constexpr std::size_t kReservedAt = 28;
constexpr int kReservedWords = 4;
constexpr std::size_t kNewHeaderOffsetAt = 60;
// A header with its relocation table this far in has room for a new header before it.
constexpr std::uint16_t kNewStyleRelocationOffset = 64;

}  // namespace

std::optional<DosHeader> ReadDosHeader(base::ByteSpan head) {
  base::ByteReader in(head.first(std::min(head.size(), kDosHeaderBytes)));
  if (in.U16() != kDosSignature || !in) return std::nullopt;
  DosHeader header{};
  in.Seek(kRelocationOffsetAt);
  header.relocationOffset = in.U16();
  in.Seek(kReservedAt);
  header.reservedZero = true;
  // The read stands before the && so that each of the four words is consumed, even after one that
  // is not zero.
  for (int i = 0; i < kReservedWords; ++i) header.reservedZero = in.U16() == 0 && header.reservedZero;
  in.Seek(kNewHeaderOffsetAt);
  header.newHeaderOffset = in.U32();
  if (!in) header = {0, false, 0};
  return header;
}

bool IsForeignProgram(const DosHeader& header, std::uint64_t fileSize, std::optional<std::uint32_t> newSignature) {
  if (header.relocationOffset < kNewStyleRelocationOffset || !header.reservedZero) return false;
  if (header.newHeaderOffset == 0 || header.newHeaderOffset > fileSize) return false;
  if (!newSignature) return true;
  // "NE" fills only the low two bytes, so the others are masked off: 0x0501454E still counts as
  // "NE". "PE" needs all four bytes to match.
  return (*newSignature & 0xFFFF) != kSegmentedSignature && *newSignature != kPortableSignature;
}

}  // namespace terminal::automation
