// LBX, the low-bandwidth X extension 1.0: a proxy carries many clients over one connection, with tags for cached
// server data, delta-coded messages, compact drawing requests, compressed images and a compressed stream.
#pragma once

namespace xserver {

void LbxExtensionInit();

}  // namespace xserver
