#include "engine/platform/PrivateFiles.h"

#include <emscripten/emscripten.h>

namespace engine {
namespace {

// clang-format off
// One FS.syncfs at a time (IndexedDB refuses overlapping ones); what is written while
// one runs goes with the next. zentrix-web.js says once when the browser will not keep
// the files (a private window, a full quota).
EM_JS(void, zentrix_persist, (), {
    if (typeof FS === "undefined" || !FS.syncfs) return;
    if (Module.zentrixSyncing) { Module.zentrixSyncAgain = true; return; }
    Module.zentrixSyncing = true;
    setTimeout(function run() {
        Module.zentrixSyncAgain = false;
        FS.syncfs(false, function(err) {
            if (err && Module.zentrixStorageRefused) Module.zentrixStorageRefused(err);
            if (Module.zentrixSyncAgain) { setTimeout(run, 0); return; }
            Module.zentrixSyncing = false;
            if (Module.zentrixSynced) Module.zentrixSynced();
        });
    }, 0);
});
// clang-format on

} // namespace

void PrivateFiles::Persist() {
    zentrix_persist();
}

} // namespace engine
