// What the hosted-bank download needs from the platform: the per-user data
// folder, an https transfer and a zip extractor. One file per platform
// implements it (Linux: the hosted-bank helper, which runs libcurl and
// libarchive in a process of its own; macOS: Foundation and ditto);
// hosted_bank.cpp holds the steps that are the same everywhere.
#pragma once

#include <string>

namespace lirex::hosted {

// The per-user application-data folder (it need not exist yet); empty when
// it cannot be found.
std::string userDataFolder();

// Checks that url parses and names https (any case), then downloads its
// body. True with the body, or false with the reason: "hosted bank url is
// not a valid URL", "hosted banks must be served over https", the transfer's
// own error text, "HTTP <status>" for a status other than 200, or
// "download failed".
bool downloadHttpsBody(const std::string& url, std::string& body, std::string& error);

enum class UnpackResult { unpacked, cannotStart, notReadable };

// Unpacks the zip archive at archivePath into the existing folder. Nothing
// is written outside the folder and nothing unpacked is executable; a
// refused archive may leave files inside the folder, which the caller
// removes.
UnpackResult unpackZip(const std::string& archivePath, const std::string& folder);

// Linux: the hosted-bank helper the two steps above run: the settings' one,
// else the one beside this module's image; empty when that is unknown.
std::string hostedBankHelperPath();

}  // namespace lirex::hosted
