// The hosted-bank transfer through libcurl, in the helper. Each helper run
// makes one download with a fresh handle, so nothing persists between
// downloads: no cookie engine, no HSTS or alt-svc file, no .netrc, no
// connection or session reuse. Only https is spoken, redirects included, and
// certificate and host-name verification are always on.
#include "banks/hosted_bank_helper/https_download.h"

#include <curl/curl.h>
#include <strings.h>

#include <memory>
#include <string_view>

namespace lirex::hosted {
namespace {

// Enough for any sane chain of redirects; a loop ends here.
constexpr long kMaxRedirects = 10;
// "Inactivity" is a stretch of the request time-out with less than one
// byte per second arriving.
constexpr long kLowSpeedBytesPerSecond = 1;

struct CurlUrlFree {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlEasyFree {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct CurlTextFree {
  void operator()(char* text) const { curl_free(text); }
};

struct BodySink {
  int descriptor;
  uint64_t limit;
  uint64_t written = 0;
  bool overLimit = false;
};

// A short count aborts the transfer.
size_t appendToBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const size_t bytes = size * count;
  if (sink->written + bytes > sink->limit) {
    sink->overLimit = true;
    return 0;
  }
  if (!writeWhole(sink->descriptor, std::string_view(data, bytes))) return 0;
  sink->written += bytes;
  return bytes;
}

std::unique_ptr<CURLU, CurlUrlFree> parseHttpsUrl(const std::string& url, std::string& error) {
  std::unique_ptr<CURLU, CurlUrlFree> parsed(curl_url());
  // Any scheme parses here, so that a well-formed http or ftp address is
  // refused for its scheme rather than called invalid.
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    error = "hosted bank url is not a valid URL";
    return nullptr;
  }
  char* rawScheme = nullptr;
  curl_url_get(parsed.get(), CURLUPART_SCHEME, &rawScheme, 0);
  const std::unique_ptr<char, CurlTextFree> scheme(rawScheme);
  if (!scheme || strcasecmp(scheme.get(), "https") != 0) {
    error = "hosted banks must be served over https";
    return nullptr;
  }
  return parsed;
}

void configure(CURL* easy, CURLU* url, const DownloadRequest& settings, BodySink& sink, char* errorText) {
  curl_easy_setopt(easy, CURLOPT_CURLU, url);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
  // No time-out signals: the threaded resolver needs none.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(easy, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  if (!settings.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, settings.caFile.c_str());
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, settings.requestTimeoutSeconds);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytesPerSecond);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, settings.requestTimeoutSeconds);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, settings.totalTimeoutSeconds);
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxArchiveBytes));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendToBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
}

}  // namespace

bool downloadHttps(const DownloadRequest& request, int bodyDescriptor, std::string& error) {
  const auto parsed = parseHttpsUrl(request.url, error);
  if (!parsed) return false;
  const std::unique_ptr<CURL, CurlEasyFree> easy(curl_easy_init());
  if (!easy) {
    error = "download failed";
    return false;
  }
  BodySink sink{bodyDescriptor, request.maxArchiveBytes};
  char errorText[CURL_ERROR_SIZE] = {};
  configure(easy.get(), parsed.get(), request, sink, errorText);
  const CURLcode result = curl_easy_perform(easy.get());
  if (sink.overLimit || result == CURLE_FILESIZE_EXCEEDED) {
    error = "the hosted bank archive is larger than " + std::to_string(sink.limit) + " bytes";
    return false;
  }
  if (result != CURLE_OK) {
    error = errorText[0] ? errorText : curl_easy_strerror(result);
    return false;
  }
  long status = 0;
  curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) {
    error = "HTTP " + std::to_string(status);
    return false;
  }
  return true;
}

}  // namespace lirex::hosted
