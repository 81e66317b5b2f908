#pragma once
// The consent page the development server serves, and the privacy policy it links to
// (privacy.html, next to it). A real page: in a browser its script writes the answers
// to the console, one line each, "analyticsFlag: " and "advertisementFlag: " followed
// by true or false, when the player answers. Nothing is chosen for the player: both
// boxes start unticked, "Accept all" and "Reject all" look alike and answer at once,
// and "Confirm my choices" sends the boxes as ticked. The element ids (advertisement,
// analytics, accept-all, reject-all, confirm, privacy-policy) are stable for tools that
// read it.
namespace stats_server {

inline constexpr const char* CONSENT_PAGE = R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Your privacy choices</title>
<style>
  body { font-family: sans-serif; margin: 0; padding: 24px; background: #1d2233; color: #f2f2f2; }
  h1 { font-size: 1.4em; }
  a { color: #8cc8ff; }
  label { display: flex; gap: 12px; align-items: flex-start; margin: 18px 0; font-size: 1.05em; }
  input[type=checkbox] { width: 1.4em; height: 1.4em; flex: none; }
  small { display: block; color: #b8bdd0; margin-top: 4px; }
  .answers { display: flex; gap: 12px; margin-top: 8px; }
  button { font-size: 1.1em; padding: 12px 28px; border-radius: 8px; }
  button.all { flex: 1; border: 0; background: #3fa7ff; color: #fff; }
  button.choices { margin-top: 12px; width: 100%; border: 2px solid #3fa7ff; background: none; color: #f2f2f2; }
  #done { display: none; margin-top: 16px; color: #9fe29f; }
</style>
</head>
<body>
<h1>Your privacy choices</h1>
<p>We and our partners use data to show ads and to understand how the game is played.
Choose what you allow; you can play either way.</p>
<form id="choices" onsubmit="answer(document.getElementById('advertisement').checked, document.getElementById('analytics').checked); return false;">
  <label><input type="checkbox" id="advertisement" name="advertisement">
    <span>Personalised ads<small>Ads chosen for you from your device's advertising identifier.</small></span></label>
  <label><input type="checkbox" id="analytics" name="analytics">
    <span>Analytics<small>Anonymous statistics about how the game is played.</small></span></label>
  <div class="answers">
    <button type="button" class="all" id="reject-all" onclick="answer(false, false)">Reject all</button>
    <button type="button" class="all" id="accept-all" onclick="answer(true, true)">Accept all</button>
  </div>
  <button type="submit" class="choices" id="confirm">Confirm my choices</button>
</form>
<p><a id="privacy-policy" href="privacy.html">Privacy policy</a></p>
<p id="done">Thank you. Your choices are saved.</p>
<script>
function answer(advertisement, analytics) {
  document.getElementById("advertisement").checked = advertisement;
  document.getElementById("analytics").checked = analytics;
  console.log("analyticsFlag: " + (analytics ? "true" : "false"));
  console.log("advertisementFlag: " + (advertisement ? "true" : "false"));
  document.getElementById("done").style.display = "block";
}
</script>
</body>
</html>
)html";

inline constexpr const char* PRIVACY_PAGE = R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Privacy policy</title>
<style>
  body { font-family: sans-serif; margin: 0; padding: 24px; background: #1d2233; color: #f2f2f2; }
  a { color: #8cc8ff; }
</style>
</head>
<body>
<h1>Privacy policy</h1>
<p>This is the development server's stand-in for the game's privacy policy.</p>
<p>With personalised ads allowed, the game sends your device's advertising identifier to
its ad partners, who choose ads by it. With analytics allowed, the game sends anonymous
statistics about how it is played. The game sends your coin total with the advertising
identifier to its stats server either way.</p>
<p>You can change your answers by clearing the game's data; the game asks again at its
next start.</p>
<p><a href="gdpr_consent_games.html">Back to your privacy choices</a></p>
</body>
</html>
)html";

} // namespace stats_server
