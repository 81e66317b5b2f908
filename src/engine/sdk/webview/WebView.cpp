#include "engine/sdk/webview/WebView.h"

#include "engine/Log.h"
#include "engine/net/HttpClient.h"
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

WebViewStandInConfig g_config;

StandInThread& Thread() {
    static StandInThread thread("webview");
    return thread;
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Removes every <tag ...>...</tag> block of the given tag name.
std::string DropBlocks(std::string html, const std::string& tag) {
    for (;;) {
        std::string lower = Lower(html);
        std::size_t open = lower.find("<" + tag);
        if (open == std::string::npos) return html;
        std::size_t close = lower.find("</" + tag, open);
        std::size_t end = close == std::string::npos ? std::string::npos : lower.find('>', close);
        html.erase(open, end == std::string::npos ? std::string::npos : end + 1 - open);
    }
}

// The text between <title> and </title>, or "".
std::string TitleOf(const std::string& html) {
    std::string lower = Lower(html);
    std::size_t open = lower.find("<title");
    if (open == std::string::npos) return "";
    open = lower.find('>', open);
    std::size_t close = open == std::string::npos ? open : lower.find("</title", open);
    if (close == std::string::npos) return "";
    return html.substr(open + 1, std::min<std::size_t>(close - open - 1, 200));
}

// The visible text of the page's body: tags, scripts and styles dropped, runs of
// white space made one space, a few entities decoded, cut to a readable length.
std::string TextOf(const std::string& html) {
    std::string body = html;
    std::string lower = Lower(body);
    if (std::size_t b = lower.find("<body"); b != std::string::npos) body = body.substr(b);
    body = DropBlocks(DropBlocks(DropBlocks(body, "script"), "style"), "title");
    std::string out;
    bool inTag = false, space = false;
    for (char c : body) {
        if (c == '<') {
            inTag = true;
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
    std::size_t formAt = std::string::npos;
    for (const char* tag : {"<form", "<label", "<input"})
        formAt = std::min(formAt, lower.find(tag));
    for (std::size_t at = lower.find("<p"); at != std::string::npos && at < formAt;
         at = lower.find("<p", at + 2)) {
        const char next = at + 2 < lower.size() ? lower[at + 2] : '\0';
        if (next != '>' && next != ' ') continue;
        std::size_t close = lower.find("</p", at);
        if (close == std::string::npos) break;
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
        if (tag.find("checkbox") == std::string::npos || tag.find(word) == std::string::npos) continue;
        return tag.find(" checked") != std::string::npos;
    }
    return false;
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

int WebView::SubscribeConsole(ConsoleCallback callback) {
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
    auto snapshot = _console;
    for (auto& e : snapshot)
        e.second(message);
}

void WebView::Load(const std::string& url) {
    _url = url;
    _status = Status::loading;
    _error.clear();
    _consentPage = false;
    const std::uint64_t generation = ++_generation;
    Build();
    ShowPage("Loading…", url);
    HttpLimits limits = HttpClient::DefaultTimeouts();
    limits.maxBodyBytes = MAX_PAGE_BYTES;
    // The transfer runs on the view's own thread, on the engine's clock: a headless run
    // sees the page at the same frame every time (unless the server overruns the wait).
    struct Pending {
        Ref<WebView> view;
        std::uint64_t generation;
    };
    auto pending = std::make_shared<Pending>(Pending{Ref<WebView>(this), generation});
    Thread().Post([url, limits, pending]() mutable {
        HttpResponse r = HttpClient::GetSync(url, {}, limits);
        PostToMainThread([pending = std::move(pending), r = std::move(r)] {
            if (pending->view) pending->view->OnLoaded(pending->generation, r.status, r.body, r.error);
        });
    });
}

void WebView::OnLoaded(std::uint64_t generation, long status, std::string body, std::string error) {
    if (generation != _generation) return; // a newer load replaced it
    if (!error.empty() || status < 200 || status >= 300) {
        _status = Status::failed;
        _error = !error.empty() ? error : "HTTP " + std::to_string(status);
        LogWarning("WebView: " + _url + " could not be loaded: " + _error);
        ShowError();
        return;
    }
    _status = Status::loaded;
    const std::string title = TitleOf(body);
    _consentPage = body.find("analyticsFlag:") != std::string::npos &&
                   body.find("advertisementFlag:") != std::string::npos;
    if (!_consentPage) {
        ShowPage(title, TextOf(body));
        return;
    }
    // The choices start as the page's checkboxes do.
    _choiceAds = CheckedOf(body, "advert");
    _choiceAnalytics = CheckedOf(body, "analytic");
    ShowConsentChoices(title.empty() ? "Your privacy" : title, ParagraphsOf(body));
    if (g_config.answerAdvertisement && g_config.answerAnalytics) {
        SetChoice(true, *g_config.answerAdvertisement);
        SetChoice(false, *g_config.answerAnalytics);
        Confirm();
    }
}

// ---- drawing ---------------------------------------------------------------------------

void WebView::Build() {
    if (_canvas) return;
    ui::Canvas* canvas =
        ui::UiFactory::CreateCanvas(*gameObject()->scene(), "WebViewCanvas", SORT_ORDER, gameObject());
    canvas->GetComponent<ui::CanvasScaler>()->screenMatchMode = ui::CanvasScaler::ScreenMatchMode::expand;
    _canvas = canvas->gameObject();
    // The page covers the whole screen and takes every touch.
    ui::UiFactory::CreateBackdrop(_canvas.Get(), "Page", PAGE);
}

void WebView::ClearContent() {
    if (_content) gameObject()->scene()->Destroy(_content.Get());
    _content = ui::UiFactory::CreateRect(_canvas.Get(), "Content", {1000, 1800})->gameObject();
    _adsBox = nullptr;
    _analyticsBox = nullptr;
}

void WebView::ShowPage(const std::string& title, const std::string& text) {
    ClearContent();
    SceneObject* c = _content.Get();
    AddText(c, "Title", title, 64, true, INK, {920, 200}, {0, 700});
    AddText(c, "Text", text, 40, false, MUTED, {920, 1100}, {0, 0})->verticalAlignment =
        ui::Text::VerticalAlign::top;
}

void WebView::ShowError() {
    ClearContent();
    SceneObject* c = _content.Get();
    AddText(c, "Title", "This page can't be loaded", 64, true, INK, {920, 200}, {0, 300});
    AddText(c, "Address", _url, 34, false, MUTED, {920, 140}, {0, 140});
    AddText(c, "Reason", _error, 38, false, MUTED, {920, 140}, {0, 0});
    Ref<WebView> self(this);
    AddButton(c, "WebView/Reload", "Reload", {0, -260})->onClick.AddListener([self] {
        if (self) self->Reload();
    });
    AddText(c, "Hint", ERROR_HINT, 38, false, INK, {920, 220}, {0, -500});
}

void WebView::ShowConsentChoices(const std::string& title, const std::string& text) {
    ClearContent();
    SceneObject* c = _content.Get();
    AddText(c, "Title", title, 64, true, INK, {920, 180}, {0, 760});
    AddText(c, "Text", text, 38, false, MUTED, {920, 300}, {0, 450})->verticalAlignment =
        ui::Text::VerticalAlign::top;
    Ref<WebView> self(this);
    auto row = [&](const char* name, const char* label, float y, bool ads) {
        ui::Button* b = ui::UiFactory::CreateButton(c, name, {920, 170}, ROW, "", 40, {0, y});
        b->GetComponent<ui::Image>()->shape = Shape::roundedBox;
        b->GetComponent<ui::Image>()->cornerRadius = 28;
        ui::Image* box = ui::UiFactory::CreateImage(b->gameObject(), "Check", {80, 80}, BOX_OFF,
                                                    Shape::roundedBox, {-380, 0});
        box->cornerRadius = 14;
        box->raycastTarget = false;
        ui::Text* t = AddText(b->gameObject(), "Label", label, 46, false, INK, {700, 130}, {80, 0});
        t->alignment = ui::Text::HorizontalAlign::left;
        b->onClick.AddListener([self, ads] {
            if (self) self->SetChoice(ads, ads ? !self->_choiceAds : !self->_choiceAnalytics);
        });
        return box;
    };
    _adsBox = row("WebView/Ads", "Personalised ads", 150, true);
    _analyticsBox = row("WebView/Analytics", "Analytics", -50, false);
    AddButton(c, "WebView/Confirm", "Confirm", {0, -350})->onClick.AddListener([self] {
        if (self) self->Confirm();
    });
    SetChoice(true, _choiceAds);
    SetChoice(false, _choiceAnalytics);
}

void WebView::SetChoice(bool ads, bool value) {
    (ads ? _choiceAds : _choiceAnalytics) = value;
    if (ui::Image* box = (ads ? _adsBox : _analyticsBox).Get()) {
        box->color = value ? ACCENT : BOX_OFF;
        box->shape = Shape::roundedBox;
    }
}

// What the page's script writes when its form is confirmed.
void WebView::Confirm() {
    InjectConsoleMessage(std::string("analyticsFlag: ") + (_choiceAnalytics ? "true" : "false"));
    InjectConsoleMessage(std::string("advertisementFlag: ") + (_choiceAds ? "true" : "false"));
}

} // namespace engine::sdk
