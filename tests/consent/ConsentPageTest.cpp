// The consent page the development server ships, as a browser gets it and as the game
// shows it in its web view: nothing ticked for the player, "Reject all" beside
// "Accept all" and alike, each choice with its description, a privacy policy the
// server serves one link away, and every way of answering ends in the console lines
// the consent component reads.
#include "ads/AdsFixture.h"

#include "StatsServerProcess.h"
#include "app/ConsentLayer.h"
#include "consent/GDPRConsent.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Network.h"
#include "engine/platform/EngineAnalytics.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/sdk/webview/WebView.h"
#include "engine/ui/Ui.h"

#include <chrono>
#include <regex>
#include <thread>

namespace ads_test {
namespace {

using engine::sdk::WebView;
using testing_support::StatsServer;

// The query is kept on the address on purpose: links on the page are resolved against this same
// address, so a resolver that carried the query over would fail the check of the policy's address.
constexpr const char* PAGE = "/gdpr_consent_games_2/gdpr_consent_games.html?package_name=com.zentrix.game";

// The opening tag of the element with this id, or "".
std::string TagWithId(const std::string& html, const std::string& id) {
    // The id goes into the pattern unescaped, so it must hold no regex metacharacters. The two
    // [^>]* parts keep the match from running past the tag's closing bracket.
    std::smatch m;
    if (!std::regex_search(html, m, std::regex("<[^>]*\\bid=\"" + id + "\"[^>]*>"))) return "";
    return m[0];
}

TEST(ConsentPageServedTest, NothingIsTickedBothOneStepAnswersLookAlikeAndThePolicyIsServed) {
    StatsServer server;
    ASSERT_GT(server.port(), 0);
    auto page = engine::HttpClient::GetSync(server.Url(PAGE));
    ASSERT_EQ(page.status, 200);
    for (const char* box : {"advertisement", "analytics"}) {
        const std::string tag = TagWithId(page.body, box);
        // This has to come before the next check: for a missing element the tag is "", and a
        // search for "checked" in it would pass. The word "checkbox" does not itself contain
        // "checked".
        ASSERT_NE(tag.find("checkbox"), std::string::npos) << box << ": " << tag;
        EXPECT_EQ(tag.find("checked"), std::string::npos) << "ticked for the player: " << tag;
    }
    const std::string reject = TagWithId(page.body, "reject-all"),
                      accept = TagWithId(page.body, "accept-all");
    // Both must be non-empty before they are compared, since two missing buttons would look alike.
    ASSERT_FALSE(reject.empty());
    ASSERT_FALSE(accept.empty());
    // Alike: the same element and class; only the id and the answer differ.
    auto look = [](std::string tag) {
        // Each pattern takes the leading space with it, so a tag such as <button id="a" class="b"
        // onclick="f()"> is reduced to <button class="b">. Other attributes, a style for example,
        // stay in and count as a difference.
        tag = std::regex_replace(tag, std::regex(R"( id="[^"]*")"), "");
        return std::regex_replace(tag, std::regex(R"( onclick="[^"]*")"), "");
    };
    EXPECT_EQ(look(reject), look(accept));
    EXPECT_NE(reject.find("answer(false, false)"), std::string::npos) << reject;
    EXPECT_NE(accept.find("answer(true, true)"), std::string::npos) << accept;

    const std::string link = TagWithId(page.body, "privacy-policy");
    // The match keeps iterators into link, so link has to be a named string that lives as long as
    // href is read. A page without the link gives "" and fails the search below.
    std::smatch href;
    ASSERT_TRUE(std::regex_search(link, href, std::regex("href=\"([^\"]+)\""))) << link;
    const std::string policyUrl = WebView::ResolveLink(server.Url(PAGE), href[1]);
    EXPECT_EQ(policyUrl, server.Url("/gdpr_consent_games_2/privacy.html"));
    auto policy = engine::HttpClient::GetSync(policyUrl);
    EXPECT_EQ(policy.status, 200);
    EXPECT_NE(policy.body.find("<title>Privacy policy</title>"), std::string::npos);
    engine::HttpClient::Shutdown();
}

// Relative, absolute and foreign links as a browser resolves them; what is not http(s)
// is not followed.
TEST(ConsentPageServedTest, LinksResolveAgainstThePageAddress) {
    // The base holds two traps: a slash inside the query and a fragment after it. Cutting at the
    // last slash of the whole string would resolve privacy.html to ...package_name=a/privacy.html.
    // The cases also fix that the port stays for "/privacy", that "//example.org/p" takes only the
    // scheme, and that "../" is passed on without being folded.
    const std::string base = "http://127.0.0.1:8765/x/gdpr_consent_games_2/page.html?package_name=a/b#top";
    const std::pair<const char*, const char*> cases[] = {
        {"privacy.html", "http://127.0.0.1:8765/x/gdpr_consent_games_2/privacy.html"},
        {"../terms.html?x=1", "http://127.0.0.1:8765/x/gdpr_consent_games_2/../terms.html?x=1"},
        {"/privacy", "http://127.0.0.1:8765/privacy"},
        {"//example.org/p", "http://example.org/p"},
        {"https://example.org/policy", "https://example.org/policy"},
        {"javascript:alert(1)", ""},
        {"mailto:privacy@example.org", ""},
        {"", ""},
    };
    for (auto [href, want] : cases)
        EXPECT_EQ(WebView::ResolveLink(base, href), want) << href;
    EXPECT_EQ(WebView::ResolveLink("http://host", "a.html"), "http://host/a.html");
}

// Runs the game's ads and consent layers against the development server's own process, so the page
// comes over real HTTP and the waits are measured by the wall clock. The tests press the web
// view's controls and compare the recorded events with what the store holds.
class ConsentPageInGameTest : public AdsFixture {
  protected:
    StatsServer server;
    // In order of arrival, since the order of the two answers is part of what is checked.
    std::vector<std::pair<std::string, bool>> events;

    void SetUp() override {
        AdsFixture::SetUp();
        Reset();
        ASSERT_GT(server.port(), 0);
    }
    void TearDown() override {
        AdsFixture::TearDown();
        Reset();
        engine::HttpClient::Shutdown();
    }
    // These settings are process-wide and would carry over into the next launch or test. The
    // preference store is left alone, so a test that wants a fresh install has to delete the saved
    // flag itself.
    static void Reset() {
        GDPRConsent::ResetStatics();
        engine::EngineAnalytics::Reset();
        WebView::Configure({});
        engine::Network::Configure(true, {});
    }
    void LaunchAndOpenThePage() {
        events.clear();
        // The old engine goes before the new one is made; assigning alone would build the second
        // while the first still lives.
        h.reset();
        h = std::make_unique<testing_support::HeadlessEngine>();
        sdkConfig.consentDialogState = "applies";
        MaxSdkStandIn::Instance().Configure(sdkConfig);
        BuildAdsLayer(h->scene(), ShippedConfig(), engine::PrefsStore::Current());
        BuildConsentLayer(h->scene(), *settings, engine::PrefsStore::Current());
        // Set before the first frame runs, so that no load can start from another address.
        GDPRConsent::SetConsentServer(server.Url("/"));
        h->Frames(1);
        // Subscribed after the first frame: an answer raised during that frame would not be
        // recorded.
        consent().OnAdsConsent.Subscribe([this](bool v) { events.emplace_back("ads", v); });
        consent().OnAnalyticsConsent.Subscribe([this](bool v) { events.emplace_back("analytics", v); });
        // A failed assertion leaves only this helper, and the calling test goes on without a
        // loaded page.
        ASSERT_TRUE(UntilReal([&] { return view().status() == WebView::Status::loaded; }));
        ASSERT_TRUE(view().isConsentPage());
    }
    GDPRConsent& consent() { return *GDPRConsent::instance(); }
    WebView& view() { return *consent().webView(); }
    bool PageOpen() { return view().gameObject()->activeInHierarchy(); }
    // Runs frames until the condition holds or five real seconds have passed, with a short sleep
    // so that the server gets time to answer. A condition that already holds runs no frame. The
    // last call of pred counts a change made by the final frame.
    template <class P> bool UntilReal(P pred) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!pred() && std::chrono::steady_clock::now() < end) {
            h->Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }
    engine::SceneObject* Shown(const std::string& name) {
        engine::SceneObject* o = h->scene().FindAny(name);
        return o && o->activeInHierarchy() ? o : nullptr;
    }
    // Invokes the handler directly, without pointer input, but refuses a button that is missing or
    // hidden.
    void Click(const char* name) {
        engine::SceneObject* o = Shown(name);
        ASSERT_NE(o, nullptr) << name;
        o->GetComponent<engine::ui::Button>()->onClick.Invoke();
    }
    // A missing button or part gives a marker in angle brackets, so the comparison fails with a
    // readable text instead of a null access.
    std::string TextOf(const char* button, const char* part) {
        engine::SceneObject* o = Shown(button);
        if (!o) return "<no " + std::string(button) + ">";
        engine::Transform* t = o->transform.Find(part);
        return t ? t->gameObject()->GetComponent<engine::ui::Text>()->text : "<no " + std::string(part) + ">";
    }
    // -1 tells an answer never stored from a stored no, which is 0.
    int Stored(const char* key) { return engine::PrefsStore::Current().GetInt(key, -1); }
};

TEST_F(ConsentPageInGameTest, TheViewShowsThePageAsWordedWithNothingChosenAndItsPolicyOneLinkAway) {
    LaunchAndOpenThePage();
    EXPECT_FALSE(view().choiceAds());
    EXPECT_FALSE(view().choiceAnalytics());
    EXPECT_EQ(TextOf("WebView/Ads", "Label"), "Personalised ads");
    EXPECT_EQ(TextOf("WebView/Ads", "Description"),
              "Ads chosen for you from your device's advertising identifier.");
    EXPECT_EQ(TextOf("WebView/Analytics", "Label"), "Analytics");
    EXPECT_EQ(TextOf("WebView/Analytics", "Description"),
              "Anonymous statistics about how the game is played.");
    EXPECT_EQ(TextOf("WebView/RejectAll", "Label"), "Reject all");
    EXPECT_EQ(TextOf("WebView/AcceptAll", "Label"), "Accept all");
    EXPECT_EQ(TextOf("WebView/Confirm", "Label"), "Confirm my choices");
    EXPECT_EQ(TextOf("WebView/Link", "Label"), "Privacy policy");
    // The two one-step answers have the same size and colour, on one row.
    auto rect = [&](const char* n) {
        return Shown(n)->GetComponent<engine::ui::RectTransform>()->screenRect();
    };
    auto color = [&](const char* n) { return Shown(n)->GetComponent<engine::ui::Image>()->color; };
    EXPECT_EQ(rect("WebView/RejectAll").width, rect("WebView/AcceptAll").width);
    EXPECT_EQ(rect("WebView/RejectAll").height, rect("WebView/AcceptAll").height);
    EXPECT_EQ(rect("WebView/RejectAll").y, rect("WebView/AcceptAll").y);
    EXPECT_EQ(color("WebView/RejectAll"), color("WebView/AcceptAll"));

    // The policy opens in the view and Back returns to the page, still unanswered.
    const std::string pageUrl = view().url();
    Click("WebView/Link");
    // If the status were still "loaded" from the first page, this wait would end at once; the
    // address check that follows would show it.
    ASSERT_TRUE(UntilReal([&] { return view().status() == WebView::Status::loaded; }));
    EXPECT_EQ(view().url(), server.Url("/gdpr_consent_games_2/privacy.html"));
    EXPECT_FALSE(view().isConsentPage());
    EXPECT_TRUE(PageOpen());
    Click("WebView/Back");
    ASSERT_TRUE(UntilReal([&] { return view().status() == WebView::Status::loaded; }));
    EXPECT_EQ(view().url(), pageUrl) << "the page's own address, query included";
    EXPECT_NE(pageUrl.find("?package_name="), std::string::npos);
    EXPECT_TRUE(view().isConsentPage());
    EXPECT_EQ(Shown("WebView/Back"), nullptr);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(consent().isDecided());
}

// Each way of answering, from a fresh install: the console lines it writes decide
// and save both answers, and close the page.
TEST_F(ConsentPageInGameTest, EachWayOfAnsweringSendsAndSavesBothAnswers) {
    struct Case {
        std::vector<const char*> clicks;
        bool ads, analytics;
    };
    // The last two cases tick boxes before a one-step answer, to show that it overrides them: Ads
    // ticked alone and then "Accept all" still allows analytics, and both ticked and then "Reject
    // all" allows neither.
    const Case cases[] = {
        {{"WebView/RejectAll"}, false, false},
        {{"WebView/AcceptAll"}, true, true},
        {{"WebView/Confirm"}, false, false}, // nothing ticked: nothing allowed
        {{"WebView/Analytics", "WebView/Confirm"}, false, true},
        {{"WebView/Ads", "WebView/AcceptAll"}, true, true},
        {{"WebView/Ads", "WebView/Analytics", "WebView/RejectAll"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicks.back());
        // Removing the saved flag is enough to be asked again. The answers of the case before stay
        // in the store, so the 1s left by "Accept all" must be overwritten with 0s by the
        // untouched "Confirm".
        store->DeleteKey(GDPRConsent::KEY_SAVED);
        Reset();
        LaunchAndOpenThePage();
        for (const char* click : c.clicks)
            Click(click);
        // No frame runs between the click and this check, so the answers must arrive within the
        // click itself, analytics first. The extra parentheses keep the macro from splitting the
        // braces at their commas.
        EXPECT_EQ(events, (decltype(events){{"analytics", c.analytics}, {"ads", c.ads}}));
        EXPECT_EQ(Stored(GDPRConsent::KEY_ADS), c.ads ? 1 : 0);
        EXPECT_EQ(Stored(GDPRConsent::KEY_ANALYTICS), c.analytics ? 1 : 0);
        EXPECT_EQ(Stored(GDPRConsent::KEY_SAVED), 1);
        EXPECT_FALSE(PageOpen());
    }
}

} // namespace
} // namespace ads_test
