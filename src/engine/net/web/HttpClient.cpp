#include "engine/net/HttpClient.h"

#include "engine/Log.h"
#include "engine/net/Url.h"
#include "engine/net/web/FetchRules.h"
#include "engine/runtime/MainThreadQueue.h"
#include "engine/runtime/OutsideWork.h"

#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>

#include <map>

// HTTP on the browser's fetch. The page has one thread, so every transfer is the
// browser's: started here, read by the page's script (its body counted chunk by chunk
// and the read stopped past the bound), its time-out an abort after the total time.
// The answer goes through the main-thread queue like the desktop workers' answers.
// A cancel or CloseAll is seen within CANCEL_POLL_MS by a timer of the page's; the
// callback then gets CANCELLED at once and the browser's late answer is dropped.
//
// Not as on the desktop: the browser follows redirects itself (at most its own 20),
// so the rule of one origin is checked on where the answer came from; the time to
// connect is not measured apart from the total; a blocking GetSync cannot wait on
// the page's thread and fails at once.
namespace engine {
namespace {

constexpr const char* LOG_PREFIX = "HttpClient: ";
constexpr double CANCEL_POLL_MS = 10;

struct Transfer {
    std::string url;
    HttpLimits limits;
    HttpClient::Callback callback;
    std::shared_ptr<HttpCancel> cancel;
    unsigned epoch = 0;
};

struct ClientState {
    std::map<int, Transfer> transfers;
    int nextId = 1;
    long pollTimer = 0;
    bool closed = false;
    unsigned closeEpoch = 0;
    HttpTimeouts defaults;
};
ClientState& State() {
    static ClientState s;
    return s;
}

// clang-format off
EM_JS(void, zentrix_fetch_start, (int id, const char* url, const char* headers, double totalMs, double maxBytes), {
    var list = UTF8ToString(headers).split("\n");
    var sent = new Headers();
    for (var i = 0; i + 1 < list.length; i += 2) sent.append(list[i], list[i + 1]);
    var controller = new AbortController();
    var t = { controller: controller, reason: "", done: false };
    if (!Module.zentrixFetches) Module.zentrixFetches = {};
    Module.zentrixFetches[id] = t;
    var finish = function(ending, status, from, bytes, message) {
        if (t.done) return;
        t.done = true;
        clearTimeout(t.timer);
        if (Module.zentrixFetches[id] !== t) return; // cancelled meanwhile
        t.result = { url: from || "", body: bytes || new Uint8Array(0), message: message || "" };
        Module["_zentrix_fetch_done"](id, ending, status, t.result.body.length);
    };
    t.timer = setTimeout(function() { t.reason = "timeout"; controller.abort(); finish(1, 0); }, totalMs);
    fetch(UTF8ToString(url), { method: "GET", headers: sent, redirect: "follow", signal: controller.signal,
                               credentials: "omit", cache: "no-store" })
        .then(function(response) {
            if (!response.body) { finish(0, response.status, response.url, new Uint8Array(0)); return; }
            var reader = response.body.getReader(), chunks = [], size = 0;
            var pump = function() {
                return reader.read().then(function(part) {
                    if (part.done) {
                        var all = new Uint8Array(size), at = 0;
                        chunks.forEach(function(c) { all.set(c, at); at += c.length; });
                        finish(0, response.status, response.url, all);
                        return;
                    }
                    size += part.value.length;
                    if (size > maxBytes) {
                        t.reason = "large";
                        controller.abort();
                        finish(2, response.status, response.url);
                        return;
                    }
                    chunks.push(part.value);
                    return pump();
                });
            };
            return pump();
        })
        .catch(function(e) {
            finish(t.reason === "timeout" ? 1 : t.reason === "large" ? 2 : 3, 0, "", null,
                   String((e && e.message) || e));
        });
});

// Copies the ended transfer's body, its address and message out and forgets it.
EM_JS(void, zentrix_fetch_take, (int id, char* body, char* from, int fromSize, char* message, int messageSize), {
    var t = Module.zentrixFetches && Module.zentrixFetches[id];
    if (!t || !t.result) return;
    HEAPU8.set(t.result.body, body);
    stringToUTF8(t.result.url, from, fromSize);
    stringToUTF8(t.result.message, message, messageSize);
    delete Module.zentrixFetches[id];
});

EM_JS(void, zentrix_fetch_abort, (int id), {
    var t = Module.zentrixFetches && Module.zentrixFetches[id];
    if (!t) return;
    delete Module.zentrixFetches[id];
    clearTimeout(t.timer);
    t.controller.abort();
});
// clang-format on

HttpResponse Cancelled() {
    HttpResponse response;
    response.error = HttpClient::CANCELLED;
    return response;
}

void LogFailure(const std::string& url, const std::string& error) {
    // The query may carry the player's identifiers: the log gets the address without it.
    LogWarning(std::string(LOG_PREFIX) + "GET " + url.substr(0, url.find('?')) + " failed: " + error);
}

void Deliver(Transfer transfer, HttpResponse response) {
    if (transfer.limits.pacesHeadless) OutsideWork::End();
    if (!transfer.callback) return;
    PostToMainThread(
        [callback = std::move(transfer.callback), response = std::move(response)] { callback(response); });
}

void StopPolling() {
    auto& s = State();
    if (s.pollTimer && s.transfers.empty()) {
        emscripten_clear_interval(s.pollTimer);
        s.pollTimer = 0;
    }
}

bool Aborted(const Transfer& t) {
    const auto& s = State();
    return (t.cancel && t.cancel->cancelled()) || s.closed || t.epoch != s.closeEpoch;
}

void Poll(void*) {
    auto& s = State();
    for (auto it = s.transfers.begin(); it != s.transfers.end();) {
        if (!Aborted(it->second)) {
            ++it;
            continue;
        }
        zentrix_fetch_abort(it->first);
        Transfer t = std::move(it->second);
        it = s.transfers.erase(it);
        Deliver(std::move(t), Cancelled());
    }
    StopPolling();
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void zentrix_fetch_done(int id, int ending, int status, int bodyBytes) {
    auto& s = State();
    auto it = s.transfers.find(id);
    if (it == s.transfers.end()) {
        zentrix_fetch_abort(id);
        return;
    }
    Transfer t = std::move(it->second);
    s.transfers.erase(it);
    std::string body(static_cast<std::size_t>(bodyBytes > 0 ? bodyBytes : 0), '\0');
    char from[4096] = {};
    char message[512] = {};
    zentrix_fetch_take(id, body.data(), from, sizeof from, message, sizeof message);
    HttpResponse response = fetchrules::Finish(t.url, static_cast<fetchrules::Ending>(ending), status,
                                               std::move(body), from, message, t.limits);
    if (response.status == 0 || !response.error.empty()) {
        if (response.status == 0) LogFailure(t.url, response.error);
    }
    Deliver(std::move(t), std::move(response));
    StopPolling();
}

void HttpClient::Get(std::string url, HttpHeaders headers, Callback callback, HttpTimeouts timeouts,
                     std::shared_ptr<HttpCancel> cancel) {
    auto& s = State();
    Transfer t{url, timeouts, std::move(callback), std::move(cancel), s.closeEpoch};
    if (timeouts.pacesHeadless) OutsideWork::Begin();
    if (Aborted(t)) return Deliver(std::move(t), Cancelled());
    std::string why = Url::CheckRequestAddress(url);
    if (!why.empty()) why = "refused: " + why;
    if (why.empty()) why = fetchrules::CheckHeaders(headers);
    if (!why.empty()) {
        LogFailure(url, why);
        HttpResponse failed;
        failed.error = why;
        return Deliver(std::move(t), std::move(failed));
    }
    const int id = s.nextId++;
    const double total = static_cast<double>(fetchrules::ClampTimeout(timeouts.total).count());
    const std::string packed = fetchrules::PackHeaders(headers);
    s.transfers.emplace(id, std::move(t));
    if (!s.pollTimer) s.pollTimer = emscripten_set_interval(Poll, CANCEL_POLL_MS, nullptr);
    zentrix_fetch_start(id, url.c_str(), packed.c_str(), total, static_cast<double>(timeouts.maxBodyBytes));
}

HttpResponse HttpClient::GetSync(const std::string& url, const HttpHeaders&, HttpTimeouts,
                                 const HttpCancel* cancel) {
    if (State().closed || (cancel && cancel->cancelled())) return Cancelled();
    HttpResponse response;
    response.error = "a blocking transfer cannot wait on the page's thread";
    LogFailure(url, response.error);
    return response;
}

void HttpClient::CloseAll() {
    auto& s = State();
    s.closed = true;
    ++s.closeEpoch;
    Poll(nullptr);
}

void HttpClient::Reopen() {
    State().closed = false;
}

bool HttpClient::IsClosed() {
    return State().closed;
}

void HttpClient::SetDefaultTimeouts(HttpTimeouts timeouts) {
    State().defaults = timeouts;
}

HttpTimeouts HttpClient::DefaultTimeouts() {
    return State().defaults;
}

int HttpClient::PendingCount() {
    return static_cast<int>(State().transfers.size());
}

// The page's thread cannot wait for the browser: true only when nothing is in flight.
bool HttpClient::WaitIdle(std::chrono::milliseconds) {
    return PendingCount() == 0;
}

void HttpClient::Shutdown() {
    auto& s = State();
    for (auto& [id, t] : s.transfers) {
        zentrix_fetch_abort(id);
        if (t.limits.pacesHeadless) OutsideWork::End();
    }
    s.transfers.clear();
    StopPolling();
}

} // namespace engine
