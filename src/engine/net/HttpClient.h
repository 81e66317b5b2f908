#pragma once
// HTTP GET with request headers, on libcurl. Transfers run on worker threads;
// the asynchronous form completes on the main thread, through the main-thread
// queue, so callbacks may touch game state.
//
// Where a request may go: https anywhere, plain http only to this machine
// (Url::CheckRequestAddress). Redirects are followed only to the same scheme, host
// and port, at most five; any other redirect ends the transfer with an error.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// Sent in order; names and values may not contain CR or LF.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
    // HTTP status, or 0 when no response arrived (refused, timed out, bad address...).
    long status = 0;
    std::string body;
    // Empty on a 1xx-3xx answer; the transport error, or "HTTP <status>" for 4xx/5xx.
    std::string error;

    bool IsNetworkError() const { return status == 0; }
    bool IsHttpError() const { return status >= 400; }
    bool Ok() const { return error.empty() && status != 0; }
};

// Bounds of one request. A transfer never outlives `total` (redirects included);
// `connect` bounds the connection phase. Both are clamped to 1 ms .. MAX_TIMEOUT.
// A body (after decompression) larger than `maxBodyBytes` ends the transfer with
// an error.
struct HttpLimits {
    static constexpr std::chrono::milliseconds MAX_TIMEOUT{300000};
    static constexpr std::size_t DEFAULT_MAX_BODY_BYTES = 256 * 1024;

    std::chrono::milliseconds connect{5000};
    std::chrono::milliseconds total{15000};
    std::size_t maxBodyBytes = DEFAULT_MAX_BODY_BYTES;
    // While the transfer is in flight a headless engine runs its frames at the wall
    // clock's pace (engine/runtime/OutsideWork.h), so that its answer and its time-out
    // take as long in game time as they take. Off for a transfer whose answer the game
    // does not wait for (a report sent and forgotten): headless frames then keep
    // running as fast as they can.
    bool pacesHeadless = true;
};
using HttpTimeouts = HttpLimits;

// Lets whoever started a transfer end it early: the transfer stops within a few
// milliseconds, whatever the server does, and ends with the error CANCELLED.
// Thread-safe.
class HttpCancel {
  public:
    void Cancel() { _cancelled = true; }
    bool cancelled() const { return _cancelled.load(); }

  private:
    std::atomic<bool> _cancelled{false};
};

// The answer of a transfer started with HttpClient::GetPolled, for a task that looks at
// it once a frame: `done` turns true, with `response` filled in, on the main thread
// when the transfer ends (never, when the client shuts down first).
struct HttpPolledResponse {
    bool done = false;
    HttpResponse response;
    // Ends the transfer early (`done` then turns true with the error CANCELLED).
    void Cancel() const {
        if (cancel) cancel->Cancel();
    }
    std::shared_ptr<HttpCancel> cancel = std::make_shared<HttpCancel>();
};

class HttpClient {
  public:
    using Callback = std::function<void(const HttpResponse&)>;
    // The error of a transfer ended by HttpCancel::Cancel or CloseAll.
    static constexpr const char* CANCELLED = "cancelled";

    // Thread-safe. Queues the transfer for a worker thread and returns at once;
    // `callback` runs later on the main thread, in a drain of the main-thread queue.
    // Transfers still running at Shutdown() are aborted and their callbacks dropped.
    static void Get(std::string url, HttpHeaders headers, Callback callback);
    // With `cancel`, the caller can end the transfer early; its callback then gets the
    // error CANCELLED.
    static void Get(std::string url, HttpHeaders headers, Callback callback, HttpTimeouts timeouts,
                    std::shared_ptr<HttpCancel> cancel = nullptr);
    // Get with the default timeouts and an answer of at most `maxBodyBytes`; the result
    // is filled in later, as HttpPolledResponse says. `pacesHeadless` as in HttpLimits.
    // Main thread.
    static std::shared_ptr<const HttpPolledResponse>
    GetPolled(std::string url, HttpHeaders headers, std::size_t maxBodyBytes, bool pacesHeadless = true);
    // Blocking form, for a thread of its own (a stand-in SDK's), tools and tests; runs on
    // the calling thread. It ends early, with the error CANCELLED, when `cancel` is
    // cancelled or CloseAll is called.
    static HttpResponse GetSync(const std::string& url, const HttpHeaders& headers = {});
    static HttpResponse GetSync(const std::string& url, const HttpHeaders& headers, HttpTimeouts timeouts,
                                const HttpCancel* cancel = nullptr);

    // Timeouts for calls that give none (normally from the settings: net.*).
    static void SetDefaultTimeouts(HttpTimeouts timeouts);
    static HttpTimeouts DefaultTimeouts();

    // Transfers queued or running.
    static int PendingCount();
    // Waits up to `limit` until no transfer is queued or running (a report sent just
    // before the program ends still reaches its server); true when none is left.
    // Their callbacks are not run. Any thread but a worker's.
    static bool WaitIdle(std::chrono::milliseconds limit);
    // The program is closing: every transfer in flight, blocking ones on other threads
    // included, ends within a few milliseconds with the error CANCELLED, and every one
    // started later fails the same way at once, until Reopen(). Whatever the network
    // does (a silent server, a page that drips), nothing then waits on it. Any thread.
    static void CloseAll();
    static void Reopen();
    static bool IsClosed();

    // Aborts running transfers, drops queued ones, joins the workers. Later Get calls
    // start new workers. Called by the engine at exit; safe to call more than once.
    static void Shutdown();
};

} // namespace engine
