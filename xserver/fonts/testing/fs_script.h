// What a font server would send about a font, written from the protocol's description, for scripting one.
#pragma once

#include <string>
#include <vector>

#include "base/byte_writer.h"
#include "xserver/fonts/record/font.h"

namespace xserver::samples {

std::string FsSetup(int version = 2, int status = 0, const std::vector<std::string>& alternates = {});

// A reply (type 0), error (1) or event (2) around a body.
std::string FsMessage(int type, int detail, int sequence, base::ByteSpan body = {});

// The bodies of replies. The server reports the ink, and sends whole cells only when `wholeCells` were asked for.
base::ByteVector FsOpenBody(uint32_t otherId = 0);
base::ByteVector FsInfoBody(const FontRec& font);
base::ByteVector FsExtentsBody(const FontRec& font);
base::ByteVector FsBitmapsBody(const FontRec& font, const std::vector<unsigned>& codes, bool wholeCells,
                               int following = 0);
base::ByteVector FsListBody(const std::vector<std::string>& names);
base::ByteVector FsListInfoBody(const FontRec& font, std::string_view name, int following);

// Every code of the font's range, row by row.
std::vector<unsigned> AllCodes(const FontRec& font);

}  // namespace xserver::samples
