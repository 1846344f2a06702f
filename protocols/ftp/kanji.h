// Japanese text between Shift JIS, which Windows uses, and the JIS and EUC codes of servers.
#pragma once

#include "protocols/ftp/character_sets.h"

namespace ftp {

enum class KanjiCode { Jis1978, Jis1983, Jis1990, Euc };

std::unique_ptr<TextFilter> MakeKanjiEncoder(KanjiCode code, bool widenKatakana);
// With `detect`, the text itself shows whether it is JIS, EUC or Shift JIS.
std::unique_ptr<TextFilter> MakeKanjiDecoder(KanjiCode code, bool narrowKatakana, bool detect);

}  // namespace ftp
