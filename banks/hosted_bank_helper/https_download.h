// The hosted-bank helper's https transfer (libcurl).
#pragma once

#include "banks/hosted_bank_exchange.h"

#include <string>

namespace lirex::hosted {

// Checks that the request's url parses and names https (any case), then
// writes its body to bodyDescriptor as it arrives. True once the whole body
// is written, or false with the reason: "hosted bank url is not a valid
// URL", "hosted banks must be served over https", the transfer's own error
// text, "the hosted bank archive is larger than <n> bytes", "HTTP <status>"
// for a status other than 200, or "download failed".
bool downloadHttps(const DownloadRequest& request, int bodyDescriptor, std::string& error);

}  // namespace lirex::hosted
