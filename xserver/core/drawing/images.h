// PutImage and GetImage.
#pragma once

#include <vector>

#include "xserver/core/dispatch/client.h"
#include "xserver/core/protocol/graphics_requests.h"

namespace xserver {

struct CapturedImage {
  GetImageReply reply;
  std::vector<uint8_t> data;
};

// Does what the request asks. With `captured` the image is left there, and nothing is sent to the client.
Status DoGetImage(ClientRec& client, const GetImageReq& request, CapturedImage* captured);

void RegisterImageRequests();

}  // namespace xserver
