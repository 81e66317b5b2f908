#include "engine/platform/DataDirLock.h"

#include "engine/platform/web/TabLock.h"

#include <emscripten/emscripten.h>

// One tab of the origin plays on a data directory at a time: the lease of TabLock.h in
// localStorage, renewed every second by the page and removed on its unload. A second
// tab is told the game is open elsewhere, as a second desktop instance is.
namespace engine {
namespace {

// clang-format off
EM_JS(int, zentrix_lock_read, (const char* key, char* out, int size), {
    var value = null;
    try { value = window.localStorage.getItem(UTF8ToString(key)); } catch (e) { return -1; }
    if (value === null) return 0;
    return stringToUTF8(value, out, size) + 1;
});

EM_JS(int, zentrix_lock_write, (const char* key, const char* tab, double leaseMs), {
    var k = UTF8ToString(key), id = UTF8ToString(tab);
    try {
        window.localStorage.setItem(k, id + " " + (Date.now() + leaseMs));
    } catch (e) { return 0; }
    if (!Module.zentrixLeases) Module.zentrixLeases = {};
    if (Module.zentrixLeases[k]) return 1;
    // Dropped when the page goes away: a renewal after that (the hidden page's
    // visibilitychange comes after its pagehide) must not write the lease back, or the
    // reloaded page would find its own old lease and refuse to start. A page restored
    // from the back-forward cache takes its lease again.
    var dropped = false;
    var renew = function() {
        if (dropped) return;
        try {
            var now = window.localStorage.getItem(k);
            if (now !== null && now.split(" ")[0] !== id) return; // taken over: leave it
            window.localStorage.setItem(k, id + " " + (Date.now() + leaseMs));
        } catch (e) {}
    };
    var drop = function() {
        dropped = true;
        try {
            var now = window.localStorage.getItem(k);
            if (now !== null && now.split(" ")[0] === id) window.localStorage.removeItem(k);
        } catch (e) {}
    };
    Module.zentrixLeases[k] = { timer: setInterval(renew, 1000), drop: drop };
    window.addEventListener("pagehide", drop);
    window.addEventListener("pageshow", function(e) {
        if (e.persisted && Module.zentrixLeases[k]) { dropped = false; renew(); }
    });
    document.addEventListener("visibilitychange", renew);
    return 1;
});

EM_JS(void, zentrix_lock_release, (const char* key), {
    var k = UTF8ToString(key);
    var lease = Module.zentrixLeases && Module.zentrixLeases[k];
    if (!lease) return;
    clearInterval(lease.timer);
    lease.drop();
    delete Module.zentrixLeases[k];
});

// The same id for the life of the page, different in every tab.
EM_JS(int, zentrix_tab_id, (char* out, int size), {
    if (!Module.zentrixTabId)
        Module.zentrixTabId = Date.now().toString(36) + "-" + Math.random().toString(36).slice(2, 10);
    return stringToUTF8(Module.zentrixTabId, out, size);
});

EM_JS(double, zentrix_now_ms, (), { return Date.now(); });
// clang-format on

std::string& HeldKey() {
    static std::string key;
    return key;
}

} // namespace

bool DataDirLock::Acquire(const std::filesystem::path& dataDir, std::string& error) {
    Release();
    const std::string key = weblock::LeaseKey(dataDir.string());
    char tab[64] = {};
    zentrix_tab_id(tab, sizeof tab);
    char record[256] = {};
    const int read = zentrix_lock_read(key.c_str(), record, sizeof record);
    // Without localStorage (a private window may refuse it) there is nothing to share
    // the directory with either: the tab plays on its own.
    if (read >= 0 &&
        !weblock::MayHold(read > 0 ? record : "", tab, static_cast<std::int64_t>(zentrix_now_ms()))) {
        error = "the game is already open in another tab or window of this browser; close that one first";
        return false;
    }
    if (read >= 0) zentrix_lock_write(key.c_str(), tab, static_cast<double>(weblock::LEASE_MS));
    HeldKey() = key;
    _fd = 0;
    return true;
}

void DataDirLock::Release() {
    if (_fd < 0) return;
    zentrix_lock_release(HeldKey().c_str());
    HeldKey().clear();
    _fd = -1;
}

} // namespace engine
