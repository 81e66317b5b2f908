#include "engine/net/HttpClient.h"

#include "engine/runtime/MainThreadQueue.h"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace engine {
namespace {

constexpr int MAX_WORKERS = 4;

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* abort = static_cast<const std::atomic<bool>*>(user);
    return abort && abort->load() ? 1 : 0;
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

HttpResponse Perform(const std::string& url, const HttpHeaders& headers, HttpTimeouts timeouts,
                     const std::atomic<bool>* abort) {
    HttpResponse response;
    curl_slist* list = nullptr;
    for (const auto& [name, value] : headers) {
        if (name.empty() || HasLineBreak(name) || HasLineBreak(value) ||
            name.find(':') != std::string::npos) {
            curl_slist_free_all(list);
            response.error = "invalid request header \"" + name + "\"";
            return response;
        }
        // "Name;" is curl's way of sending a header with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        list = curl_slist_append(list, line.c_str());
    }

    InitCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl) {
        curl_slist_free_all(list);
        response.error = "cannot start a transfer";
        return response;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts.total.count()));
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Zentrix/0.1");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, abort);
    if (list) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);

    CURLcode rc = curl_easy_perform(curl);
    if (rc != CURLE_OK) {
        response.status = 0;
        response.body.clear();
        response.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
    } else {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
        if (response.status >= 400) response.error = "HTTP " + std::to_string(response.status);
        if (response.status == 0) response.error = "no HTTP response";
    }
    curl_easy_cleanup(curl);
    curl_slist_free_all(list);
    return response;
}

struct Job {
    std::string url;
    HttpHeaders headers;
    HttpTimeouts timeouts;
    HttpClient::Callback callback;
};

class Pool {
  public:
    ~Pool() { Shutdown(); }

    void Submit(Job job) {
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

    void Shutdown() {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
            _abort = true;
            _queue.clear();
            threads.swap(_threads);
        }
        _cv.notify_all();
        for (auto& t : threads)
            t.join();
        std::lock_guard lock(_mutex);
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
            _cv.wait(lock, [this] { return _stopping || !_queue.empty(); });
            --_idle;
            if (_stopping) return;
            Job job = std::move(_queue.front());
            _queue.pop_front();
            ++_running;
            lock.unlock();
            HttpResponse response = Perform(job.url, job.headers, job.timeouts, &_abort);
            lock.lock();
            --_running;
            if (_abort) continue;
            if (job.callback)
                PostToMainThread([callback = std::move(job.callback), response = std::move(response)] {
                    callback(response);
                });
        }
    }

    std::mutex _mutex;
    std::condition_variable _cv;
    std::deque<Job> _queue;
    std::vector<std::thread> _threads;
    std::atomic<bool> _abort{false};
    bool _stopping = false;
    int _idle = 0;
    int _running = 0;
    HttpTimeouts _defaults;
};

Pool& Workers() {
    static Pool pool;
    return pool;
}

} // namespace

void HttpClient::Get(std::string url, HttpHeaders headers, Callback callback) {
    Get(std::move(url), std::move(headers), std::move(callback), DefaultTimeouts());
}

void HttpClient::Get(std::string url, HttpHeaders headers, Callback callback, HttpTimeouts timeouts) {
    Workers().Submit(Job{std::move(url), std::move(headers), timeouts, std::move(callback)});
}

HttpResponse HttpClient::GetSync(const std::string& url, const HttpHeaders& headers) {
    return GetSync(url, headers, DefaultTimeouts());
}

HttpResponse HttpClient::GetSync(const std::string& url, const HttpHeaders& headers, HttpTimeouts timeouts) {
    return Perform(url, headers, timeouts, nullptr);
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

void HttpClient::Shutdown() {
    Workers().Shutdown();
}

} // namespace engine
