/*
 * Turns a JSON file of skins and colours into a ball shop built entirely in code. Loading starts
 * from default values and replaces only what the file states acceptably, so a bad entry costs one
 * value or one skin and is logged, while the rest still counts. Building then takes that config
 * and creates the balls' container and camera, the screen, a card template, a ball template and
 * the handler that receives the skins and both templates. The parts find each other through plain
 * fields set during building, so scene activation is held until the wiring is complete. A state
 * reporter, registered once, reads the current handler each time it is asked.
 */
#include "app/ShopBuilder.h"

#include "app/SceneNeeds.h"
#include "app/Settings.h"
#include "core/PlayerPrefsManager.h"
#include "engine/Log.h"
#include "engine/json/Json.h"
#include "engine/render/Render.h"
#include "engine/runtime/StateReport.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Ui.h"
#include "game/progress/ScoreHandler.h"
#include "game/progress/ShopBallsContainer.h"
#include "game/progress/ShopHandler.h"
#include "game/progress/ShopItem.h"
#include "game/progress/Skin.h"
#include "game/shooting/BallSprite.h"
#include "ui/GUIManager.h"
#include "ui/fitting/BannerClearance.h"
#include "ui/fitting/SafeZoneMover.h"
#include "ui/shop/CoinPack.h"
#include "ui/shop/NoAdsButton.h"
#include "ui/shop/ShopCamera.h"
#include "ui/shop/ShopGUI.h"
#include "ui/shop/ShopGridLayout.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

namespace Zentrix::Scripts {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Shape;
using engine::Vector2;
using engine::ui::Button;
using engine::ui::Image;
using engine::ui::RectTransform;
using engine::ui::Text;
using engine::ui::UiFactory;

// ---- data file ----------------------------------------------------------------------

std::optional<Color> ParseColor(const engine::Json& v) {
    auto s = engine::JsonToString(v);
    // The size tests come before the index, so an empty string is never indexed, and they leave
    // two lengths: 7 for "#RRGGBB" and 9 for "#RRGGBBAA".
    if (!s || (s->size() != 7 && s->size() != 9) || (*s)[0] != '#') return std::nullopt;
    // sscanf alone is too lenient: "%2x" also accepts blanks and signs, so "#+1+2+3" would read as
    // 1, 2, 3. Requiring hex digits throughout rules that out.
    for (char c : s->substr(1))
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    // Alpha starts at 255, so the six-digit form is opaque: "#9A5B00" gives 154, 91, 0, 255.
    unsigned r = 0, g = 0, b = 0, a = 255;
    if (s->size() == 7 && std::sscanf(s->c_str(), "#%2x%2x%2x", &r, &g, &b) != 3) return std::nullopt;
    if (s->size() == 9 && std::sscanf(s->c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) != 4) return std::nullopt;
    return Color::RGBA8(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                        static_cast<uint8_t>(a));
}

// Matches the name exactly, case included. An unknown name gives nullopt and logs nothing, which
// leaves the caller free to accept words of its own such as "none".
std::optional<Shape> ParseShape(const std::string& name) {
    static const std::map<std::string, Shape> shapes{
        {"box", Shape::box},         {"roundedBox", Shape::roundedBox},
        {"circle", Shape::circle},   {"ring", Shape::ring},
        {"star", Shape::star},       {"triangle", Shape::triangle},
        {"diamond", Shape::diamond}, {"cross", Shape::cross},
        {"plus", Shape::plus}};
    auto it = shapes.find(name);
    if (it == shapes.end()) return std::nullopt;
    return it->second;
}

// Carries the file name for error messages and reads optional colours. Its methods never write a
// default: a default survives because the target is left untouched when a value is refused.
struct Reader {
    std::string file;

    // Only logs. The message promises that the default is kept, so a caller must not have assigned
    // the value before calling this.
    void Bad(const std::string& path, const std::string& expected) const {
        engine::LogError("Shop: " + file + ": \"" + path + "\" must be " + expected +
                         "; the default is kept");
    }
    // An absent key is normal and passes silently, while a key with an unreadable colour is
    // logged. In both cases `out` keeps what it held, so the caller must fill it beforehand.
    void Col(const engine::Json& object, const std::string& key, const std::string& path, Color& out) const {
        if (!object.is_object() || !object.contains(key)) return;
        auto c = ParseColor(object[key]);
        if (!c) return Bad(path, "a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        out = *c;
    }
};

// ---- building helpers ----------------------------------------------------------------

Image* Picture(SceneObject* parent, const std::string& name, Vector2 size, Color color, Shape shape,
               Vector2 at = {}) {
    Image* image = UiFactory::CreateImage(parent, name, size, color, shape, at);
    // Decoration does not take part in pointer hits, so an icon lying on a button does not get in
    // its way. Callers switch this back on for the surfaces that should receive them, such as a
    // card's body.
    image->raycastTarget = false;
    return image;
}

Image* Rounded(SceneObject* parent, const std::string& name, Vector2 size, Color color, float radius,
               Vector2 at = {}) {
    Image* image = Picture(parent, name, size, color, Shape::roundedBox, at);
    image->cornerRadius = radius;
    return image;
}

Text* Label(SceneObject* parent, const std::string& name, const std::string& text, float fontSize,
            Vector2 size, Color color, Vector2 at = {}, bool bold = true) {
    Text* label = UiFactory::CreateText(parent, name, text, fontSize, size, color, at);
    label->bold = bold;
    // The lower limit for shrinking follows the requested size: a label of 50 may go down to 30. A
    // caller that needs another limit sets it after this call.
    label->minFontSize = fontSize * 0.6f;
    return label;
}

// A gold coin: a disc with an inner ring.
void CoinIcon(SceneObject* parent, const std::string& name, float size, Color color, Vector2 at) {
    Image* disc = Picture(parent, name, {size, size}, color, Shape::circle, at);
    // The ring is a child of the disc and scales with it: a coin of 110 gets a ring 68.2 wide and
    // 8.8 thick.
    Image* ring = Picture(disc->gameObject(), "Ring", {size * 0.62f, size * 0.62f},
                          Color::Lerp(color, Color::RGBA8(0x9A, 0x5B, 0x00), 0.45f), Shape::ring);
    ring->thickness = size * 0.08f;
}

// The ball picture of a card: a gradient disc with a rim, a mark and a shine, painted
// per skin by SkinSprite::Paint.
Image* BallPicture(SceneObject* parent, float size, Vector2 at) {
    Image* ball = Picture(parent, "Picture", {size, size}, Color::White(), Shape::circle, at);
    ball->preserveAspect = true;
    SceneObject* o = ball->gameObject();
    // Alpha 0 keeps the rim invisible until a colour is painted on it. The child names come from
    // SkinSprite, and BuildBallTemplate uses the same ones, so the card picture and the ball have
    // the same named parts.
    Image* rim = Picture(o, SkinSprite::RIM, {size, size}, Color(0, 0, 0, 0), Shape::ring);
    rim->thickness = size * 0.07f;
    Picture(o, SkinSprite::MARK, {size * 0.5f, size * 0.5f}, Color::White(), Shape::star);
    Picture(o, SkinSprite::SHINE, {size * 0.22f, size * 0.22f}, Color(1, 1, 1, 0.45f), Shape::circle,
            {-size * 0.2f, size * 0.22f});
    return ball;
}

// A grey padlock on a dark disc: what a locked card shows instead of the skin.
SceneObject* LockPicture(SceneObject* parent, float size, Vector2 at, const ShopConfig& c) {
    RectTransform* lock = UiFactory::CreateRect(parent, "Lock", {size, size}, at);
    SceneObject* o = lock->gameObject();
    // Slightly lighter than the card so that the disc stands out. The keyhole reuses this colour,
    // which makes it look like a hole through the lock's body.
    const Color disc = Color::Lerp(c.card, Color::White(), 0.05f);
    Picture(o, "Disc", {size, size}, disc, Shape::circle);
    Image* discRim =
        Picture(o, "DiscRim", {size, size}, Color::Lerp(c.card, Color::White(), 0.12f), Shape::ring);
    discRim->thickness = size * 0.045f;
    // A whole ring serves as the shackle. It spans -0.13 to 0.33 of the size vertically and the
    // body spans -0.34 to 0.08, so the body, created after it, hides the lower part and leaves an
    // arch.
    Image* shackle =
        Picture(o, "Shackle", {size * 0.42f, size * 0.46f}, c.dimText, Shape::ring, {0, size * 0.1f});
    shackle->thickness = size * 0.08f;
    Rounded(o, "LockBody", {size * 0.56f, size * 0.42f}, c.dimText, size * 0.08f, {0, -size * 0.13f});
    Picture(o, "Keyhole", {size * 0.1f, size * 0.1f}, disc, Shape::circle, {0, -size * 0.1f});
    return o;
}

// A wide footer button with an icon at the left and two lines of text.
Button* FooterButton(SceneObject* parent, const std::string& name, Vector2 size, Color top, Color bottom,
                     const std::string& title, const std::string& subtitle, float x, const ShopConfig& c) {
    // The built-in caption stays empty because the two labels below replace it. `x` is the offset
    // of the button's centre within its parent.
    Button* button = UiFactory::CreateButton(parent, name, size, top, {}, 48, {x, 0});
    auto* body = button->GetComponent<Image>();
    body->useGradient = true;
    body->color2 = bottom;
    body->cornerRadius = 36;
    SceneObject* o = button->gameObject();
    // Shifts the text right to leave room for the icon: at a width of 470 the text runs from about
    // -99 to 193, while the icons are centred at -165.
    const float textX = size.x * 0.1f;
    const float textWidth = size.x * 0.62f;
    Label(o, "Title", title, 50, {textWidth, 64}, c.text, {textX, 22});
    Text* sub = Label(o, "Subtitle", subtitle, 30, {textWidth, 40},
                      Color(c.text.r, c.text.g, c.text.b, 0.85f), {textX, -34}, false);
    // Replaces the 18 that Label derives from a font size of 30.
    sub->minFontSize = 20;
    return button;
}

// ---- the parts ------------------------------------------------------------------------

SceneObject* BuildBallTemplate(engine::Scene& s, const ShopConfig& c) {
    // The ball in the world, drawn with sprite renderers, whereas BallPicture makes its
    // counterpart from UI images. All sizes are fractions of the configured ball size, so changing
    // that one value scales every part.
    SceneObject* ball = s.CreateTemplate("ShopBall");
    ball->AddComponent<ShopItem>();
    ball->AddComponent<BallSprite>();
    auto* body = ball->AddComponent<engine::SpriteRenderer>();
    body->shape = Shape::circle;
    body->size = {c.ballSize, c.ballSize};
    body->color = Color::White();
    body->sortingOrder = 6;
    // Adds one layer as a child template of the ball. The orders 7, 8 and 9 stack rim, mark and
    // shine above the body's 6; the renderer is returned so that the rim's thickness can be set.
    auto part = [&](const char* name, Shape shape, float size, Color color, int order, Vector2 at = {}) {
        SceneObject* o = s.CreateTemplate(name, ball);
        o->transform.SetLocalPosition({at.x, at.y, 0});
        auto* r = o->AddComponent<engine::SpriteRenderer>();
        r->shape = shape;
        r->size = {size, size};
        r->color = color;
        r->sortingOrder = order;
        return r;
    };
    part(SkinSprite::RIM, Shape::ring, c.ballSize, Color(0, 0, 0, 0), 7)->thickness = c.ballSize * 0.08f;
    part(SkinSprite::MARK, Shape::star, c.ballSize * 0.5f, Color::White(), 8);
    part(SkinSprite::SHINE, Shape::circle, c.ballSize * 0.24f, Color(1, 1, 1, 0.45f), 9,
         {-c.ballSize * 0.2f, c.ballSize * 0.22f});
    return ball;
}

// Builds the card for one skin and stores its changeable parts in the Skin component. Picture and
// lock share one place, as do the cost row and the state text, so showing both of a pair at once
// would make them overlap.
SceneObject* BuildEntryTemplate(engine::Scene& s, const ShopConfig& c, Vector2 cell) {
    SceneObject* entry = s.CreateTemplate("SkinEntry");
    auto* rt = entry->AddComponent<RectTransform>();
    rt->sizeDelta = cell;

    // Created before the body and 16 larger each way, so an edge of 8 remains visible around it.
    // The radius of 40 is the body's 32 plus that 8, which keeps the corners parallel.
    Image* outline =
        Picture(entry, Skin::OUTLINE_NAME, {cell.x + 16, cell.y + 16}, c.outline, Shape::roundedBox);
    outline->cornerRadius = 40;
    outline->raycastTarget = true;
    Image* body = Picture(entry, "Body", cell, c.card, Shape::roundedBox);
    body->cornerRadius = 32;
    body->raycastTarget = true;
    auto* button = entry->AddComponent<Button>();
    button->targetGraphic = body;

    auto* skin = entry->AddComponent<Skin>();
    // Offsets are measured from the card's centre: with a height of 300, `top` is 150, the name
    // sits at 110 and the bottom row at -102.
    const float top = cell.y * 0.5f;
    skin->_nameText = Label(entry, "Name", "", 34, {cell.x - 24, 46}, c.text, {0, top - 40});
    const float pictureSize = cell.x * 0.56f;
    skin->_skinImage = BallPicture(entry, pictureSize, {0, 6});
    skin->_lock = LockPicture(entry, pictureSize, {0, 6}, c);

    RectTransform* cost = UiFactory::CreateRect(entry, "Cost", {cell.x - 24, 60}, {0, -top + 48});
    CoinIcon(cost->gameObject(), "CoinIcon", 44, c.coin, {-44, 0});
    Text* price = Label(cost->gameObject(), "CostText", "", 44, {120, 60}, c.text, {46, 0});
    // Left alignment starts the price at -14, just right of the coin's edge at -22, however many
    // digits it has.
    price->alignment = Text::HorizontalAlign::left;
    // The whole row is stored rather than just the text, so the coin and the price can be shown or
    // hidden together.
    skin->_costTransform = cost->gameObject();
    skin->_costText = price;
    skin->affordableColor = c.text;
    skin->tooExpensiveColor = c.tooExpensive;

    skin->_stateText = Label(entry, "State", "OWNED", 34, {cell.x - 24, 50}, c.dimText, {0, -top + 48});
    skin->ownedColor = c.dimText;
    skin->inUseColor = c.outline;
    return entry;
}

// Builds the notice as a child of the screen, stretched over it and initially hidden. The caller
// stores the returned object in ShopGUI, whose HideNotEnoughCoins the OK button calls.
SceneObject* BuildNotEnoughCoinsPanel(SceneObject* screen, const ShopConfig& c, GUIScripts::ShopGUI* gui) {
    RectTransform* panel = UiFactory::CreateStretched(screen, "NotEnoughCoinsPanel");
    SceneObject* o = panel->gameObject();
    auto* dim = o->AddComponent<Image>();
    dim->color = Color(0, 0, 0, 0.72f);
    Image* box = Rounded(o, "Box", {860, 600}, c.card, 48);
    box->raycastTarget = true;
    SceneObject* b = box->gameObject();
    CoinIcon(b, "CoinIcon", 110, c.coin, {0, 190});
    Label(b, "Title", "NOT ENOUGH COINS", 62, {780, 90}, c.text, {0, 75});
    // The 20 is fixed text here and again in the title of the coin pack button. Neither is read
    // from the config, so a different reward needs both texts changed.
    Text* message = Label(b, "Message", "Collect coins in play, or watch a video for 20 more.", 40,
                          {740, 130}, c.dimText, {0, -45}, false);
    message->wrap = true;
    Button* ok =
        UiFactory::CreateButton(b, "NotEnoughCoinsOkButton", {380, 130}, c.outline, "OK", 56, {0, -200});
    ok->GetComponentInChildren<Text>(true)->color = c.background;
    // The handler captures a Ref and tests it instead of holding the bare pointer, so a click does
    // nothing once the screen is gone.
    engine::Ref<GUIScripts::ShopGUI> screenRef(gui);
    ok->onClick.AddListener([screenRef] {
        if (screenRef) screenRef->HideNotEnoughCoins();
    });
    o->SetActive(false);
    return o;
}

// Registers the "shop" state once per process, however often the shop is built. The callback
// captures nothing and looks up the handler on each report, so it follows a rebuilt shop without
// being registered again.
void RegisterShopState() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    engine::StateReport::Add("shop", [](nlohmann::ordered_json& state) {
        // The skin the balls wear; the stored name while no shop is built.
        ShopHandler* shop = ShopHandler::instance;
        state["skin"] =
            shop && shop->shopItemToUse ? shop->shopItemToUse->gameObject()->name() : Skin::SkinCurrentName();
        // Created as an array up front, so a player without purchases is reported as an empty list
        // and not as null.
        nlohmann::ordered_json bought = nlohmann::ordered_json::array();
        for (const std::string& name : ShopHandler::GetBoughtItemsNames())
            if (!name.empty()) bought.push_back(name);
        state["boughtSkins"] = bought;
    });
}

} // namespace

// ---- config ---------------------------------------------------------------------------

std::filesystem::path ShopConfig::DefaultFile() {
    return Settings::FindDataFolder() / "skins.json";
}

// Returns a usable config in every case. An unreadable file yields the defaults; otherwise each
// value is checked by itself, and a refused one does not stop the reading of those after it.
ShopConfig ShopConfig::Load(const std::filesystem::path& file) {
    ShopConfig c;
    std::string error;
    auto root = engine::ParseJsonFile(file, &error);
    if (!root || !root->is_object()) {
        engine::LogError("Shop: " + file.string() + " cannot be used (" + (root ? "not an object" : error) +
                         "); the shop has no skins");
        return c;
    }
    Reader rd{file.filename().string()};
    if (root->contains("defaultSkinCost")) {
        // A value that cannot be read as an integer and one out of range end in the same message.
        // Both limits are allowed: 0 and 1000000 pass, -1 and 1000001 do not.
        auto v = engine::JsonGet<std::int32_t>(*root, "defaultSkinCost");
        if (v && *v >= 0 && *v <= 1'000'000)
            c.defaultSkinCost = *v;
        else
            rd.Bad("defaultSkinCost", "an integer in 0..1000000");
    }
    if (root->contains("ballSize")) {
        auto v = engine::JsonGet<float>(*root, "ballSize");
        // Both limits are excluded. Zero would make every part of the ball vanish, since they are
        // all multiples of this size.
        if (v && *v > 0 && *v < 10)
            c.ballSize = *v;
        else
            rd.Bad("ballSize", "a number above 0 and below 10");
    }
    // The section and each colour in it are optional, so a file may restyle a single colour and
    // keep the others.
    if (const engine::Json* screen = engine::FindJsonPath(*root, "screen")) {
        rd.Col(*screen, "background", "screen.background", c.background);
        rd.Col(*screen, "card", "screen.card", c.card);
        rd.Col(*screen, "outline", "screen.outline", c.outline);
        rd.Col(*screen, "text", "screen.text", c.text);
        rd.Col(*screen, "dimText", "screen.dimText", c.dimText);
        rd.Col(*screen, "coin", "screen.coin", c.coin);
        rd.Col(*screen, "tooExpensive", "screen.tooExpensive", c.tooExpensive);
        rd.Col(*screen, "coinPackTop", "screen.coinPackTop", c.coinPackTop);
        rd.Col(*screen, "coinPackBottom", "screen.coinPackBottom", c.coinPackBottom);
        rd.Col(*screen, "noAdsTop", "screen.noAdsTop", c.noAdsTop);
        rd.Col(*screen, "noAdsBottom", "screen.noAdsBottom", c.noAdsBottom);
    }
    const engine::Json* skins = engine::FindJsonPath(*root, "skins");
    if (!skins || !skins->is_array()) {
        // The cost, ball size and colours read so far are still returned; only the list of skins
        // stays empty.
        rd.Bad("skins", "a list of skins");
        return c;
    }
    std::set<std::string> names;
    for (size_t i = 0; i < skins->size(); ++i) {
        const engine::Json& e = (*skins)[i];
        // The index is the position in the file, counting refused entries too, so a message about
        // skins[2] always points at the third entry.
        const std::string path = "skins[" + std::to_string(i) + "]";
        auto name = engine::JsonGet<std::string>(e, "name");
        // The name is the skin's identity, so the first of two equal names wins and the later one
        // is dropped. The comparison respects case: "Red" and "red" are two skins. The null test
        // must stay first, as the others dereference the name.
        if (!name || name->empty() || name->find(',') != std::string::npos || names.count(*name)) {
            engine::LogError("Shop: " + rd.file + ": " + path +
                             " needs a unique, non-empty \"name\" without commas; the skin is left out");
            continue;
        }
        SkinSprite sprite;
        sprite.name = *name;
        rd.Col(e, "color", path + ".color", sprite.color);
        // Must stand between the two reads: a skin with only "color" then gets the same colour at
        // both ends of its gradient, and a refused "color2" falls back to it as well.
        sprite.color2 = sprite.color;
        rd.Col(e, "color2", path + ".color2", sprite.color2);
        rd.Col(e, "rim", path + ".rim", sprite.rimColor);
        if (e.contains("mark")) {
            auto mark = engine::JsonGet<std::string>(e, "mark");
            // Three outcomes follow: a known shape is stored, "none" leaves the sprite's initial
            // mark without complaint, and anything else, including a value that is not a string,
            // is logged.
            auto shape = mark ? ParseShape(*mark) : std::nullopt;
            if (shape)
                sprite.mark = shape;
            else if (!mark || *mark != "none")
                rd.Bad(path + ".mark",
                       "\"none\" or a shape (star, ring, plus, cross, diamond, triangle, circle, box)");
        }
        rd.Col(e, "markColor", path + ".markColor", sprite.markColor);
        if (e.contains("markSize")) {
            auto v = engine::JsonGet<float>(e, "markSize");
            if (v && *v > 0 && *v <= 1)
                sprite.markSize = *v;
            else
                rd.Bad(path + ".markSize", "a number above 0 and at most 1");
        }
        // Reached only by accepted skins, so a refused entry does not reserve its name. The list
        // keeps the order of the file.
        names.insert(sprite.name);
        c.skins.push_back(sprite);
    }
    return c;
}

// ---- the shop -------------------------------------------------------------------------

ShopObjects BuildShop(engine::Scene& s, const ShopConfig& c, GUIScripts::GUIManager* gui) {
    // The hold lasts until this function returns, so components do not come to life with their
    // links half set. `gui` may be null: the shop is still built and returned, but nothing is
    // registered with a GUIManager.
    auto hold = s.HoldActivation();
    // The same ScoreHandler goes to the screen, the coin pack and the shop handler, so all three
    // work on one balance.
    ScoreHandler* score = SceneNeeds<ScoreHandler>(s, "ScoreHandler", "BuildShop");
    RegisterShopState();
    // One size for both the card template and the grid's cells; if they differed, cards would
    // overlap or leave gaps.
    const Vector2 cell{236, 300};

    // The skin balls sit far outside the playfield, framed by the shop camera.
    const engine::Vector3 ballsAt{0, 100, 0};
    SceneObject* balls = s.CreateObject("ShopBallsContainer");
    balls->transform.SetPosition(ballsAt);
    balls->AddComponent<ShopBallsContainer>();
    SceneObject* cameraObject = s.CreateObject("ShopCamera");
    // Shares the container's x and y so that the balls are centred in view, and stands back 10
    // along z.
    cameraObject->transform.SetPosition({ballsAt.x, ballsAt.y, -10});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->orthographicSize = 1;
    camera->background = c.background;
    // Off from the start, and nothing in this function turns it on, so building the shop does not
    // change what is drawn.
    camera->SetEnabled(false);
    cameraObject->AddComponent<GUIScripts::ShopCamera>();

    // The screen: background, then the safe area with header, grid and footer.
    engine::ui::Canvas* canvas = UiFactory::CreateCanvas(s, "ShopGUI", c.sortOrder);
    canvas->GetComponent<engine::ui::CanvasScaler>()->screenMatchMode =
        engine::ui::CanvasScaler::ScreenMatchMode::expand;
    SceneObject* screen = canvas->gameObject();
    auto* shopGUI = screen->AddComponent<GUIScripts::ShopGUI>();
    shopGUI->score = score;
    // Attached to the screen and not to the safe area, so the colour also fills the margins that
    // the safe area leaves out.
    RectTransform* background = UiFactory::CreateStretched(screen, "Background");
    background->gameObject()->AddComponent<Image>()->color = c.background;

    RectTransform* safe = UiFactory::CreateStretched(screen, "SafeArea");
    safe->gameObject()->AddComponent<SafeZoneMover>();

    RectTransform* header = UiFactory::CreateRect(safe->gameObject(), "Header", {0, 190});
    // Anchored to both top corners, so the width follows the parent and the 0 in the size adds
    // nothing to it. With the pivot on the top edge the header hangs 190 downwards.
    header->SetAnchors({0, 1}, {1, 1});
    header->pivot = {0.5f, 1};
    SceneObject* h = header->gameObject();
    Button* back = UiFactory::CreateButton(h, "ShopBackButton", {132, 112}, c.card);
    auto* backRt = back->GetComponent<RectTransform>();
    backRt->SetAnchors({0, 0.5f}, {0, 0.5f});
    // A margin of 50 plus half the button's width of 132.
    backRt->anchoredPosition = {50 + 66, 0};
    Image* arrow = Picture(back->gameObject(), "Icon", {64, 50}, c.text, Shape::arrow);
    arrow->gameObject()->transform.SetLocalRotation(180);
    engine::Ref<GUIScripts::ShopGUI> screenRef(shopGUI);
    // The shop's own handling runs before the main menu is shown. Each target is tested
    // separately, so without a GUIManager the click still reaches the shop screen.
    back->onClick.AddListener([screenRef, guiRef = engine::Ref<GUIScripts::GUIManager>(gui)] {
        if (screenRef) screenRef->OnBackButtonClick();
        if (guiRef) guiRef->ShowMainMenuGUI();
    });
    // The title starts right of the back button and ends before the coin balance.
    Text* title = Label(h, "Title", "BALL SHOP", 68, {540, 100}, c.text, {-50, 0});
    title->alignment = Text::HorizontalAlign::left;
    Image* pill = Rounded(h, "Coins", {250, 96}, c.card, 48);
    auto* pillRt = pill->GetComponent<RectTransform>();
    pillRt->SetAnchors({1, 0.5f}, {1, 0.5f});
    // Mirrors the back button: a margin of 50 plus half the pill's width of 250, measured from the
    // right edge.
    pillRt->anchoredPosition = {-(50 + 125), 0};
    CoinIcon(pill->gameObject(), "CoinIcon", 56, c.coin, {-80, 0});
    Text* coins = Label(pill->gameObject(), "CoinsText", "0", 48, {150, 80}, c.text, {30, 0});
    coins->alignment = Text::HorizontalAlign::left;
    shopGUI->coinsText = coins;

    // Header space is its height of 190 plus a gap of 20; footer space is its height of 150 with
    // 50 below and above. Both repeat sizes used for those parts, so they must change together.
    constexpr float HEADER_SPACE = 190 + 20, FOOTER_SPACE = 150 + 2 * 50;
    RectTransform* grid = UiFactory::CreateStretched(safe->gameObject(), "Grid");
    grid->sizeDelta = {-80, -(HEADER_SPACE + FOOTER_SPACE)};
    // The size above removes 460 in height, 230 from each end. Moving the centre up by 20 turns
    // that into 210 at the top and 250 at the bottom, exactly the two reserved spaces.
    grid->anchoredPosition = {0, (FOOTER_SPACE - HEADER_SPACE) * 0.5f};
    // Trimmed before it is laid out, each frame.
    auto* gridClearance = grid->gameObject()->AddComponent<BannerClearance>();
    gridClearance->mode = BannerClearance::Mode::above;
    gridClearance->margin = 20;
    auto* layout = grid->gameObject()->AddComponent<GUIScripts::ShopGridLayout>();
    layout->cellSize = cell;

    // The footer stays above the banner at the bottom of the screen, the grid above
    // the footer.
    RectTransform* aboveBanner = UiFactory::CreateStretched(safe->gameObject(), "AboveBanner");
    aboveBanner->gameObject()->AddComponent<BannerClearance>();
    RectTransform* footer = UiFactory::CreateRect(aboveBanner->gameObject(), "Footer", {0, 150}, {0, 50});
    // Anchored along the bottom edge with the pivot there too, so the footer's offset of 50 is the
    // gap beneath it.
    footer->SetAnchors({0, 0}, {1, 0});
    footer->pivot = {0.5f, 0};
    // Set only now because the footer did not exist when the grid was made. It gives the grid's
    // clearance the footer as the thing to stay above.
    gridClearance->below = footer;
    // Two buttons of 470 centred at -255 and 255 cover -490 to -20 and 20 to 490, which leaves 40
    // between them.
    Button* pack = FooterButton(footer->gameObject(), "CoinPackButton", {470, 150}, c.coinPackTop,
                                c.coinPackBottom, "+20 COINS", "WATCH A VIDEO", -255, c);
    pack->gameObject()->AddComponent<GUIScripts::CoinPack>()->score = score;
    Image* video = Rounded(pack->gameObject(), "VideoIcon", {78, 58}, c.text, 14, {-165, 0});
    Image* play = Picture(video->gameObject(), "Play", {26, 26}, c.coinPackBottom, Shape::triangle, {2, 0});
    play->gameObject()->transform.SetLocalRotation(-90);
    Button* noAds =
        FooterButton(footer->gameObject(), "NoAdsButton", {470, 150}, c.noAdsTop, c.noAdsBottom,
                     GUIScripts::NoAdsButton::OFFER_TITLE, GUIScripts::NoAdsButton::OFFER_SUBTITLE, 255, c);
    noAds->gameObject()->AddComponent<GUIScripts::NoAdsButton>();
    Image* ring = Picture(noAds->gameObject(), "NoAdsIcon", {68, 68}, c.text, Shape::ring, {-165, 0});
    ring->thickness = 9;
    Image* slash = Picture(ring->gameObject(), "Slash", {64, 9}, c.text, Shape::box);
    slash->gameObject()->transform.SetLocalRotation(45);

    // Built after the other parts of the screen so that it lies on top of them.
    shopGUI->panelNotEnoughCoins = BuildNotEnoughCoinsPanel(screen, c, shopGUI);
    // Switched off while activation is still held, so the shop does not appear when the hold ends.
    screen->SetActive(false);

    // A separate object outside the screen, so hiding the screen does not deactivate the handler.
    SceneObject* handlerObject = s.CreateObject("ShopHandler");
    auto* handler = handlerObject->AddComponent<ShopHandler>();
    handler->_skins = c.skins;
    handler->_defaultSkinCost = c.defaultSkinCost;
    // The grid is the parent for the cards: the component that lays them out sits on this same
    // object.
    handler->_container = grid->gameObject();
    handler->_skinPrefab = BuildEntryTemplate(s, c, cell);
    handler->_playerPrefab = BuildBallTemplate(s, c);
    handler->balls = balls->GetComponent<ShopBallsContainer>();
    handler->score = score;

    // The link back to the handler can only be made here, since the screen is built first.
    shopGUI->shop = handler;
    if (gui) {
        // The manager gets the screen's root object, the one deactivated above, along with the
        // handler.
        gui->shopGUI = screen;
        gui->shop = handler;
    }
    return {handler, shopGUI};
}

} // namespace Zentrix::Scripts
