// The directory-definition wizard. It knows nothing of listings itself: it shows what the engine's
// parser says, and tells the parser what the user marks.
#pragma once

#include "ftp/common/listing_parser.h"

namespace ftp {

struct ServerSample {
  ListingParser* parser;
  const CStringList& banner;
  const CStringList& serverTypes;
  const CStringList& listing;
  int serverType;
};

// True when it ended with Finish.
bool RunServerWizard(HWND owner, const ServerSample& sample);

}  // namespace ftp
