// The page's side of the browser platform, included in the module before its code
// (emcc --pre-js). It keeps the player's files in IndexedDB, loads them before the
// game starts, and hands the browser's events to the module:
//   the viewport and its safe-area insets  -> _zentrix_web_layout
//   the browser's Back (history)           -> _zentrix_web_back
//   the page hidden / shown                -> _zentrix_web_visibility (+ one frame now)
//   the page going away                    -> _zentrix_web_quit_requested (+ one frame)
//   the first touch, click or key          -> the audio starts (browsers require it)
// and gives the page's tests Module.zentrixScript(text): the automation script's
// commands run at once, the text they wrote (the `state` lines) returned, and
// Module.zentrixFile(path): a file of the module's (a screenshot) as bytes.
// A server that answers zentrix-serving.json next to the page points the game's own
// addresses at the page's origin before the program starts (zentrixServedSettings).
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

  // The settings the page's server may point at the page's own origin, and whether the
  // value is a base address (ending in "/").
  var SAME_ORIGIN_KEYS = { "urls.stats": true, "urls.consent": true, "standins.remoteConfig.source": false };
  var SERVING_FILE = "zentrix-serving.json", SERVING_MAX_BYTES = 4096, SERVING_WAIT_MS = 3000;

  // The program arguments ("--set", "key=value" pairs) that `text`, the serving file
  // answered on `origin` (the page's location.origin), asks for, and what was refused.
  // The file names paths only, {"sameOrigin": {"urls.stats": "/", ...}}, each resolved
  // on the page's origin; a key outside SAME_ORIGIN_KEYS, or a value that is not a path
  // of this origin, is refused. The page's query (`search`) never sets anything; a
  // parameter naming an address is reported as refused.
  Module.zentrixServedSettings = function(origin, text, search) {
    var out = { arguments: [], refused: [] };
    String(search || "").replace(/^\?/, "").split("&").forEach(function(pair) {
      if (!pair) return;
      var at = pair.indexOf("="), name = at < 0 ? pair : pair.slice(0, at), value = at < 0 ? "" : pair.slice(at + 1);
      try { name = decodeURIComponent(name.replace(/\+/g, " ")); value = decodeURIComponent(value.replace(/\+/g, " ")); } catch (e) { /* kept as written */ }
      if (/^\s*([a-z][a-z0-9+.\-]*:|\/\/|\\\\)/i.test(value)) out.refused.push("the query's " + name + " (an address)");
    });
    origin = String(origin || "");
    if (!/^https?:\/\/[^\/?#@\s]+$/i.test(origin)) {
      if (text) out.refused.push("the serving file (the page has no http origin: " + origin + ")");
      return out;
    }
    if (text === null || text === undefined || text === "") return out;
    // The game requests plain http of this machine only (its settings refuse any other
    // http address, and the program would not start): an http page elsewhere keeps the
    // shipped addresses.
    var host = origin.replace(/^https?:\/\//i, "").replace(/:\d+$/, "").toLowerCase();
    if (/^http:/i.test(origin) && !(host === "localhost" || host === "[::1]" || /^127\.\d{1,3}\.\d{1,3}\.\d{1,3}$/.test(host))) {
      out.refused.push("the serving file (plain http from " + host + ", not this machine; serve the page over https)");
      return out;
    }
    if (String(text).length > SERVING_MAX_BYTES) { out.refused.push("the serving file (over " + SERVING_MAX_BYTES + " bytes)"); return out; }
    var file;
    try { file = JSON.parse(String(text)); } catch (e) { out.refused.push("the serving file (not JSON)"); return out; }
    var same = file && typeof file === "object" ? file.sameOrigin : undefined;
    if (!same || typeof same !== "object" || Array.isArray(same)) {
      out.refused.push("the serving file (no \"sameOrigin\" object)");
      return out;
    }
    Object.keys(same).forEach(function(key) {
      var path = same[key];
      if (!Object.prototype.hasOwnProperty.call(SAME_ORIGIN_KEYS, key)) { out.refused.push(key + " (not a setting the server may point)"); return; }
      // A path of this origin: "/" first, never "//" (another host), no backslash or
      // control character, which a URL parser may read as something else.
      if (typeof path !== "string" || path.length > 512 || !/^\/(?![\/\\])[^\\\s\x00-\x1f\x7f]*$/.test(path)) {
        out.refused.push(key + " (not a path on this origin)");
        return;
      }
      var resolved;
      try { resolved = new URL(path, origin + "/"); } catch (e) { resolved = null; }
      if (!resolved || resolved.origin.toLowerCase() !== origin.toLowerCase()) { out.refused.push(key + " (not a path on this origin)"); return; }
      if (SAME_ORIGIN_KEYS[key] && !/\/$/.test(resolved.pathname)) { out.refused.push(key + " (a base address ends in \"/\")"); return; }
      if (resolved.search || resolved.hash) { out.refused.push(key + " (a query or fragment)"); return; }
      out.arguments.push("--set", key + "=" + resolved.href);
    });
    return out;
  };

  // Before main: the serving file, when the page's server answers one. Its settings go
  // before the arguments a harness gave, so those still win; without the file (a plain
  // static server, a page opened from disk) the shipped settings stand.
  function readServingFile() {
    if (typeof window === "undefined" || typeof fetch !== "function" || !window.location) return;
    var origin = window.location.origin, search = window.location.search;
    var settled = false;
    var done = function(text) {
      if (settled) return;
      settled = true;
      var served = Module.zentrixServedSettings(origin, text, search);
      served.refused.forEach(function(what) { console.warn("Zentrix: not used: " + what); });
      if (served.arguments.length) {
        // In place: the module's command line is the array it took from Module.arguments
        // (emscripten's arguments_, in this script's scope).
        var argv = typeof arguments_ !== "undefined" ? arguments_ : (Module.arguments = Module.arguments || []);
        Array.prototype.unshift.apply(argv, served.arguments);
        console.info("Zentrix: the game's addresses point at " + origin);
      }
      removeRunDependency("zentrix-serving");
    };
    addRunDependency("zentrix-serving");
    var controller = typeof AbortController === "function" ? new AbortController() : null;
    setTimeout(function() { if (controller) controller.abort(); done(null); }, SERVING_WAIT_MS);
    fetch(SERVING_FILE, { cache: "no-store", credentials: "omit", redirect: "error",
                          signal: controller ? controller.signal : undefined })
      .then(function(response) {
        if (!response.ok) return null;
        return response.text();
      })
      .then(function(text) { done(text); }, function() { done(null); });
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

  // A file of the module's file system (a screenshot the script wrote) as a Uint8Array
  // of its bytes; null when there is no such file.
  Module.zentrixFile = function(path) {
    try { return FS.readFile(String(path), { encoding: "binary" }); } catch (e) { return null; }
  };

  Module.preRun = [].concat(Module.preRun || [], [mountStorage, readServingFile]);
  Module.postRun = [].concat(Module.postRun || [], [function() {
    if (typeof window !== "undefined") hookPage();
  }]);
})();
