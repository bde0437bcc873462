// The hosted-bank helper's zip extractor (libarchive).
#pragma once

#include "banks/hosted_bank_exchange.h"
#include "banks/hosted_bank_platform.h"

namespace lirex::hosted {

// Unpacks the zip archive at request.archivePath into the existing
// request.folder, within the request's caps. Nothing is written outside the
// folder and nothing unpacked is executable; a refused archive may leave
// files inside the folder, which the caller removes.
UnpackResult unpackZipArchive(const UnpackRequest& request);

}  // namespace lirex::hosted
