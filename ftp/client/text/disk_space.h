// How the drive list shows a disk's total and free space.
#pragma once

#include <string>

namespace ftp {

// Megabytes or gigabytes with as many decimals as three figures allow: "1.50GB", "150MB", "12.5MB";
// below one megabyte "0 bytes".
std::string FormatSpace(double bytes);

}  // namespace ftp
