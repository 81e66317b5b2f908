// The consent component: whether to ask, saved answers, the consent page over HTTP in
// the web view stand-in and its console protocol, the internet wait.
#include "ads/AdsFixture.h"

#include "LoopbackServer.h"
#include "app/ConsentLayer.h"
#include "consent/GDPRConsent.h"
#include "engine/net/Network.h"
#include "engine/platform/EngineAnalytics.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/sdk/webview/WebView.h"
#include "engine/ui/Ui.h"

#include <atomic>

namespace ads_test {
namespace {

using engine::sdk::WebView;
using testing_support::LoopbackServer;

// A small page of the test's own, so these tests do not depend on the wording of the shipped one.
// Its script logs the analytics line before the advertising line.
constexpr const char* CONSENT_PAGE = R"(<!doctype html><html><head><title>Your privacy choices</title></head>
<body><h1>Your privacy choices</h1><p>We use personalised ads and analytics.</p>
<label><input type="checkbox" id="ads"> Personalised ads</label>
<label><input type="checkbox" id="analytics"> Analytics</label><button id="ok">Confirm</button>
<script>document.getElementById('ok').onclick = function () {
  console.log('analyticsFlag: ' + document.getElementById('analytics').checked);
  console.log('advertisementFlag: ' + document.getElementById('ads').checked);
};</script></body></html>)";

// Serves the consent page from a loopback server inside the test, which lets a test make the page
// fail, and feeds console lines straight into the web view. Launches share one preference store,
// so a second launch in a test stands for the player's next start.
class GDPRConsentTest : public AdsFixture {
  protected:
    LoopbackServer server;
    std::vector<std::pair<std::string, bool>> events; // in order: "ads"/"analytics"
    // Atomic because the server's handler may run on another thread than the test.
    std::atomic<int> failuresLeft{0};                 // the page answers 500 this often first

    void SetUp() override {
        AdsFixture::SetUp();
        Reset();
        server.Route("/gdpr_consent_games_2/gdpr_consent_games.html",
                     [this](const testing_support::LoopbackRequest&) {
                         // fetch_sub returns the value before the subtraction. With 1 set, the
                         // first request sees 1 and gets a 500, the second sees 0 and gets the
                         // page; from then on the counter is negative and the page keeps being
                         // served.
                         if (failuresLeft.fetch_sub(1) > 0) return LoopbackServer::Answer(500, "down");
                         return LoopbackServer::Answer(200, CONSENT_PAGE, "text/html");
                     });
        server.Start();
    }
    void TearDown() override {
        AdsFixture::TearDown();
        Reset();
    }
    // Clears what would outlast an engine: the component's statics, the analytics switches, a web
    // view set to answer by itself, and a network set to be down. Saved answers survive, which the
    // tests with a second launch rely on.
    static void Reset() {
        GDPRConsent::ResetStatics();
        engine::EngineAnalytics::Reset();
        WebView::Configure({});
        engine::Network::Configure(true, {});
    }
    // A fresh engine with the ads layer and the consent layer the program builds.
    void LaunchConsent(const char* dialogState) {
        // Unlike the saved state, the recorded events are not cleared here; a test that launches
        // twice clears them first. The old engine is destroyed before the new one is built.
        h.reset();
        h = std::make_unique<testing_support::HeadlessEngine>();
        sdkConfig.consentDialogState = dialogState;
        MaxSdkStandIn::Instance().Configure(sdkConfig);
        BuildAdsLayer(h->scene(), ShippedConfig(), engine::PrefsStore::Current());
        BuildConsentLayer(h->scene(), *settings, engine::PrefsStore::Current());
        // The address has to be in place before the first frame, in which the component may begin
        // its work.
        GDPRConsent::SetConsentServer(server.Url("/"));
        h->Frames(1);
        consent().OnAdsConsent.Subscribe([this](bool v) { events.emplace_back("ads", v); });
        consent().OnAnalyticsConsent.Subscribe([this](bool v) { events.emplace_back("analytics", v); });
    }
    GDPRConsent& consent() { return *GDPRConsent::instance(); }
    WebView& view() { return *consent().webView(); }
    bool PageOpen() { return view().gameObject()->activeInHierarchy(); }
    int Stored(const char* key) { return engine::PrefsStore::Current().GetInt(key, -1); }
    // Does not check that the button is visible, so a test that cares checks PageOpen() as well.
    void Click(const char* name) {
        engine::SceneObject* o = h->scene().FindAny(name);
        ASSERT_NE(o, nullptr) << name;
        o->GetComponent<engine::ui::Button>()->onClick.Invoke();
    }
};

TEST_F(GDPRConsentTest, WhereConsentDoesNotApplyBothAnswersAreYesAndNothingIsStored) {
    // An unknown state is treated like one where consent does not apply.
    for (const char* state : {"doesNotApply", "unknown"}) {
        SCOPED_TRACE(state);
        events.clear();
        Reset();
        LaunchConsent(state);
        ASSERT_TRUE(Until([&] { return consent().isDecided(); }, 5));
        EXPECT_EQ(events, (decltype(events){{"analytics", true}, {"ads", true}}));
        // With no saved flag, a later launch where consent does apply will still open the page.
        EXPECT_EQ(Stored(GDPRConsent::KEY_SAVED), -1);
        EXPECT_EQ(Stored(GDPRConsent::KEY_ADS), -1);
        EXPECT_FALSE(PageOpen());
        EXPECT_EQ(view().status(), WebView::Status::idle) << "the page was never loaded";
        EXPECT_TRUE(engine::EngineAnalytics::enabled());
    }
}

TEST_F(GDPRConsentTest, SavedAnswersAreUsedWithoutThePage) {
    // The two answers differ, so a mix-up of the keys or of the events would show.
    store->SetInt(GDPRConsent::KEY_SAVED, 1);
    store->SetInt(GDPRConsent::KEY_ANALYTICS, 0);
    store->SetInt(GDPRConsent::KEY_ADS, 1);
    LaunchConsent("applies");
    ASSERT_TRUE(Until([&] { return consent().isDecided(); }, 5));
    EXPECT_EQ(events, (decltype(events){{"analytics", false}, {"ads", true}}));
    EXPECT_EQ(Stored(GDPRConsent::KEY_ANALYTICS), 0);
    EXPECT_EQ(Stored(GDPRConsent::KEY_ADS), 1);
    EXPECT_FALSE(PageOpen());
    // Both engine analytics switches follow the analytics answer, although advertising was
    // allowed.
    EXPECT_FALSE(engine::EngineAnalytics::enabled());
    EXPECT_FALSE(engine::EngineAnalytics::deviceStatsEnabled());
}

TEST_F(GDPRConsentTest, ThePageIsLoadedOverHttpAndItsConsoleLinesGiveTheAnswers) {
    testing_support::LogCapture log;
    LaunchConsent("applies");
    ASSERT_TRUE(Until([&] { return view().status() == WebView::Status::loaded; }));
    EXPECT_TRUE(PageOpen());
    EXPECT_TRUE(view().isConsentPage());
    // rfind from position 0 is a "starts with" test; a query after the path is left open.
    EXPECT_EQ(view().url().rfind(server.Url("/") + GDPRConsent::PAGE_PATH, 0), 0u) << view().url();
    EXPECT_FALSE(consent().isDecided());

    // The value is read without regard to case, and the message below shows that the space after
    // the colon is optional.
    view().InjectConsoleMessage("analyticsFlag: TRUE");
    EXPECT_TRUE(log.Has("####CONSOLE_SAY:analyticsFlag: TRUE"));
    EXPECT_EQ(events, (decltype(events){{"analytics", true}}));
    EXPECT_EQ(Stored(GDPRConsent::KEY_ANALYTICS), 1);
    EXPECT_TRUE(PageOpen()) << "one answer is not enough";
    view().InjectConsoleMessage("advertisementFlag:false");
    EXPECT_EQ(events.back(), (std::pair<std::string, bool>{"ads", false}));
    EXPECT_EQ(Stored(GDPRConsent::KEY_ADS), 0);
    EXPECT_EQ(Stored(GDPRConsent::KEY_SAVED), 1);
    EXPECT_FALSE(PageOpen()) << "both answers close the page";
    EXPECT_TRUE(view().gameObject()->parent()->activeSelf()) << "the holder stays active";

    // A later launch uses the saved answers.
    events.clear();
    // Drops the component's static state but not the store, as a restart of the program would.
    Reset();
    LaunchConsent("applies");
    ASSERT_TRUE(Until([&] { return consent().isDecided(); }, 5));
    EXPECT_EQ(events, (decltype(events){{"analytics", true}, {"ads", false}}));
}

TEST_F(GDPRConsentTest, ThePagesControlsWriteTheConsoleLinesAndHeadlessRunsAnswerByThemselves) {
    LaunchConsent("applies");
    ASSERT_TRUE(Until([&] { return view().status() == WebView::Status::loaded; }));
    // Each click toggles: Ads goes on and off again and ends as no, Analytics goes on once and
    // ends as yes.
    Click("WebView/Ads");
    Click("WebView/Ads");
    Click("WebView/Analytics");
    EXPECT_FALSE(view().choiceAds());
    EXPECT_TRUE(view().choiceAnalytics());
    Click("WebView/Confirm");
    EXPECT_EQ(events, (decltype(events){{"analytics", true}, {"ads", false}}));
    EXPECT_FALSE(PageOpen());

    events.clear();
    Reset();
    // The first half of the test saved its answers; with the flag still at 1 the page would not
    // open, and the web view would have nothing to answer.
    store->DeleteKey(GDPRConsent::KEY_SAVED);
    WebView::Configure({true, false}); // advertisement yes, analytics no
    LaunchConsent("applies");
    ASSERT_TRUE(Until([&] { return consent().isDecided(); }));
    EXPECT_EQ(events, (decltype(events){{"analytics", false}, {"ads", true}}));
    EXPECT_EQ(Stored(GDPRConsent::KEY_SAVED), 1);
}

TEST_F(GDPRConsentTest, GarbageAnswersAreFalseAndNotSaved) {
    // The three integers are the stored values expected afterwards, -1 for a key that was never
    // written; open says whether the page still waits for an answer.
    struct Case {
        const char* what;
        std::vector<std::string> messages;
        std::vector<std::pair<std::string, bool>> events;
        int savedAnalytics, savedAds, saved;
        bool open;
    };
    // A value that is neither true nor false raises a "no" but stores nothing. In the message with
    // both prefixes, the text after the first one is "true advertisementFlag: true", which is no
    // such word, so both answers become an unsaved "no" and the page closes. The saved flag is
    // written with the advertising answer, not with the analytics one. Tabs, line ends and the
    // case of the value do not matter, but the prefix must match exactly: ADVERTISEMENTFLAG is
    // ignored.
    const std::vector<Case> cases = {
        {"a word other than true or false",
         {"analyticsFlag: maybe"},
         {{"analytics", false}},
         -1,
         -1,
         -1,
         true},
        {"only the advertising answer", {"advertisementFlag: true"}, {{"ads", true}}, -1, 1, 1, true},
        {"both prefixes in one message",
         {"analyticsFlag: true advertisementFlag: true"},
         {{"analytics", false}, {"ads", false}},
         -1,
         -1,
         -1,
         false},
        {"unrelated console noise", {"hello", ""}, {}, -1, -1, -1, true},
        {"tabs and case",
         {"analyticsFlag:\tFalse\n", "ADVERTISEMENTFLAG: true"},
         {{"analytics", false}},
         0,
         -1,
         -1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        Reset();
        // All three keys go, because an expected -1 means that this case did not write the key.
        store->DeleteKey(GDPRConsent::KEY_SAVED);
        store->DeleteKey(GDPRConsent::KEY_ADS);
        store->DeleteKey(GDPRConsent::KEY_ANALYTICS);
        LaunchConsent("applies");
        ASSERT_TRUE(Until([&] { return view().status() == WebView::Status::loaded; }));
        for (const auto& m : c.messages)
            view().InjectConsoleMessage(m);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(Stored(GDPRConsent::KEY_ANALYTICS), c.savedAnalytics);
        EXPECT_EQ(Stored(GDPRConsent::KEY_ADS), c.savedAds);
        EXPECT_EQ(Stored(GDPRConsent::KEY_SAVED), c.saved);
        EXPECT_EQ(PageOpen(), c.open);
    }
}

TEST_F(GDPRConsentTest, APageThatDoesNotLoadShowsAnErrorPageWithReloadAndNothingIsSubmitted) {
    // Only the first load fails, so the later press of Reload gets the page.
    failuresLeft = 1;
    LaunchConsent("applies");
    ASSERT_TRUE(Until([&] { return PageOpen() && view().status() == WebView::Status::failed; }));
    h->Frames(1);
    EXPECT_NE(h->scene().Find("WebView/Reload"), nullptr);
    EXPECT_EQ(view().error(), "HTTP 500");
    // Far longer than the load itself needs: a failed page must neither close nor answer for the
    // player.
    h->Seconds(20);
    EXPECT_TRUE(PageOpen()) << "no time-out";
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(consent().isDecided());
    // The server answers again: Reload loads the page.
    Click("WebView/Reload");
    ASSERT_TRUE(Until([&] { return view().status() == WebView::Status::loaded; }));
    EXPECT_TRUE(view().isConsentPage());
    h->Frames(1);
    EXPECT_EQ(h->scene().Find("WebView/Reload"), nullptr);
    EXPECT_NE(h->scene().Find("WebView/Confirm"), nullptr);

    // Nothing listens at the address: the same error page.
    GDPRConsent::SetConsentServer("http://127.0.0.1:1/");
    // The address changed above is used only by a new load, so the test starts one itself.
    view().Load(GDPRConsent::DEFAULT_URL());
    ASSERT_TRUE(Until([&] { return view().status() == WebView::Status::failed; }));
    // The missing first letter lets the check match both "Connect" and "connect".
    EXPECT_NE(view().error().find("onnect"), std::string::npos) << view().error();
    EXPECT_FALSE(consent().isDecided());
}

TEST_F(GDPRConsentTest, WithoutNetworkThePageOpensWithinFiveSecondsOfTheNetworkComingBack) {
    engine::Network::Configure(false, {});
    LaunchConsent("applies");
    h->Seconds(30);
    EXPECT_FALSE(PageOpen());
    EXPECT_FALSE(consent().isDecided());
    engine::Network::Configure(true, {});
    // Five seconds is the longest the component may take to notice the network; the extra 0.1 s is
    // slack. The page must be open by then, while its content may take longer and is awaited
    // separately.
    h->Seconds(5.1);
    EXPECT_TRUE(PageOpen());
    ASSERT_TRUE(Until([&] { return view().status() == WebView::Status::loaded; }));
}

TEST_F(GDPRConsentTest, GetConsentPollsUntilBothAnswersAreKnownThenRaisesAdsFirst) {
    LaunchConsent("applies");
    ASSERT_TRUE(Until([&] { return view().status() == WebView::Status::loaded; }));
    // Asked before any answer exists, so the request has to stay pending; the second of engine
    // time that follows must raise nothing.
    consent().GetConsent();
    h->Seconds(1);
    EXPECT_TRUE(events.empty());
    view().InjectConsoleMessage("advertisementFlag: true");
    view().InjectConsoleMessage("analyticsFlag: false");
    // Drops the events the two console lines raised directly, which leaves only those delivered by
    // the pending requests.
    events.clear();
    h->Seconds(0.4);
    // (The ads chain's consent link asked as well: each request delivers the pair.)
    ASSERT_GE(events.size(), 2u);
    ASSERT_EQ(events.size() % 2, 0u);
    // Pending requests deliver advertising first, the reverse of the order used when saved answers
    // are read at launch.
    for (std::size_t i = 0; i < events.size(); i += 2) {
        EXPECT_EQ(events[i], (std::pair<std::string, bool>{"ads", true}));
        EXPECT_EQ(events[i + 1], (std::pair<std::string, bool>{"analytics", false}));
    }
}

TEST_F(GDPRConsentTest, ASecondConsentObjectDestroysItselfAndTheFirstKeepsItsAnswers) {
    LaunchConsent("doesNotApply");
    ASSERT_TRUE(Until([&] { return consent().isDecided(); }, 5));
    GDPRConsent* first = &consent();
    EXPECT_EQ(first->gameObject()->name(),
              "GDPRConsent_" + std::to_string(first->gameObject()->instanceId()));
    h->scene().CreateObject("Another")->AddComponent<GDPRConsent>();
    // Gives the second object a frame in which to find the first one and remove itself.
    h->Frames(1);
    EXPECT_EQ(GDPRConsent::instance(), first);
    EXPECT_TRUE(first->isDecided());
    EXPECT_EQ(h->scene().FindAll<GDPRConsent>().size(), 1u);
}

// A stored answer counts as yes only when it holds exactly 1; "saved" likewise.
TEST_F(GDPRConsentTest, StoredAnswersReadAsTrueOnlyWhenTheyHoldExactlyOne) {
    struct Case {
        int saved, analytics, ads;
        bool pageOpens;
        std::vector<std::pair<std::string, bool>> events;
    };
    // A 2 in an answer reads as no, and so does -1. A saved flag of 2 or 0 means the player is
    // asked again, even though both answers hold 1, and no event is raised from them.
    const std::vector<Case> cases = {
        {1, 1, 1, false, {{"analytics", true}, {"ads", true}}},
        {1, 1, 2, false, {{"analytics", true}, {"ads", false}}},
        {1, -1, 1, false, {{"analytics", false}, {"ads", true}}},
        {1, 0, 0, false, {{"analytics", false}, {"ads", false}}},
        {2, 1, 1, true, {}},
        {0, 1, 1, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "saved " << c.saved << " analytics " << c.analytics << " ads " << c.ads);
        events.clear();
        Reset();
        // Every case writes all three keys, so nothing is left over from the one before. The -1
        // here is a value really stored, not a missing key.
        store->SetInt(GDPRConsent::KEY_SAVED, c.saved);
        store->SetInt(GDPRConsent::KEY_ANALYTICS, c.analytics);
        store->SetInt(GDPRConsent::KEY_ADS, c.ads);
        WebView::Configure({});
        LaunchConsent("applies");
        if (c.pageOpens) {
            // Waiting for the load first gives the check below its meaning: just after the launch,
            // the consent could be undecided for want of time.
            ASSERT_TRUE(Until([&] { return view().status() == WebView::Status::loaded; }));
            EXPECT_TRUE(PageOpen());
            EXPECT_FALSE(consent().isDecided());
        } else {
            ASSERT_TRUE(Until([&] { return consent().isDecided(); }, 5));
            EXPECT_FALSE(PageOpen());
        }
        EXPECT_EQ(events, c.events);
    }
}

} // namespace
} // namespace ads_test
