#pragma once
// The consent page the development server serves. A real page: in a browser its
// script writes the answers to the console, one line each, "analyticsFlag: " and
// "advertisementFlag: " followed by true or false, when the player confirms. The
// element ids (advertisement, analytics, confirm) are stable for tools that read it.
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
  label { display: flex; gap: 12px; align-items: flex-start; margin: 18px 0; font-size: 1.05em; }
  input[type=checkbox] { width: 1.4em; height: 1.4em; flex: none; }
  small { display: block; color: #b8bdd0; margin-top: 4px; }
  button { font-size: 1.1em; padding: 12px 28px; border: 0; border-radius: 8px; background: #3fa7ff; color: #fff; }
  #done { display: none; margin-top: 16px; color: #9fe29f; }
</style>
</head>
<body>
<h1>Your privacy choices</h1>
<p>We and our partners use data to show ads and to understand how the game is played.
Choose what you allow; you can play either way.</p>
<form id="choices" onsubmit="return confirmChoices();">
  <label><input type="checkbox" id="advertisement" name="advertisement" checked>
    <span>Personalised ads<small>Ads chosen for you from your device's advertising identifier.</small></span></label>
  <label><input type="checkbox" id="analytics" name="analytics" checked>
    <span>Analytics<small>Anonymous statistics about how the game is played.</small></span></label>
  <button type="submit" id="confirm">Confirm</button>
</form>
<p id="done">Thank you. Your choices are saved.</p>
<script>
function confirmChoices() {
  var analytics = document.getElementById("analytics").checked;
  var advertisement = document.getElementById("advertisement").checked;
  console.log("analyticsFlag: " + (analytics ? "true" : "false"));
  console.log("advertisementFlag: " + (advertisement ? "true" : "false"));
  document.getElementById("done").style.display = "block";
  return false;
}
</script>
</body>
</html>
)html";

} // namespace stats_server
