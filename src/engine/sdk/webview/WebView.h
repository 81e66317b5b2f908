#pragma once
// Our embedded web view: a component that loads a page over HTTP (engine::HttpClient:
// https, or plain http on this machine; at most 64 KiB; on a stand-in thread that keeps
// the engine's clock) and shows it over the game on a canvas of its own object, so
// deactivating the object closes it.
//
// It has no script engine. A page that writes the consent protocol's console lines
// ("analyticsFlag:" and "advertisementFlag:" followed by true or false) gets its
// controls drawn natively, worded as the page words them: its two choices
// (WebView/Ads, WebView/Analytics: the label's text and its <small> description, each
// toggled by a click, starting as the page's checkboxes do), its one-step answers when
// it has them (WebView/RejectAll, WebView/AcceptAll: buttons with ids "reject-all" and
// "accept-all", side by side and alike), a confirm button (WebView/Confirm), each of
// which writes the two console lines with the chosen words as the page's script does,
// and its first link (WebView/Link, e.g. its privacy policy), which opens in the view
// with a way back (WebView/Back). Any other page shows its title and text. A page that
// does not load shows an error page with the reason, what to do (ERROR_HINT) and a
// reload button (WebView/Reload); nothing else happens, there is no time-out but the transfer's own
// (net.*). A new load, or the view's end, cancels the transfer of the page still
// loading. With page answers configured (headless runs), a consent page answers by
// itself as soon as it is shown. Main thread only; the transfer completes on the main
// thread. Where the system shows pages in a frame of its own (systemui::ShowPageFrame:
// a browser build), the page runs there with its own script instead, and its console
// lines reach the subscribers the same way.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class HttpCancel;
class SceneObject;
namespace ui {
class Image;
class Text;
} // namespace ui
} // namespace engine

namespace engine::sdk {

struct WebViewStandInConfig {
    // The answers a consent page gives by itself (both set), else the player answers.
    std::optional<bool> answerAdvertisement;
    std::optional<bool> answerAnalytics;
};

class WebView : public ComponentT<WebView> {
  public:
    static constexpr int SORT_ORDER = 31000;
    static constexpr std::size_t MAX_PAGE_BYTES = 64 * 1024;
    static constexpr std::size_t MAX_CONSOLE_MESSAGE = 4096;
    // What the error page tells the player to do.
    static constexpr const char* ERROR_HINT = "Check your internet connection, then press Reload. The game "
                                              "goes on once this page has been answered.";

    enum class Status { idle, loading, loaded, failed };
    static const char* StatusName(Status status);

    static void Configure(const WebViewStandInConfig& config);
    // Stops the views' transfer thread (end of the program).
    static void Shutdown();
    static const WebViewStandInConfig& config();

    // The address the view opens with.
    std::string initialUrl;
    // True once the view's object was activated (the view is ready to load).
    bool isInitialized() const { return _initialized; }
    // Loads `url`, replacing what is shown.
    void Load(const std::string& url);
    // Loads the last address again (the initial address when none was loaded).
    void Reload() { Open(_url.empty() ? initialUrl : _url); }
    // Opens a link of the shown page (relative to its address); the page it leaves is
    // one Back away. Only http(s) addresses are followed.
    void FollowLink(const std::string& href);
    // Back to the page a followed link left, if any.
    void GoBack();
    // The address `href` names on the page at `base`; "" for what is not http(s).
    static std::string ResolveLink(const std::string& base, const std::string& href);

    // Console messages of the page, one text each.
    using ConsoleCallback = std::function<void(const std::string&)>;
    int SubscribeConsole(ConsoleCallback callback);
    void UnsubscribeConsole(int id);

    Status status() const { return _status; }
    const std::string& url() const { return _url; }
    const std::string& error() const { return _error; }
    bool isConsentPage() const { return _consentPage; }
    // The choices shown on a consent page.
    bool choiceAds() const { return _choiceAds; }
    bool choiceAnalytics() const { return _choiceAnalytics; }

    // ---- control interface (tests; game code never calls it) ----
    // Delivers `text` as if the page had written it to its console.
    void InjectConsoleMessage(const std::string& text);

    ~WebView() override;
    void OnCreate() override;
    // A page still loading stops loading (its transfer is cancelled).
    void OnDestroy() override;
    // A page shown in the system's frame goes with the view's object.
    void OnDisable() override;

  private:
    void Open(const std::string& url);
    void OnLoaded(long status, std::string body, std::string error);
    // Ends the current page load: its answer, still on its way, no longer reaches the view.
    void EndLoad();
    void Build();
    void ShowPage(const std::string& title, const std::string& text);
    void ShowError();
    void ShowConsentChoices(const std::string& title, const std::string& page);
    void SetChoice(bool ads, bool value);
    void Confirm();
    void ClearContent();

    bool _initialized = false;
    Status _status = Status::idle;
    std::string _url;
    std::string _back; // the page a followed link left
    std::string _error;
    bool _consentPage = false;
    bool _framed = false; // the page is in the system's own frame (a browser's <iframe>)
    bool _choiceAds = false, _choiceAnalytics = false;
    LifeTokenPtr _load = std::make_shared<LifeToken>(); // of the current page load
    std::shared_ptr<HttpCancel> _transfer;              // of the page loading
    std::vector<std::pair<int, ConsoleCallback>> _console;
    int _nextConsoleId = 1;
    Ref<SceneObject> _canvas;
    Ref<SceneObject> _content;
    Ref<ui::Image> _adsBox, _analyticsBox;
};

} // namespace engine::sdk
