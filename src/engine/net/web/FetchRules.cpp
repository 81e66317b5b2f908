/*
 * Checks and packs request headers and turns the outcome of a browser fetch into an HttpResponse.
 * Everything is computed from the arguments, with no state kept.
 */
#include "engine/net/web/FetchRules.h"

#include "engine/net/Url.h"

#include <algorithm>

namespace engine::fetchrules {

namespace {

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

} // namespace

std::string CheckHeaders(const HttpHeaders& headers) {
    for (const auto& [name, value] : headers)
        if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos)
            return "invalid request header \"" + name + "\"";
    return {};
}

// Run CheckHeaders first: a line break inside a name or value would shift every pair after it.
std::string PackHeaders(const HttpHeaders& headers) {
    std::string packed;
    for (const auto& [name, value] : headers)
        packed += name + '\n' + value + '\n';
    return packed;
}

// Anything below 1 ms, negative values included, becomes 1 ms.
std::chrono::milliseconds ClampTimeout(std::chrono::milliseconds value) {
    return std::clamp(value, std::chrono::milliseconds(1), HttpLimits::MAX_TIMEOUT);
}

HttpResponse Finish(const std::string& requestUrl, Ending ending, long status, std::string body,
                    const std::string& finalUrl, const std::string& message, const HttpLimits& limits) {
    HttpResponse response;
    // Endings other than complete return at once, leaving status and body at their defaults.
    switch (ending) {
    case Ending::timedOut:
        response.error = "timed out";
        return response;
    case Ending::tooLarge:
        response.error = "the answer is larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
        return response;
    case Ending::failed:
        response.error = message.empty() ? "no HTTP response" : message;
        return response;
    case Ending::complete:
        break;
    }
    // Comes before status and body are filled in, so nothing from another origin reaches the
    // caller. A changed address within the same origin passes.
    if (!finalUrl.empty() && finalUrl != requestUrl && Url::Origin(finalUrl) != Url::Origin(requestUrl)) {
        response.error = "refused a redirect to " + finalUrl + " (another scheme, host or port)";
        return response;
    }
    if (body.size() > limits.maxBodyBytes) {
        response.error = "the answer is larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
        return response;
    }
    response.status = status;
    response.body = std::move(body);
    if (status >= 400) response.error = "HTTP " + std::to_string(status);
    // Clears what was just stored, so a completed fetch without a valid status looks like any
    // other transfer that got no answer.
    if (status <= 0) {
        response.status = 0;
        response.body.clear();
        response.error = "no HTTP response";
    }
    return response;
}

} // namespace engine::fetchrules
