/*
 * Runs HTTP GET requests through libcurl, either on the caller's thread (GetSync) or on a pool of
 * worker threads (Get). Both ways end in Perform, which checks the address and headers, then calls
 * PerformOnce for the request and for each redirect it accepts. An Abort object travels with the
 * transfer and is asked repeatedly whether to stop. Workers hand their answers to the main-thread
 * queue, so callbacks do not run on a worker. The close flag and epoch are shared by both ways,
 * while the queue, counters and default timeouts belong to the pool and are guarded by its mutex.
 */
#include "engine/net/HttpClient.h"

#include "engine/Log.h"
#include "engine/net/Url.h"
#include "engine/os/Thread.h"
#include "engine/runtime/MainThreadQueue.h"
#include "engine/runtime/OutsideWork.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace engine {
namespace {

// Progress reports keep at most four on the wire, so four more are always free for
// what the player waits on (the access check, a page).
constexpr int MAX_WORKERS = 8;
// How often a transfer waiting on the network looks whether it was cancelled.
constexpr int CANCEL_POLL_MS = 10;

// CloseAll: set while the program closes; the epoch tells transfers that were in flight
// when it was called from those started after a Reopen.
std::atomic<bool> g_closed{false};
std::atomic<unsigned> g_closeEpoch{0};

// What may end a transfer early: the pool shutting down, the caller's cancel, CloseAll.
struct Abort {
    // Null for GetSync, which no pool shutdown interrupts.
    const std::atomic<bool>* pool = nullptr;
    const HttpCancel* cancel = nullptr;
    // Taken when the Abort is built. If it reads 3 and CloseAll raises the count to 4, the
    // transfer still stops after a quick Reopen has cleared g_closed between two looks.
    unsigned epoch = g_closeEpoch.load();

    bool operator()() const {
        return (pool && pool->load()) || (cancel && cancel->cancelled()) || g_closed.load() ||
               g_closeEpoch.load() != epoch;
    }
};

// Workers and GetSync callers may arrive together, and call_once makes the later ones wait until
// curl's global setup is finished.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

constexpr int MAX_REDIRECTS = 5;
constexpr const char* LOG_PREFIX = "HttpClient: ";

struct Body {
    std::string text;
    std::size_t max = 0;
    bool tooLarge = false;
};

// The bound is tested before appending, so text does not grow past max: with max 100 and 90 bytes
// held, a chunk of 16 is refused and 90 remain. tooLarge lets PerformOnce tell this from other
// write errors.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    size_t bytes = size * count;
    if (body->text.size() + bytes > body->max) {
        body->tooLarge = true;
        return 0; // curl ends the transfer with a write error
    }
    body->text.append(data, bytes);
    return bytes;
}

// A non-zero result makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK, which PerformOnce
// turns into CANCELLED.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* abort = static_cast<const Abort*>(user);
    return (*abort)() ? 1 : 0;
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// The lower bound matters because curl reads a total timeout of 0 as no timeout.
std::chrono::milliseconds Clamp(std::chrono::milliseconds value) {
    return std::clamp(value, std::chrono::milliseconds(1), HttpLimits::MAX_TIMEOUT);
}

HttpResponse Cancelled() {
    HttpResponse response;
    response.error = HttpClient::CANCELLED;
    return response;
}

// Logs and builds an answer whose status stays at its default. An address without '?' is logged
// whole, since find then gives npos.
HttpResponse Failure(const std::string& url, std::string error) {
    // The query may carry the player's identifiers: the log gets the address without it.
    LogWarning(std::string(LOG_PREFIX) + "GET " + url.substr(0, url.find('?')) + " failed: " + error);
    HttpResponse response;
    response.error = std::move(error);
    return response;
}

// One request without following redirects. `location` receives the target of a 3xx answer.
HttpResponse PerformOnce(const std::string& url, curl_slist* headers, HttpLimits limits,
                         std::chrono::milliseconds total, const Abort& abort, std::string& location) {
    HttpResponse response;
    InitCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.error = "cannot start a transfer";
        return response;
    }
    Body body;
    body.max = limits.maxBodyBytes;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // Keeps curl from using signals for its timeouts, which would not be safe with several threads
    // transferring.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are left to Perform, which must check each target before anything is sent to it.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Connecting may not outlast what remains of the whole transfer: with connect at 5000 ms and
    // 1200 ms left, the limit is 1200 ms.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::min(Clamp(limits.connect), total).count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(total.count()));
    // Refuses early when the server declares a size above the bound. OnBody still counts the
    // bytes, since a server need not declare one.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Zentrix/0.1");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abort);
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    // Driven through a multi handle, waiting on the sockets a few milliseconds at a
    // time, so that a cancel ends the transfer at once, even while nothing arrives
    // (libcurl calls the progress function only about once a second then).
    CURLcode rc = CURLE_OK;
    bool cancelled = false;
    CURLM* multi = curl_multi_init();
    if (!multi || curl_multi_add_handle(multi, curl) != CURLM_OK) {
        rc = CURLE_OUT_OF_MEMORY;
    } else {
        for (int running = 1;;) {
            // Asked before the first perform too, so a transfer already cancelled sends nothing.
            if (abort()) {
                cancelled = true;
                break;
            }
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                rc = CURLE_RECV_ERROR;
                break;
            }
            // The multi handle holds one transfer, so zero running means it has ended. Its result
            // must be read here, because the message does not survive removing the handle.
            if (running == 0) {
                int left = 0;
                while (CURLMsg* message = curl_multi_info_read(multi, &left))
                    if (message->msg == CURLMSG_DONE) rc = message->data.result;
                break;
            }
            // Returns early on socket activity, so the poll interval delays only the look at
            // abort, not arriving data.
            curl_multi_poll(multi, nullptr, 0, CANCEL_POLL_MS, nullptr);
        }
        curl_multi_remove_handle(multi, curl);
    }
    if (multi) curl_multi_cleanup(multi);
    // The abort may be noticed by the loop or by OnProgress inside curl; both give the same
    // answer, and any partial body is dropped.
    if (cancelled || (rc == CURLE_ABORTED_BY_CALLBACK && abort())) {
        curl_easy_cleanup(curl);
        return Cancelled();
    }
    // Tested before the general case, or an oversized body would be reported as curl's write
    // error.
    if (body.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        response.error = "the answer is larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
    } else if (rc != CURLE_OK) {
        response.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
    } else {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
        response.body = std::move(body.text);
        // An HTTP error keeps its status and body, so the caller can still read what the server
        // said.
        if (response.status >= 400) response.error = "HTTP " + std::to_string(response.status);
        if (response.status == 0) response.error = "no HTTP response";
        // The target belongs to the curl handle and must be copied into location before the
        // cleanup below.
        char* target = nullptr;
        if (response.status >= 300 && response.status < 400 &&
            curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &target) == CURLE_OK && target)
            location = target;
    }
    curl_easy_cleanup(curl);
    return response;
}

// Follows redirects by hand under a single deadline. Failures without an HTTP status are logged
// under the address first asked for; cancellations and HTTP errors are returned without a log
// line.
HttpResponse Perform(const std::string& url, const HttpHeaders& headers, HttpLimits limits,
                     const Abort& abort) {
    if (abort()) return Cancelled();
    if (std::string why = Url::CheckRequestAddress(url); !why.empty()) return Failure(url, "refused: " + why);
    curl_slist* list = nullptr;
    for (const auto& [name, value] : headers) {
        // A line break would let a name or value begin another header, and a colon in the name
        // would move the point where the value starts. The list built so far must be freed before
        // leaving.
        if (name.empty() || HasLineBreak(name) || HasLineBreak(value) ||
            name.find(':') != std::string::npos) {
            curl_slist_free_all(list);
            return Failure(url, "invalid request header \"" + name + "\"");
        }
        // "Name;" is curl's way of sending a header with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        list = curl_slist_append(list, line.c_str());
    }

    using Clock = std::chrono::steady_clock;
    // Shared by all hops: with a total of 10 s, a first answer taking 4 s leaves about 6 s for the
    // next.
    const auto deadline = Clock::now() + Clamp(limits.total);
    const auto origin = Url::Origin(url);
    std::string current = url;
    HttpResponse response;
    for (int redirects = 0;; ++redirects) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() < 1) {
            response = Failure(url, "timed out");
            break;
        }
        std::string location;
        response = PerformOnce(current, list, limits, left, abort, location);
        if (!response.Ok() || location.empty()) {
            if (response.status == 0 && response.error != HttpClient::CANCELLED)
                response = Failure(url, response.error);
            break;
        }
        // Only to the same scheme, host and port: never to another server, never down to http.
        if (Url::Origin(location) != origin) {
            response = Failure(url, "refused a redirect to " + location + " (another scheme, host or port)");
            break;
        }
        // Five redirects are followed, so at most six requests are sent; a sixth redirect fails.
        if (redirects == MAX_REDIRECTS) {
            response = Failure(url, "more than " + std::to_string(MAX_REDIRECTS) + " redirects");
            break;
        }
        current = location;
    }
    curl_slist_free_all(list);
    return response;
}

struct Job {
    std::string url;
    HttpHeaders headers;
    HttpTimeouts timeouts;
    HttpClient::Callback callback;
    std::shared_ptr<HttpCancel> cancel;
};

// A queue served by threads that are started on demand. Members are guarded by _mutex, except that
// running transfers read the atomic _abort without it.
class Pool {
  public:
    ~Pool() { Shutdown(); }

    void Submit(Job job) {
        // Each Begin is matched by one End: in Work once the job is done, or in Shutdown if it was
        // still queued. Begin comes before queueing so that End cannot overtake it.
        if (job.timeouts.pacesHeadless) OutsideWork::Begin();
        std::lock_guard lock(_mutex);
        _queue.push_back(std::move(job));
        if (_idle == 0 && static_cast<int>(_threads.size()) < MAX_WORKERS)
            _threads.emplace_back([this] { Work(); });
        _cv.notify_one();
    }

    int Pending() {
        std::lock_guard lock(_mutex);
        return static_cast<int>(_queue.size()) + _running;
    }

    // Drops queued jobs without calling their callbacks, stops running transfers and waits for the
    // workers. The pool can be used again afterwards.
    void Shutdown() {
        std::vector<os::Thread> threads;
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
            _abort = true;
            for (const Job& job : _queue)
                if (job.timeouts.pacesHeadless) OutsideWork::End();
            _queue.clear();
            // The threads are joined outside the lock, because a worker needs the mutex to finish
            // its job and leave.
            threads.swap(_threads);
        }
        _cv.notify_all();
        for (auto& t : threads)
            t.join();
        std::lock_guard lock(_mutex);
        // Reset only after the joins: an old worker that missed the flags would go on working, and
        // a new one that saw them would quit at once.
        _stopping = false;
        _abort = false;
        _idle = 0;
        // A job submitted while the old workers were stopping still gets one.
        if (!_queue.empty()) _threads.emplace_back([this] { Work(); });
    }

    HttpTimeouts defaults() {
        std::lock_guard lock(_mutex);
        return _defaults;
    }
    void setDefaults(HttpTimeouts t) {
        std::lock_guard lock(_mutex);
        _defaults = t;
    }

  private:
    void Work() {
        std::unique_lock lock(_mutex);
        while (true) {
            ++_idle;
            // The wait releases the mutex while sleeping. Stopping is tested first below, so a
            // worker does not take another job during a shutdown.
            _cv.wait(lock, [this] { return _stopping || !_queue.empty(); });
            --_idle;
            if (_stopping) return;
            Job job = std::move(_queue.front());
            _queue.pop_front();
            ++_running;
            // The transfer runs unlocked so that others can submit and work. The job was moved out
            // of the queue and keeps the cancel object alive for the raw pointer in abort.
            lock.unlock();
            Abort abort;
            abort.pool = &_abort;
            abort.cancel = job.cancel.get();
            HttpResponse response = Perform(job.url, job.headers, job.timeouts, abort);
            lock.lock();
            // The count drops and the answer is posted under one lock, so whoever sees Pending
            // reach 0 knows the answer is already in the main-thread queue. After a shutdown the
            // callback is dropped, whereas a caller's cancel or CloseAll still delivers CANCELLED.
            --_running;
            if (!_abort && job.callback)
                PostToMainThread([callback = std::move(job.callback), response = std::move(response)] {
                    callback(response);
                });
            if (job.timeouts.pacesHeadless) OutsideWork::End();
        }
    }

    std::mutex _mutex;
    std::condition_variable _cv;
    std::deque<Job> _queue;
    std::vector<os::Thread> _threads;
    std::atomic<bool> _abort{false};
    bool _stopping = false;
    int _idle = 0;
    int _running = 0;
    HttpTimeouts _defaults;
};

// Created on first use; its destructor joins the workers when the program exits.
Pool& Workers() {
    static Pool pool;
    return pool;
}

} // namespace

void HttpClient::Get(std::string url, HttpHeaders headers, Callback callback, HttpTimeouts timeouts,
                     std::shared_ptr<HttpCancel> cancel) {
    Workers().Submit(
        Job{std::move(url), std::move(headers), timeouts, std::move(callback), std::move(cancel)});
}

// Blocks the calling thread and bypasses the pool, so PendingCount and WaitIdle do not see it.
HttpResponse HttpClient::GetSync(const std::string& url, const HttpHeaders& headers, HttpTimeouts timeouts,
                                 const HttpCancel* cancel) {
    Abort abort;
    abort.cancel = cancel;
    return Perform(url, headers, timeouts, abort);
}

// Only signals and does not wait: running transfers notice at their next look, and new ones are
// refused until Reopen.
void HttpClient::CloseAll() {
    g_closed = true;
    ++g_closeEpoch;
}

void HttpClient::Reopen() {
    g_closed = false;
}

bool HttpClient::IsClosed() {
    return g_closed.load();
}

void HttpClient::SetDefaultTimeouts(HttpTimeouts timeouts) {
    Workers().setDefaults(timeouts);
}

HttpTimeouts HttpClient::DefaultTimeouts() {
    return Workers().defaults();
}

int HttpClient::PendingCount() {
    return Workers().Pending();
}

// A limit of zero just tests the current state. True means that no job is queued or running,
// though posted callbacks may still be waiting for the main thread.
bool HttpClient::WaitIdle(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (PendingCount() > 0) {
        if (std::chrono::steady_clock::now() >= end) return false;
        os::SleepFor(std::chrono::milliseconds(2));
    }
    return true;
}

void HttpClient::Shutdown() {
    Workers().Shutdown();
}

} // namespace engine
