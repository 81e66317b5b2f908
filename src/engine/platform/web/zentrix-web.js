// The page's side of the browser platform, included in the module before its code
// (emcc --pre-js). It keeps the player's files in IndexedDB, loads them before the
// game starts, and hands the browser's events to the module:
//   the viewport and its safe-area insets  -> _zentrix_web_layout
//   the browser's Back (history)           -> _zentrix_web_back
//   the page hidden / shown                -> _zentrix_web_visibility (+ one frame now)
//   the page going away                    -> _zentrix_web_quit_requested (+ one frame)
//   the first touch, click or key          -> the audio starts (browsers require it)
// and gives the page's tests Module.zentrixScript(text): the automation script's
// commands run at once, the text they wrote (the `state` lines) returned.
var Module = typeof Module !== "undefined" ? Module : {};

// SDL's browser audio calls these two helpers of emscripten's, which the link leaves
// out unless asked; where it left them out, these stand in (the same behaviour).
if (typeof autoResumeAudioContext === "undefined") {
  var autoResumeAudioContext = function(ctx) {
    ["keydown", "mousedown", "touchstart"].forEach(function(type) {
      document.addEventListener(type, function() { if (ctx.state === "suspended") ctx.resume(); }, { once: true });
    });
  };
}
if (typeof dynCall === "undefined") {
  var dynCall = function(sig, ptr, args) { return wasmTable.get(ptr).apply(null, args || []); };
}

(function() {
  // The module's own data home (engine::os::UserDataHome); the game's folder is in it.
  var DATA_HOME = "/home/web_user/.local/share";
  var refusedOnce = false;

  // Said once a page: the browser will not keep the files (a private window, a full
  // quota, storage turned off). The game plays on without them.
  Module.zentrixStorageRefused = function(reason) {
    if (refusedOnce) return;
    refusedOnce = true;
    console.warn("Zentrix: progress will not be kept: the browser refuses to store it (" + reason + ")");
    if (typeof document === "undefined" || !document.body) return;
    var note = document.createElement("div");
    note.id = "zentrix-storage-note";
    note.setAttribute("role", "status");
    note.textContent = "This browser window will not keep your progress (the browser refuses to store it).";
    note.style.cssText = "position:fixed;left:8px;right:8px;bottom:calc(8px + env(safe-area-inset-bottom));" +
                         "padding:10px 14px;border-radius:8px;background:rgba(20,20,30,.92);color:#fff;" +
                         "font:14px sans-serif;text-align:center;z-index:20;pointer-events:none";
    document.body.appendChild(note);
    setTimeout(function() { if (note.parentNode) note.parentNode.removeChild(note); }, 8000);
  };

  function mountStorage() {
    var parts = DATA_HOME.split("/").filter(Boolean), path = "";
    parts.forEach(function(p) {
      path += "/" + p;
      try { FS.mkdir(path); } catch (e) { /* already there */ }
    });
    if (typeof indexedDB === "undefined" || typeof IDBFS === "undefined") {
      Module.zentrixStorageRefused("no IndexedDB");
      return;
    }
    try {
      FS.mount(IDBFS, {}, DATA_HOME);
    } catch (e) {
      Module.zentrixStorageRefused(String(e));
      return;
    }
    addRunDependency("zentrix-storage");
    FS.syncfs(true, function(err) {
      if (err) Module.zentrixStorageRefused(String(err));
      removeRunDependency("zentrix-storage");
    });
  }

  function call(name) {
    var f = Module["_" + name];
    if (!f) return undefined;
    return f.apply(null, Array.prototype.slice.call(arguments, 1));
  }

  // The CSS safe-area insets, read off an element padded by them.
  var probe = null;
  function insets() {
    if (!probe) {
      probe = document.createElement("div");
      probe.style.cssText = "position:fixed;visibility:hidden;pointer-events:none;" +
                            "padding:env(safe-area-inset-top) env(safe-area-inset-right) " +
                            "env(safe-area-inset-bottom) env(safe-area-inset-left)";
      document.body.appendChild(probe);
    }
    var s = getComputedStyle(probe);
    return [parseFloat(s.paddingTop) || 0, parseFloat(s.paddingRight) || 0,
            parseFloat(s.paddingBottom) || 0, parseFloat(s.paddingLeft) || 0];
  }

  var lastLayout = "";
  function watchLayout() {
    var vv = window.visualViewport;
    var w = vv ? vv.width : window.innerWidth, h = vv ? vv.height : window.innerHeight;
    var r = window.devicePixelRatio || 1, i = insets();
    var key = [w, h, r].concat(i).join(" ");
    if (key !== lastLayout && call("zentrix_web_layout", w, h, r, i[0], i[1], i[2], i[3])) lastLayout = key;
    requestAnimationFrame(watchLayout);
  }

  function resumeAudio() {
    var contexts = [];
    if (Module.SDL2 && Module.SDL2.audioContext) contexts.push(Module.SDL2.audioContext);
    if (typeof SDL2 !== "undefined" && SDL2.audioContext) contexts.push(SDL2.audioContext);
    contexts.forEach(function(c) { if (c.state === "suspended") c.resume(); });
  }

  function hookPage() {
    // Back: one history step of our own, put back each time it is used.
    history.pushState({ zentrix: true }, "");
    window.addEventListener("popstate", function() {
      call("zentrix_web_back");
      history.pushState({ zentrix: true }, "");
    });
    document.addEventListener("visibilitychange", function() {
      call("zentrix_web_visibility", document.hidden ? 1 : 0);
      // A hidden page gets no animation frames: the game hears of it (and saves) now.
      if (document.hidden) call("zentrix_web_run_frame");
    });
    window.addEventListener("pagehide", function() {
      call("zentrix_web_quit_requested");
      call("zentrix_web_run_frame");
    });
    ["touchstart", "pointerdown", "mousedown", "keydown"].forEach(function(type) {
      window.addEventListener(type, resumeAudio, { capture: true, passive: true });
    });
    // Pinch-zoom and scrolling would move the page under the game.
    document.addEventListener("touchmove", function(e) { e.preventDefault(); }, { passive: false });
    requestAnimationFrame(watchLayout);
  }

  var encoder = typeof TextEncoder !== "undefined" ? new TextEncoder() : null;
  var decoder = typeof TextDecoder !== "undefined" ? new TextDecoder() : null;
  Module.zentrixScript = function(text) {
    var bytes = encoder.encode(String(text));
    var at = call("zentrix_web_script_buffer", bytes.length + 1);
    if (!at) return "error: the module is not running\n";
    HEAPU8.set(bytes, at);
    HEAPU8[at + bytes.length] = 0;
    var out = call("zentrix_web_script", at), end = out;
    while (HEAPU8[end]) ++end;
    return decoder.decode(HEAPU8.subarray(out, end));
  };

  Module.preRun = [].concat(Module.preRun || [], [mountStorage]);
  Module.postRun = [].concat(Module.postRun || [], [function() {
    if (typeof window !== "undefined") hookPage();
  }]);
})();
