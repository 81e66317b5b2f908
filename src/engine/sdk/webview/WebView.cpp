/*
 * Shows a web page either in a page frame of the platform or, where there is none, as engine UI
 * drawn from the fetched HTML by plain text searches. Load, FollowLink and GoBack all lead into
 * Open, which gives every load a new life token so that answers of a replaced load are dropped.
 * OnLoaded then draws an error, a plain text page or a consent form. The player's consent leaves
 * as console messages to the subscribers, the same way the platform frame's console lines do. Only
 * the blocking transfer runs on the worker thread; its result is posted to the main thread before
 * the view is touched.
 */
#include "engine/sdk/webview/WebView.h"

#include "engine/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/os/Thread.h"
#include "engine/platform/SystemUi.h"
#include "engine/runtime/MainThreadQueue.h"
#include "engine/runtime/StandInThread.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace engine::sdk {

namespace {

constexpr Color PAGE = Color::RGBA8(250, 250, 252);
constexpr Color INK = Color::RGBA8(28, 30, 36);
constexpr Color MUTED = Color::RGBA8(90, 94, 106);
constexpr Color ACCENT = Color::RGBA8(38, 110, 230);
constexpr Color ROW = Color::RGBA8(236, 238, 244);
constexpr Color BOX_OFF = Color::RGBA8(200, 204, 214);
constexpr std::size_t MAX_SHOWN_TEXT = 600;

// One configuration for all views; its automatic answers are read when a consent page has arrived.
WebViewStandInConfig g_config;

StandInThread& Thread() {
    static StandInThread thread("webview");
    return thread;
}

// Works byte by byte and keeps the length, so a position found in the lowered copy is valid in the
// original text. The searches below rely on that. The cast to unsigned char is needed because
// std::tolower is undefined for negative values.
std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Removes every <tag ...>...</tag> block of the given tag name.
std::string DropBlocks(std::string html, const std::string& tag) {
    for (;;) {
        // Lowered again in each round, since the erase shifts the positions.
        std::string lower = Lower(html);
        std::size_t open = lower.find("<" + tag);
        if (open == std::string::npos) return html;
        std::size_t close = lower.find("</" + tag, open);
        std::size_t end = close == std::string::npos ? std::string::npos : lower.find('>', close);
        // In "a<script>x</script>b" the block opens at 1 and its last '>' is at 18, so 18
        // characters go and "ab" is left. A block that is never closed is removed to the end of
        // the text.
        html.erase(open, end == std::string::npos ? std::string::npos : end + 1 - open);
    }
}

// The text between <title> and </title>, or "".
std::string TitleOf(const std::string& html) {
    std::string lower = Lower(html);
    std::size_t open = lower.find("<title");
    if (open == std::string::npos) return "";
    open = lower.find('>', open);
    // A title tag without its '>' passes npos on, so one check covers both failures.
    std::size_t close = open == std::string::npos ? open : lower.find("</title", open);
    if (close == std::string::npos) return "";
    // Keeps at most 200 bytes; in "<title>Hi</title>" open is 6 and close is 9, which gives 2
    // characters.
    return html.substr(open + 1, std::min<std::size_t>(close - open - 1, 200));
}

// The visible text of the page's body: tags, scripts and styles dropped, runs of
// white space made one space, a few entities decoded, cut to a readable length.
std::string TextOf(const std::string& html) {
    std::string body = html;
    std::string lower = Lower(body);
    // Skips the head; a text without a body tag is used whole.
    if (std::size_t b = lower.find("<body"); b != std::string::npos) body = body.substr(b);
    body = DropBlocks(DropBlocks(DropBlocks(body, "script"), "style"), "title");
    std::string out;
    bool inTag = false, space = false;
    for (char c : body) {
        if (c == '<') {
            inTag = true;
            // A tag counts as white space, so "<p>a</p><p>b</p>" reads "a b" and not "ab".
            space = true;
            continue;
        }
        if (inTag) {
            inTag = c != '>';
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = true;
            continue;
        }
        // The space is written only when a visible character follows, so the text neither starts
        // nor ends with one.
        if (space && !out.empty()) out += ' ';
        space = false;
        out += c;
    }
    for (auto [from, to] : {std::pair{"&amp;", "&"},
                            {"&lt;", "<"},
                            {"&gt;", ">"},
                            {"&nbsp;", " "},
                            {"&quot;", "\""},
                            {"&#39;", "'"}}) {
        // Each replacement is one character long, so the search goes on just behind it. This runs
        // after white space was joined, so several "&nbsp;" in a row stay several spaces.
        for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + 1))
            out.replace(at, std::string_view(from).size(), to);
    }
    if (out.size() > MAX_SHOWN_TEXT) out = out.substr(0, MAX_SHOWN_TEXT) + "…";
    return out;
}

// The text of the page's paragraphs (<p>) before its form, or its whole visible text
// when it has none (what follows the form is mostly shown only after it was sent).
std::string ParagraphsOf(const std::string& html) {
    std::string lower = Lower(html), out;
    // Ends up as the earliest of the three tags. npos is the largest value, so a missing tag never
    // lowers it, and with none of them every paragraph counts.
    std::size_t formAt = std::string::npos;
    for (const char* tag : {"<form", "<label", "<input"})
        formAt = std::min(formAt, lower.find(tag));
    for (std::size_t at = lower.find("<p"); at != std::string::npos && at < formAt;
         at = lower.find("<p", at + 2)) {
        // "<p" also starts tags such as <pre> and <path>; only '>' or a space after it makes it a
        // paragraph.
        const char next = at + 2 < lower.size() ? lower[at + 2] : '\0';
        if (next != '>' && next != ' ') continue;
        std::size_t close = lower.find("</p", at);
        if (close == std::string::npos) break;
        // The cut stops before "</p", and the body tags around it give TextOf a page of its own to
        // read.
        std::string text = TextOf("<body>" + html.substr(at, close - at) + "</body>");
        if (!text.empty()) out += (out.empty() ? "" : " ") + text;
        if (out.size() > MAX_SHOWN_TEXT) break;
    }
    return out.empty() ? TextOf(html) : out.substr(0, std::min(out.size(), MAX_SHOWN_TEXT));
}

// The initial state of the page's checkbox whose id or name mentions `word`
// ("advert", "analytic"): checked or not; false when there is none.
bool CheckedOf(const std::string& html, const std::string& word) {
    const std::string lower = Lower(html);
    for (std::size_t at = lower.find("<input"); at != std::string::npos; at = lower.find("<input", at + 6)) {
        const std::size_t end = lower.find('>', at);
        const std::string tag = lower.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // The word may stand anywhere in the lowered tag, so callers pass it in lower case.
        if (tag.find("checkbox") == std::string::npos || tag.find(word) == std::string::npos) continue;
        // The leading space keeps "aria-checked" from counting as the checked attribute.
        return tag.find(" checked") != std::string::npos;
    }
    return false;
}

// The block from the last `<tag` before `at` to the end of its `</tag>`, or "".
std::string EnclosingBlock(const std::string& html, std::size_t at, const std::string& tag) {
    const std::string lower = Lower(html);
    // Searches backwards from `at`, so the nearest opening tag before the position is the one
    // taken.
    const std::size_t open = lower.rfind("<" + tag, at);
    if (open == std::string::npos) return "";
    const std::size_t close = lower.find("</" + tag, at);
    const std::size_t end = close == std::string::npos ? std::string::npos : lower.find('>', close);
    if (end == std::string::npos) return "";
    // A closing tag between the opening one and `at` means that block ended earlier and does not
    // enclose the position, as with "<label>A</label><input>" followed by another label.
    if (lower.rfind("</" + tag, at) != std::string::npos && lower.rfind("</" + tag, at) > open) return "";
    return html.substr(open, end + 1 - open);
}

// The inner text of the first `<tag ...>` whose opening tag holds `attribute`, or "".
std::string ElementText(const std::string& html, const std::string& tag, const std::string& attribute) {
    const std::string lower = Lower(html);
    for (std::size_t at = lower.find("<" + tag); at != std::string::npos;
         at = lower.find("<" + tag, at + 1)) {
        const std::size_t end = lower.find('>', at);
        if (end == std::string::npos) break;
        // The attribute is any piece of the lowered opening tag, not a parsed name. An empty one
        // is found in every tag, which ChoiceOf uses to get the first <small>.
        if (lower.substr(at, end - at).find(attribute) == std::string::npos) continue;
        const std::size_t close = lower.find("</" + tag, end);
        if (close == std::string::npos) break;
        return TextOf("<body>" + html.substr(end + 1, close - end - 1) + "</body>");
    }
    return "";
}

// The value of attribute `name` inside the tag `tag` ("" when it has none).
std::string AttributeOf(const std::string& tag, const std::string& name) {
    const std::string lower = Lower(tag);
    // The space before the name keeps "data-href=" from matching "href".
    std::size_t at = lower.find(" " + name + "=");
    if (at == std::string::npos) return "";
    // Steps over the space, the name and the '=': 6 characters for " href=".
    at += name.size() + 2;
    if (at >= tag.size()) return "";
    // Read from the original tag and not the lowered copy, since the case of an address can
    // matter.
    const char quote = tag[at];
    if (quote == '"' || quote == '\'') {
        const std::size_t end = tag.find(quote, at + 1);
        return end == std::string::npos ? "" : tag.substr(at + 1, end - at - 1);
    }
    // A value without quotes runs to the next space or '>' or to the end of the tag.
    const std::size_t end = tag.find_first_of(" >", at);
    return tag.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The page's first link: its address and text.
std::pair<std::string, std::string> FirstLinkOf(const std::string& html) {
    const std::string lower = Lower(html);
    // The space after "<a" leaves out tags such as <article>.
    for (std::size_t at = lower.find("<a "); at != std::string::npos; at = lower.find("<a ", at + 1)) {
        const std::size_t end = lower.find('>', at);
        if (end == std::string::npos) break;
        const std::string href = AttributeOf(html.substr(at, end - at), "href");
        const std::size_t close = lower.find("</a", end);
        // An anchor without an address, such as a jump mark, is passed over and the next one
        // tried.
        if (href.empty() || close == std::string::npos) continue;
        return {href, TextOf("<body>" + html.substr(end + 1, close - end - 1) + "</body>")};
    }
    return {};
}

// A checkbox choice as the page words it: the text of its label, and the label's
// <small> part as its description.
struct PageChoice {
    std::string label, description;
};
// Finds the checkbox by the same test as CheckedOf, so the wording and the initial state come from
// the same input. Without such a checkbox or without a label around it, the result is `fallback`
// and no description.
PageChoice ChoiceOf(const std::string& html, const std::string& word, const char* fallback) {
    const std::string lower = Lower(html);
    for (std::size_t at = lower.find("<input"); at != std::string::npos; at = lower.find("<input", at + 6)) {
        const std::size_t end = lower.find('>', at);
        const std::string tag = lower.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (tag.find("checkbox") == std::string::npos || tag.find(word) == std::string::npos) continue;
        const std::string block = EnclosingBlock(html, at, "label");
        if (block.empty()) break;
        PageChoice c;
        c.description = ElementText(block, "small", "");
        // The <small> part is taken out here because it is shown as the description under the
        // label.
        c.label = TextOf("<body>" + DropBlocks(block, "small") + "</body>");
        if (c.label.empty()) c.label = fallback;
        return c;
    }
    return {fallback, ""};
}

ui::Text* AddText(SceneObject* parent, const char* name, const std::string& text, float font, bool bold,
                  Color color, Vector2 size, Vector2 position) {
    ui::Text* t = ui::UiFactory::CreateText(parent, name, text, font, size, color, position);
    t->bold = bold;
    t->wrap = true;
    t->minFontSize = 18;
    return t;
}

ui::Button* AddButton(SceneObject* parent, const std::string& name, const std::string& label,
                      Vector2 position) {
    ui::Button* b = ui::UiFactory::CreateButton(parent, name, {760, 140}, ACCENT, label, 56, position);
    b->GetComponent<ui::Image>()->shape = Shape::roundedBox;
    b->GetComponent<ui::Image>()->cornerRadius = 36;
    if (Transform* t = b->gameObject()->transform.Find("Label")) {
        auto* text = t->gameObject()->GetComponent<ui::Text>();
        text->color = Color::White();
        text->bold = true;
    }
    return b;
}

} // namespace

const char* WebView::StatusName(Status status) {
    switch (status) {
    case Status::idle:
        return "idle";
    case Status::loading:
        return "loading";
    case Status::loaded:
        return "loaded";
    case Status::failed:
        return "failed";
    }
    return "?";
}

void WebView::Configure(const WebViewStandInConfig& config) {
    g_config = config;
}

const WebViewStandInConfig& WebView::config() {
    return g_config;
}

void WebView::Shutdown() {
    Thread().Shutdown();
}

void WebView::OnCreate() {
    _initialized = true;
}

WebView::~WebView() {
    EndLoad();
    // OnDestroy and OnDisable clear the flag once they have closed the frame, so it is not closed
    // a second time here.
    if (_framed) systemui::ClosePageFrame();
}

void WebView::OnDestroy() {
    // Cancelling lets a transfer that blocks the worker thread end early; EndLoad alone would only
    // drop its answer.
    if (_transfer) _transfer->Cancel();
    EndLoad();
    if (_framed) systemui::ClosePageFrame();
    _framed = false;
}

void WebView::OnDisable() {
    // A page drawn by the engine keeps its content and any load on its way while disabled; only a
    // platform frame is closed.
    if (!_framed) return;
    EndLoad();
    systemui::ClosePageFrame();
    _framed = false;
}

void WebView::EndLoad() {
    // Every Ref made with the old token now reads as empty, which is how pending answers and frame
    // callbacks learn that their load is over. The new token serves the next load.
    _load->alive = false;
    _load = std::make_shared<LifeToken>();
}

int WebView::SubscribeConsole(ConsoleCallback callback) {
    // 0 stands for no subscription.
    if (!callback) return 0;
    _console.emplace_back(_nextConsoleId, std::move(callback));
    return _nextConsoleId++;
}

void WebView::UnsubscribeConsole(int id) {
    std::erase_if(_console, [id](const auto& e) { return e.first == id; });
}

void WebView::InjectConsoleMessage(const std::string& text) {
    const std::string message =
        text.size() > MAX_CONSOLE_MESSAGE ? text.substr(0, MAX_CONSOLE_MESSAGE) : text;
    // Goes through a copy, so a callback may subscribe or unsubscribe without upsetting the loop.
    // One removed meanwhile still gets this message.
    auto snapshot = _console;
    for (auto& e : snapshot)
        e.second(message);
}

void WebView::Load(const std::string& url) {
    // A fresh address starts without a way back; only a followed link sets one.
    _back.clear();
    Open(url);
}

void WebView::FollowLink(const std::string& href) {
    const std::string target = ResolveLink(_url, href);
    if (target.empty()) {
        LogWarning("WebView: the link '" + href + "' is not an http(s) address; not followed");
        return;
    }
    // Copied first, because Open overwrites _url with the target.
    const std::string from = _url;
    Open(target);
    // Set after Open, so the page drawn on arrival has the Back button. Only one step is kept:
    // after going from A to B to C, Back leads to B and no further.
    _back = from;
}

void WebView::GoBack() {
    if (_back.empty()) return;
    // Open takes a reference, so it gets a copy and not the member that is cleared on the next
    // line. Clearing first also means the page returned to shows no Back button.
    const std::string to = _back;
    _back.clear();
    Open(to);
}

// Turns a link into a full http(s) address, or "" when it cannot be followed. With a base path of
// "/docs/index.html?x=1", "terms.html" becomes "/docs/terms.html" and "/terms.html" stays at the
// root of the same host.
std::string WebView::ResolveLink(const std::string& base, const std::string& href) {
    const std::string lower = Lower(href);
    if (lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0) return href;
    const std::size_t scheme = base.find("://");
    // A relative link needs a base with a scheme to hang on to.
    if (scheme == std::string::npos || href.empty()) return "";
    // Another scheme (mailto:, javascript:, ...) is not for this view.
    if (const std::size_t colon = href.find(':'); colon != std::string::npos && href.find('/') > colon)
        return "";
    // The search starts behind "://". A base of only scheme and host gives npos, so the origin is
    // the whole base and the path becomes "/".
    const std::size_t pathAt = base.find('/', scheme + 3);
    const std::string origin = base.substr(0, pathAt);
    // A link starting with "//" names its own host and takes just the scheme and its colon from
    // the base.
    if (href[0] == '/') return href.rfind("//", 0) == 0 ? base.substr(0, scheme + 1) + href : origin + href;
    std::string path = pathAt == std::string::npos ? "/" : base.substr(pathAt);
    // The query and fragment go first, so that a slash inside them is not taken for the end of the
    // folder.
    path = path.substr(0, path.find_first_of("?#"));
    return origin + path.substr(0, path.rfind('/') + 1) + href;
}

void WebView::Open(const std::string& url) {
    _url = url;
    _status = Status::loading;
    _error.clear();
    _consentPage = false;
    EndLoad(); // a newer load replaces the one on its way
    // Where the platform shows the page itself, nothing is fetched or drawn here and the status is
    // loaded at once. The Ref is tied to this load's token, which is why EndLoad has to run before
    // it is made.
    if (systemui::ShowPageFrame(url, [view = Ref<WebView>(this, _load)](const std::string& line) {
            if (view) view->InjectConsoleMessage(line);
        })) {
        _framed = true;
        _status = Status::loaded;
        return;
    }
    Build();
    // Stands in until the answer arrives; OnLoaded replaces it with the page or the error.
    ShowPage("Loading…", url);
    HttpLimits limits = HttpClient::DefaultTimeouts();
    limits.maxBodyBytes = MAX_PAGE_BYTES;
    // The transfer runs on the view's own thread, on the engine's clock: a headless run
    // sees the page at the same frame every time (unless the server overruns the wait).
    struct Pending {
        Ref<WebView> view; // empty once this load was replaced or the view went
    };
    // Shared so that the worker thread only passes the pointer along; the Ref inside is looked at
    // on the main thread alone.
    auto pending = std::make_shared<Pending>(Pending{Ref<WebView>(this, _load)});
    // The old transfer is stopped and the new one gets its own cancel object, so a later cancel
    // does not reach back to an earlier load.
    if (_transfer) _transfer->Cancel();
    _transfer = std::make_shared<HttpCancel>();
    if (!os::ThreadsAvailable()) {
        // No thread to block (a browser build): the client's own asynchronous transfer.
        HttpClient::Get(
            url, {},
            [pending](const HttpResponse& r) {
                // A cancelled transfer belongs to a load already given up, so it must not show up
                // as an error page.
                if (r.error != HttpClient::CANCELLED && pending->view)
                    pending->view->OnLoaded(r.status, r.body, r.error);
            },
            limits, _transfer);
        return;
    }
    // The lambda keeps its own share of the cancel object, since _transfer may be replaced while
    // GetSync still uses it.
    Thread().Post([url, limits, pending, cancel = _transfer]() mutable {
        HttpResponse r = HttpClient::GetSync(url, {}, limits, cancel.get());
        if (r.error == HttpClient::CANCELLED) return;
        PostToMainThread([pending = std::move(pending), r = std::move(r)] {
            if (pending->view) pending->view->OnLoaded(r.status, r.body, r.error);
        });
    });
}

void WebView::OnLoaded(long status, std::string body, std::string error) {
    // A transfer error and any status outside 200 to 299 are both failures.
    if (!error.empty() || status < 200 || status >= 300) {
        _status = Status::failed;
        // The transfer's own error text is preferred; without one the status is named, for example
        // "HTTP 404".
        _error = !error.empty() ? error : "HTTP " + std::to_string(status);
        LogWarning("WebView: " + _url + " could not be loaded: " + _error);
        ShowError();
        return;
    }
    _status = Status::loaded;
    const std::string title = TitleOf(body);
    // A consent page is recognised by both message prefixes appearing in its source. They are the
    // ones Confirm writes, so the two places must stay the same.
    _consentPage = body.find("analyticsFlag:") != std::string::npos &&
                   body.find("advertisementFlag:") != std::string::npos;
    if (!_consentPage) {
        ShowPage(title, TextOf(body));
        return;
    }
    // The choices start as the page's checkboxes do.
    _choiceAds = CheckedOf(body, "advert");
    _choiceAnalytics = CheckedOf(body, "analytic");
    ShowConsentChoices(title.empty() ? "Your privacy" : title, body);
    // Both answers must be configured. They take the same way as a player's presses, after the
    // form is drawn, so that the boxes show them too.
    if (g_config.answerAdvertisement && g_config.answerAnalytics) {
        SetChoice(true, *g_config.answerAdvertisement);
        SetChoice(false, *g_config.answerAnalytics);
        Confirm();
    }
}

// ---- drawing ---------------------------------------------------------------------------

void WebView::Build() {
    // The canvas is made once and kept; later loads only exchange the content on it.
    if (_canvas) return;
    ui::Canvas* canvas =
        ui::UiFactory::CreateCanvas(*gameObject()->scene(), "WebViewCanvas", SORT_ORDER, gameObject());
    canvas->GetComponent<ui::CanvasScaler>()->screenMatchMode = ui::CanvasScaler::ScreenMatchMode::expand;
    _canvas = canvas->gameObject();
    // The page covers the whole screen and takes every touch.
    ui::UiFactory::CreateBackdrop(_canvas.Get(), "Page", PAGE);
}

void WebView::ClearContent() {
    // Old content goes as a whole, together with its buttons and boxes.
    if (_content) gameObject()->scene()->Destroy(_content.Get());
    _content = ui::UiFactory::CreateRect(_canvas.Get(), "Content", {1000, 1800})->gameObject();
    // The boxes belonged to the old content. With these empty, SetChoice stores a choice without
    // trying to colour anything.
    _adsBox = nullptr;
    _analyticsBox = nullptr;
}

void WebView::ShowPage(const std::string& title, const std::string& text) {
    ClearContent();
    SceneObject* c = _content.Get();
    AddText(c, "Title", title, 64, true, INK, {920, 200}, {0, 700});
    AddText(c, "Text", text, 40, false, MUTED, {920, 1100}, {0, 0})->verticalAlignment =
        ui::Text::VerticalAlign::top;
    // Only a page reached through a link has somewhere to go back to.
    if (_back.empty()) return;
    // The listener holds a Ref and checks it, so a press that comes after the view is gone does
    // nothing.
    Ref<WebView> self(this);
    AddButton(c, "WebView/Back", "Back", {0, -700})->onClick.AddListener([self] {
        if (self) self->GoBack();
    });
}

void WebView::ShowError() {
    ClearContent();
    SceneObject* c = _content.Get();
    AddText(c, "Title", "This page can't be loaded", 64, true, INK, {920, 200}, {0, 300});
    AddText(c, "Address", _url, 34, false, MUTED, {920, 140}, {0, 140});
    AddText(c, "Reason", _error, 38, false, MUTED, {920, 140}, {0, 0});
    // As on the page, a press after the view is gone does nothing.
    Ref<WebView> self(this);
    AddButton(c, "WebView/Reload", "Reload", {0, -260})->onClick.AddListener([self] {
        if (self) self->Reload();
    });
    AddText(c, "Hint", ERROR_HINT, 38, false, INK, {920, 220}, {0, -500});
}

// Draws the consent form with the page's own wording where it can be found. OnLoaded must have set
// both choices before, since the boxes are painted from them at the end.
void WebView::ShowConsentChoices(const std::string& title, const std::string& page) {
    ClearContent();
    SceneObject* c = _content.Get();
    AddText(c, "Title", title, 64, true, INK, {920, 160}, {0, 790});
    AddText(c, "Text", ParagraphsOf(page), 36, false, MUTED, {920, 240}, {0, 580})->verticalAlignment =
        ui::Text::VerticalAlign::top;
    Ref<WebView> self(this);
    // The page's link (its privacy policy), where a browser shows it: under the text.
    if (auto [href, text] = FirstLinkOf(page); !href.empty()) {
        ui::Button* link =
            ui::UiFactory::CreateButton(c, "WebView/Link", {920, 80}, Color::Clear(), "", 38, {0, 420});
        // A link without text, such as one around an image, shows its address instead.
        ui::Text* t = AddText(link->gameObject(), "Label", text.empty() ? href : text, 38, true, ACCENT,
                              {920, 70}, {0, 0});
        // The text lets touches through to the transparent button behind it.
        t->raycastTarget = false;
        // The address is copied into the listener, because the page text is no longer there when
        // the press comes.
        link->onClick.AddListener([self, href = href] {
            if (self) self->FollowLink(href);
        });
    }
    // Each choice as the page words it: its label and, under it, its description.
    auto row = [&](const char* name, const PageChoice& choice, float y, bool ads) {
        ui::Button* b = ui::UiFactory::CreateButton(c, name, {920, 200}, ROW, "", 40, {0, y});
        b->GetComponent<ui::Image>()->shape = Shape::roundedBox;
        b->GetComponent<ui::Image>()->cornerRadius = 28;
        ui::Image* box = ui::UiFactory::CreateImage(b->gameObject(), "Check", {80, 80}, BOX_OFF,
                                                    Shape::roundedBox, {-380, 0});
        box->cornerRadius = 14;
        box->raycastTarget = false;
        // With a description the label moves up by 42 to make room below; alone it sits in the
        // middle of the row.
        const bool described = !choice.description.empty();
        ui::Text* t = AddText(b->gameObject(), "Label", choice.label, 44, true, INK, {720, 70},
                              {70, described ? 42.0f : 0.0f});
        t->alignment = ui::Text::HorizontalAlign::left;
        if (described) {
            ui::Text* d = AddText(b->gameObject(), "Description", choice.description, 32, false, MUTED,
                                  {720, 90}, {70, -38});
            d->alignment = ui::Text::HorizontalAlign::left;
            d->verticalAlignment = ui::Text::VerticalAlign::top;
        }
        // The current choice is read at the press and not when the row is made, so each press
        // flips it.
        b->onClick.AddListener([self, ads] {
            if (self) self->SetChoice(ads, ads ? !self->_choiceAds : !self->_choiceAnalytics);
        });
        return box;
    };
    // The words match those OnLoaded passes to CheckedOf, so each row's text and state come from
    // the same checkbox.
    _adsBox = row("WebView/Ads", ChoiceOf(page, "advert", "Personalised ads"), 240, true);
    _analyticsBox = row("WebView/Analytics", ChoiceOf(page, "analytic", "Analytics"), 20, false);
    // The page's one-step answers, side by side and alike, as the page draws them.
    const std::string reject = ElementText(page, "button", "reject-all");
    const std::string accept = ElementText(page, "button", "accept-all");
    // Two answers share the row's width of 920: 445 each, centred at -237.5 and 237.5, leaves a
    // gap of 30 between them. A single one takes the full width in the middle.
    const bool both = !reject.empty() && !accept.empty();
    auto answerAll = [&](const std::string& name, const std::string& label, float x, bool value) {
        ui::Button* b = AddButton(c, name, label, {x, -220});
        b->GetComponent<ui::RectTransform>()->sizeDelta = {both ? 445.0f : 920.0f, 140};
        b->onClick.AddListener([self, value] {
            if (!self) return;
            // Both choices are set before confirming, since Confirm reports whatever is stored at
            // that moment.
            self->SetChoice(true, value);
            self->SetChoice(false, value);
            self->Confirm();
        });
    };
    if (!reject.empty()) answerAll("WebView/RejectAll", reject, both ? -237.5f : 0, false);
    if (!accept.empty()) answerAll("WebView/AcceptAll", accept, both ? 237.5f : 0, true);
    // The button is always there, even when the page has none by that name, so the form can be
    // answered.
    std::string confirm = ElementText(page, "button", "confirm");
    ui::Button* ok = AddButton(c, "WebView/Confirm", confirm.empty() ? "Confirm" : confirm, {0, -390});
    if (!reject.empty() || !accept.empty()) {
        // Beside one-step answers it is the quieter way: an outlined button.
        ok->GetComponent<ui::RectTransform>()->sizeDelta = {920, 130};
        ok->GetComponent<ui::Image>()->color = ROW;
        if (Transform* label = ok->gameObject()->transform.Find("Label"))
            label->gameObject()->GetComponent<ui::Text>()->color = INK;
    }
    ok->onClick.AddListener([self] {
        if (self) self->Confirm();
    });
    // The boxes were made in the off colour; setting each choice to its own value paints those
    // that start checked.
    SetChoice(true, _choiceAds);
    SetChoice(false, _choiceAnalytics);
}

void WebView::SetChoice(bool ads, bool value) {
    (ads ? _choiceAds : _choiceAnalytics) = value;
    // The choice is stored even without a box to paint; only the colour depends on it.
    if (ui::Image* box = (ads ? _adsBox : _analyticsBox).Get()) {
        box->color = value ? ACCENT : BOX_OFF;
        box->shape = Shape::roundedBox;
    }
}

// What the page's script writes when its form is confirmed.
void WebView::Confirm() {
    // Each choice goes out as its own message, analytics first, for example "analyticsFlag: true".
    // The view neither closes nor changes its status here; what follows is up to the subscribers.
    InjectConsoleMessage(std::string("analyticsFlag: ") + (_choiceAnalytics ? "true" : "false"));
    InjectConsoleMessage(std::string("advertisementFlag: ") + (_choiceAds ? "true" : "false"));
}

} // namespace engine::sdk
