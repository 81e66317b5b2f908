#pragma once
// The consent layer of the program: the persistent GDPRConsent object with its web
// view below it (a holder object, then the view's own object; both inactive until
// the consent page opens). Built once per run.
namespace engine {
class PrefsStore;
class Scene;
} // namespace engine
class Settings;

// Builds the consent object in `scene` unless the run has one; the consent server is
// the setting urls.consent; the answers are kept in `prefs`, which outlives the layer.
// Called with the scene's activation held (the shell's composition).
void BuildConsentLayer(engine::Scene& scene, const Settings& settings, engine::PrefsStore& prefs);
