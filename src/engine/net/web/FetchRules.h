#pragma once
// What the browser's fetch hands back, turned into the client's answers by the same
// rules as the desktop transport: the same errors for a refused header, a body over
// its bound, a time-out, an HTTP error and a redirect that left the request's origin.
// The browser follows redirects itself (a page cannot see a redirect's target before
// following it), so the origin is checked on the address the answer came from.
// Pure logic, without the browser, so the desktop's tests check it.
#include "engine/net/HttpClient.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace engine::fetchrules {

// How a fetch ended, as the page's script reports it.
enum class Ending {
    complete = 0, // an answer, its whole body read
    timedOut = 1, // the transfer's total time ran out
    tooLarge = 2, // the body passed its bound (the script stopped reading)
    failed = 3,   // no answer: refused, no network, blocked by the browser (CORS)
};

// Empty when every header may be sent; else the error of the transfer.
std::string CheckHeaders(const HttpHeaders& headers);
// The headers as the script reads them: "name\nvalue\n" for each.
std::string PackHeaders(const HttpHeaders& headers);
std::chrono::milliseconds ClampTimeout(std::chrono::milliseconds value);

// The answer of a transfer of `requestUrl` that ended as `ending`; `finalUrl` is where
// the answer came from (empty: where it was asked), `message` the browser's reason.
// An error here is the transfer's error, before Failure's log line.
HttpResponse Finish(const std::string& requestUrl, Ending ending, long status, std::string body,
                    const std::string& finalUrl, const std::string& message, const HttpLimits& limits);

} // namespace engine::fetchrules
