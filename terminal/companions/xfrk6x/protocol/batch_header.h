// The file description that Ymodem and Zmodem share: the name, a zero byte, then the size in
// decimal and the modification time in octal.
#pragma once

#include "terminal/companions/xfrk6x/protocol/machine.h"

namespace terminal::xfer {

std::string FormatBatchHeader(const FileInfo& info);
FileInfo ParseBatchHeader(std::string_view header);

}  // namespace terminal::xfer
