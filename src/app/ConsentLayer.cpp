/*
 * Creates the consent object and the inactive web view below it, or returns at once, leaving the
 * server address alone, when one already exists.
 */
#include "app/ConsentLayer.h"

#include "app/Settings.h"
#include "consent/GDPRConsent.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/sdk/webview/WebView.h"

void BuildConsentLayer(engine::Scene& scene, const Settings& settings, engine::PrefsStore& prefs) {
    if (GDPRConsent::instance() || !scene.FindAll<GDPRConsent>().empty()) return;
    GDPRConsent::SetConsentServer(settings.GetString("urls.consent", "https://consent.zentrix.test/"));
    auto hold = scene.HoldActivation();
    engine::SceneObject* root = scene.CreateObject("GDPRConsent");
    root->AddComponent<GDPRConsent>()->SetPrefs(prefs);
    engine::SceneObject* holder = scene.CreateObject("ConsentWebViewHolder", root);
    engine::SceneObject* view = scene.CreateObject("ConsentWebView", holder);
    view->AddComponent<engine::sdk::WebView>();
    // View and holder are switched off separately, so switching on the holder alone does not show
    // the view.
    view->SetActive(false);
    holder->SetActive(false);
}
