// The form in which passwords are stored. It has no key: it hides a password from a glance at the
// registry, not from someone who wants it.
#pragma once

#include "ftp/common/ftp_string.h"

namespace ftp {

// A password of n characters becomes 2 * (max(n, 32) + 2) letters and digits, others each time.
// An empty one stays empty.
void ScramblePassword(CFtpString& password);
// What is no scrambled password becomes empty.
void UnscramblePassword(CFtpString& password);

}  // namespace ftp
