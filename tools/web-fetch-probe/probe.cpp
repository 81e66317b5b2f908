// Drives the browser HTTP client (src/engine/net/web) in node: see run.sh.
#include "engine/net/HttpClient.h"
#include "engine/runtime/MainThreadQueue.h"
#include <cstdio>
#include <emscripten/emscripten.h>
#include <string>
using namespace engine;
static int g_done = 0;
static std::shared_ptr<HttpCancel> g_cancel = std::make_shared<HttpCancel>();
static int g_frames = 0;
static void Report(const char* what, const HttpResponse& r) {
    std::printf("%s status=%ld bytes=%zu error=[%s]\n", what, r.status, r.body.size(), r.error.c_str());
    ++g_done;
}
static void Loop() {
    DrainMainThreadQueue();
    // Frame 20 falls about 333 ms in at 60 frames a second, after main has started every request.
    if (++g_frames == 20) g_cancel->Cancel();
    // Must equal the number of Get calls in main; with a higher number the loop would never exit.
    if (g_done == 8) {
        std::printf("pending=%d\n", HttpClient::PendingCount());
        emscripten_cancel_main_loop();
        emscripten_force_exit(0);
    }
}
int main(int, char** argv) {
    std::string base = std::string("http://127.0.0.1:") + argv[1];
    HttpLimits small;
    small.maxBodyBytes = 10;
    HttpLimits quick;
    quick.total = std::chrono::milliseconds(300);
    HttpClient::Get(base + "/small", {{"X-Test", "1"}}, [](const HttpResponse& r) { Report("small", r); });
    HttpClient::Get(
        base + "/big", {}, [](const HttpResponse& r) { Report("big", r); }, small);
    HttpClient::Get(
        base + "/slow", {}, [](const HttpResponse& r) { Report("slow", r); }, quick);
    HttpClient::Get(base + "/missing", {}, [](const HttpResponse& r) { Report("missing", r); });
    // The cancel token follows the limits in the parameter list, so the defaults are spelled out.
    HttpClient::Get(
        base + "/slow", {}, [](const HttpResponse& r) { Report("cancelled", r); },
        HttpClient::DefaultTimeouts(), g_cancel);
    HttpClient::Get(base + "/small", {{"Bad:Name", "1"}},
                    [](const HttpResponse& r) { Report("badheader", r); });
    HttpClient::Get(base + "/redir?to=/small", {}, [](const HttpResponse& r) { Report("redirect-same", r); });
    // Another origin as long as argv[1] is not 18978.
    HttpClient::Get(base + "/redir?to=http://127.0.0.1:18978/small", {},
                    [](const HttpResponse& r) { Report("redirect-other", r); });
    // With true, control does not come back to main.
    emscripten_set_main_loop(Loop, 60, true);
}
