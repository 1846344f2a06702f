// The SendEvent request.
#pragma once

namespace xserver {

void RegisterSendEventRequest();

}  // namespace xserver
