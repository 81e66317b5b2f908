// The page's rule for the addresses its server points at the page's own origin
// (Module.zentrixServedSettings in zentrix-web.js), run by node on the page's script as
// it ships: what the serving file may set, and that nothing an outside page, a link's
// query or the file itself can name sends the game's requests to another host.
// node ServedSettingsTest.js PATH/zentrix-web.js
// It also starts the page's reading of the serving file against stand-in answers.
"use strict";
const fs = require("fs");
const vm = require("vm");
const assert = require("assert");

const context = { console, URL };
vm.runInNewContext(fs.readFileSync(process.argv[2], "utf8"), context);
const served = context.Module.zentrixServedSettings;
assert.strictEqual(typeof served, "function", "the page's script defines Module.zentrixServedSettings");

const O = "http://127.0.0.1:8123";
const file = (same) => JSON.stringify({ sameOrigin: same });
const DEV = file({ "urls.stats": "/", "urls.consent": "/", "standins.remoteConfig.source": "/play/remote_config.json" });

// [what, origin, file text, query, expected arguments, expected number of refusals]
const cases = [
  ["the development server's file", O, DEV, "",
   ["--set", "urls.stats=" + O + "/", "--set", "urls.consent=" + O + "/",
    "--set", "standins.remoteConfig.source=" + O + "/play/remote_config.json"], 0],
  ["an https origin with a path under it", "https://play.example.com", file({ "urls.stats": "/stats/" }), "",
   ["--set", "urls.stats=https://play.example.com/stats/"], 0],
  ["localhost", "http://localhost:9000", file({ "urls.stats": "/" }), "", ["--set", "urls.stats=http://localhost:9000/"], 0],
  ["the IPv6 loopback", "http://[::1]:9000", file({ "urls.stats": "/" }), "", ["--set", "urls.stats=http://[::1]:9000/"], 0],
  ["plain http from another machine keeps the shipped settings", "http://192.168.1.20:8123", DEV, "", [], 1],
  ["plain http from a name that starts like loopback", "http://127.0.0.1.evil.example", DEV, "", [], 1],
  ["no file: the shipped settings", O, null, "", [], 0],
  ["an empty answer", O, "", "", [], 0],
  ["a page opened from disk has no origin", "null", DEV, "", [], 1],
  ["a file:// origin", "file://", DEV, "", [], 1],
  ["not JSON", O, "<html>", "", [], 1],
  ["no sameOrigin object", O, JSON.stringify({ "urls.stats": "/" }), "", [], 1],
  ["sameOrigin is a list", O, JSON.stringify({ sameOrigin: ["urls.stats"] }), "", [], 1],
  ["over its bound", O, file({ "urls.stats": "/", pad: "x".repeat(5000) }), "", [], 1],
  ["a full address of another host", O, file({ "urls.stats": "https://evil.example/" }), "", [], 1],
  ["a full address of this very origin is still not a path", O, file({ "urls.stats": O + "/" }), "", [], 1],
  ["a scheme-relative address", O, file({ "urls.stats": "//evil.example/" }), "", [], 1],
  ["a backslash a parser reads as a slash", O, file({ "urls.stats": "/\\evil.example/" }), "", [], 1],
  ["a relative path", O, file({ "urls.consent": "consent/" }), "", [], 1],
  ["a tab inside the path", O, file({ "urls.consent": "/\t/evil.example/" }), "", [], 1],
  ["user info smuggled in", O, file({ "urls.stats": "/@evil.example/" }),  "", ["--set", "urls.stats=" + O + "/@evil.example/"], 0],
  ["a setting the server may not point", O, file({ "urls.privacy": "/", "net.totalSeconds": "/" }), "", [], 2],
  ["a base address without its slash", O, file({ "urls.stats": "/stats" }), "", [], 1],
  ["a query on an address", O, file({ "urls.consent": "/c/?x=1" }), "", [], 1],
  ["not a text", O, file({ "urls.stats": 7 }), "", [], 1],
  ["one bad entry leaves the good ones", O, file({ "urls.stats": "/", "urls.consent": "//evil.example/" }), "",
   ["--set", "urls.stats=" + O + "/"], 1],
  ["a query naming an address sets nothing", O, null, "?urls.stats=https%3A%2F%2Fevil.example%2F&seed=3", [], 1],
  ["a scheme-relative query value", O, DEV, "?stats=//evil.example/",
   ["--set", "urls.stats=" + O + "/", "--set", "urls.consent=" + O + "/",
    "--set", "standins.remoteConfig.source=" + O + "/play/remote_config.json"], 1],
  ["an ordinary query is no refusal", O, null, "?seed=3&lang=en", [], 0],
];

let failed = 0;
for (const [what, origin, text, search, args, refusals] of cases) {
  try {
    const got = served(origin, text, search);
    assert.deepStrictEqual(Array.from(got.arguments), args, "arguments");
    assert.strictEqual(got.refused.length, refusals, "refusals: " + JSON.stringify(got.refused));
    // Whatever was taken names the page's own origin and nothing else.
    for (let i = 1; i < got.arguments.length; i += 2) {
      const value = got.arguments[i].slice(got.arguments[i].indexOf("=") + 1);
      assert.strictEqual(new URL(value).origin, origin, "an address of the page's origin: " + value);
    }
  } catch (e) {
    failed++;
    console.error("FAIL " + what + ": " + e.message);
  }
}
console.log((cases.length - failed) + "/" + cases.length + " cases hold");

// Before main: the page asks for the serving file and puts what it allows before the
// harness's arguments (so a harness's --set still wins), and lets the start go on
// exactly once, whatever the answer: a file, none, a failure, or no answer in time.
async function startWith(answer) {
  const timers = [];
  const ctx = {
    console: { log() {}, info() {}, warn() {}, error() {} },
    URL,
    window: { location: { origin: O, search: "" } },
    arguments_: ["--seed", "7", "--set", "urls.stats=https://harness.example/"],
    deps: [],
    addRunDependency(id) { ctx.deps.push("+" + id); },
    removeRunDependency(id) { ctx.deps.push("-" + id); },
    setTimeout(fn) { timers.push(fn); return timers.length; },
    fetch: () => answer(),
  };
  ctx.globalThis = ctx;
  vm.runInNewContext(fs.readFileSync(process.argv[2], "utf8"), ctx);
  const preRun = ctx.Module.preRun.filter((f) => f.name === "readServingFile");
  assert.strictEqual(preRun.length, 1, "readServingFile runs before main");
  preRun[0]();
  for (let i = 0; i < 5; i++) await new Promise((r) => setImmediate(r));
  return { ctx, timers };
}
const HARNESS = ["--seed", "7", "--set", "urls.stats=https://harness.example/"];
const ok = (text) => () => Promise.resolve({ ok: true, text: () => Promise.resolve(text) });
const starts = [
  ["a served file", ok(DEV), ["--set", "urls.stats=" + O + "/", "--set", "urls.consent=" + O + "/",
    "--set", "standins.remoteConfig.source=" + O + "/play/remote_config.json"].concat(HARNESS), false],
  ["a 404", () => Promise.resolve({ ok: false, text: () => Promise.resolve("not found") }), HARNESS, false],
  ["a failed fetch", () => Promise.reject(new Error("offline")), HARNESS, false],
  ["no answer until the wait ends", () => new Promise(() => {}), HARNESS, true],
];
(async () => {
  for (const [what, answer, args, needsTimer] of starts) {
    try {
      const { ctx, timers } = await startWith(answer);
      if (needsTimer) {
        assert.deepStrictEqual(ctx.deps, ["+zentrix-serving"], "the start waits for the answer");
        timers.forEach((t) => t());
      } else {
        // A late timer after the answer changes nothing.
        timers.forEach((t) => t());
      }
      assert.deepStrictEqual(Array.from(ctx.arguments_), args, "arguments");
      assert.deepStrictEqual(ctx.deps, ["+zentrix-serving", "-zentrix-serving"], "the start goes on once");
    } catch (e) {
      failed++;
      console.error("FAIL start with " + what + ": " + e.message);
    }
  }
  console.log(failed ? failed + " failed" : "all start cases hold");
  process.exit(failed ? 1 : 0);
})();
