// Text conversion with the Japanese codes, whose decoder is a parser of its own.
#include "base/byte_reader.h"
#include "protocols/ftp/kanji.h"
#include "protocols/ftp/text_conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  base::ByteReader in{{data, size}};
  const auto flag = [&] { return in.U8() % 2 == 1; };
  const auto code = flag() ? ftp::KanjiCode::Euc : ftp::KanjiCode::Jis1990;
  // Braces evaluate from left to right, so each option has its fixed byte in the input.
  const ftp::TextOptions options{in.I8(), flag(), flag(), flag(), flag(), flag()};
  ftp::TextConverter sending{ftp::Direction::ToServer, options, ftp::MakeKanjiEncoder(code, flag())};
  ftp::TextConverter receiving{ftp::Direction::FromServer, options, ftp::MakeKanjiDecoder(code, flag(), flag())};
  while (in) {
    // Pieces of 1 to 8 bytes (a byte of 10 asks for 3) can cut a character or an escape sequence
    // in two, so the converters must carry state across calls.
    const std::string_view piece = in.Text(1 + in.U8() % 8);
    sending.Convert(piece, !in);
    receiving.Convert(piece, !in);
  }
  return 0;
}
