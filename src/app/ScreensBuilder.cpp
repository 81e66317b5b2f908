/*
 * Builds the game's screens in code: the in-game bar, main menu, game over, continue offer, pause
 * and tutorial. BuildScreens gathers the scene's shared objects into Peers, then runs one builder
 * per screen. Each builder makes a canvas with MakeScreen, fills it through the helpers (Label,
 * Picture, MakeButton, Card), sets its components' fields and binds the clicks. The in-game bar
 * and the main menu are left active; the other screens are switched off as their builder ends. The
 * results go into GUIManager's fields, and the continue offer's panel and controller are linked
 * once the screens exist. Banner clearance is measured last, because it needs the finished
 * layouts.
 */
#include "app/ScreensBuilder.h"

#include "app/SceneNeeds.h"
#include "app/Settings.h"
#include "engine/render/Render.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Ui.h"
#include "game/progress/SaveStateController.h"
#include "game/progress/ScoreHandler.h"
#include "game/progress/ShopHandler.h"
#include "game/session/GameManager.h"
#include "game/session/OneMoreChanceController.h"
#include "game/shooting/Arrow.h"
#include "game/shooting/ShootHandler.h"
#include "prompts/QvFacebookLoginButton.h"
#include "ui/GUIManager.h"
#include "ui/MainMenuGUI.h"
#include "ui/SoundButton.h"
#include "ui/TutorialGUI.h"
#include "ui/effects/Enlarge.h"
#include "ui/effects/FadeIn.h"
#include "ui/effects/FadeOnEnable.h"
#include "ui/effects/FadeOut.h"
#include "ui/effects/GUICanvas.h"
#include "ui/effects/GUIElement.h"
#include "ui/effects/MoveOffScreen.h"
#include "ui/effects/Pulsate.h"
#include "ui/effects/SpawnFromSide.h"
#include "ui/fitting/BannerClearance.h"
#include "ui/fitting/SafeZoneMover.h"
#include "ui/screens/AimHintFader.h"
#include "ui/screens/CoinText.h"
#include "ui/screens/GameOverGUI.h"
#include "ui/screens/HighScoreText.h"
#include "ui/screens/InGameGUI.h"
#include "ui/screens/NewBestBadge.h"
#include "ui/screens/OneMoreChanceGUI.h"
#include "ui/screens/OneMoreChancePanel.h"
#include "ui/screens/PauseGUI.h"
#include "ui/screens/PlayButton.h"
#include "ui/screens/RateButton.h"
#include "ui/screens/ReloadButton.h"
#include "ui/screens/RewardedWaitComponent.h"
#include "ui/screens/ScoreText.h"
#include "ui/screens/ScreensReport.h"
#include "ui/screens/TutorialElements.h"
#include "ui/splash/BackToMervaneButton.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Zentrix::Scripts {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Shape;
using engine::Vector2;
using engine::ui::Button;
using engine::ui::CanvasGroup;
using engine::ui::Image;
using engine::ui::RectTransform;
using engine::ui::Text;
using GUIScripts::GUIManager;
namespace fx = GUIEffects;

// ---- look -------------------------------------------------------------------------

const Color BACKGROUND = Color::RGBA8(0x12, 0x14, 0x1F);
const Color PANEL = Color::RGBA8(0x1C, 0x20, 0x33);
const Color PANEL_EDGE = Color::RGBA8(0x2B, 0x2F, 0x4A);
const Color CHIP = Color::RGBA8(0x2B, 0x2F, 0x4A);
// For text and marks on the dark grounds. LIGHT has the same value but serves as a face or badge
// colour, so the two can be changed apart.
const Color INK = Color::RGBA8(0xF5, 0xF7, 0xFF);
const Color MUTED = Color::RGBA8(0x8E, 0x94, 0xB8);
// The ink of buttons with a bright face (green, gold, orange, blue, violet, light). The CHIP and
// SOCIAL_BLUE faces are paired with INK and LIGHT instead.
const Color DARK_INK = Color::RGBA8(0x14, 0x16, 0x24);
const Color GREEN = Color::RGBA8(0x3D, 0xDC, 0x97);
const Color GOLD = Color::RGBA8(0xFF, 0xC8, 0x3D);
const Color ORANGE = Color::RGBA8(0xFF, 0x9A, 0x3C);
const Color RED = Color::RGBA8(0xFF, 0x4F, 0x6D);
const Color BLUE = Color::RGBA8(0x2E, 0xC4, 0xF1);
const Color VIOLET = Color::RGBA8(0x8C, 0x7C, 0xFF);
const Color LIGHT = Color::RGBA8(0xF5, 0xF7, 0xFF);
const Color SOCIAL_BLUE = Color::RGBA8(0x18, 0x77, 0xF2);
// The brick colours, from a full brick to an almost broken one.
const Color BRICKS[] = {Color::RGBA8(0xFF, 0x4F, 0x6D), Color::RGBA8(0xFF, 0x75, 0x55),
                        Color::RGBA8(0xFF, 0x9A, 0x3C), Color::RGBA8(0xFF, 0xD2, 0x3F),
                        Color::RGBA8(0x9E, 0xD7, 0x6A), Color::RGBA8(0x3D, 0xDC, 0x97)};

// Replaces the alpha rather than scaling it. The colour comes in by value, so the shared constants
// stay as they are.
Color WithAlpha(Color c, float a) {
    c.a = a;
    return c;
}
// Scales the three colour channels and keeps the alpha; k below 1 darkens. With k = 0.82 a channel
// of 1.0 becomes 0.82.
Color Darker(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// The game's objects the screens work with, found once per build (SceneNeeds.h).
struct Peers {
    // BuildScreens finds or creates the manager, and the lookups of game, score, shooter, arrow
    // and save throw when there is nothing to find. The builders therefore use these six without a
    // null check.
    GUIManager* gui = nullptr;
    GameManager* game = nullptr;
    ScoreHandler* score = nullptr;
    ShootHandler* shooter = nullptr;
    Arrow* arrow = nullptr;
    // May come from an earlier load of the scene, since this object outlives reloads; the other
    // peers are looked up in the scene being built.
    SaveStateController* save = nullptr;
    // Optional: a scene without the shop still has working screens.
    ShopHandler* shop = nullptr;
};

// Sort orders: over the game's own controls (10) only where a screen must cover them.
constexpr int IN_GAME_ORDER = 5;
// The gaps decide what covers what: the menu lies over the in-game bar and the game's controls,
// the continue offer over game over, and pause and the tutorial over all of those. A new screen
// needs a value between the right neighbours.
constexpr int MAIN_MENU_ORDER = 20;
constexpr int GAME_OVER_ORDER = 30;
constexpr int ONE_MORE_CHANCE_ORDER = 32;
constexpr int PAUSE_ORDER = 40;
constexpr int TUTORIAL_ORDER = 45;

// Height of the in-game bar at the top of the safe area (the playfield starts below).
constexpr float BAR_HEIGHT = 160;

// ---- building blocks --------------------------------------------------------------

// Offsets of a rectangle's corners from its anchors (canvas units).
void SetOffsets(RectTransform* rt, Vector2 offsetMin, Vector2 offsetMax) {
    // Turns two corner offsets into the size and pivot position a RectTransform stores. For (-200,
    // -800) and (200, -160) with a pivot of 0.5 the size is (400, 640) and the position (-200 +
    // 200, -800 + 320) = (0, -480). With stretched anchors the size is added to the parent's, so
    // the rectangle ends up 400 wider and 640 taller than the parent. The anchors and the pivot
    // must be set before the call.
    Vector2 size = offsetMax - offsetMin;
    rt->sizeDelta = size;
    rt->anchoredPosition = {offsetMin.x + size.x * rt->pivot.x, offsetMin.y + size.y * rt->pivot.y};
}

// With the default anchor `pos` counts from the parent's centre, y upwards. Controls that must
// stick to an edge of a bar pass their own anchor, as the coin balance does with {1, 0.5}.
RectTransform* Box(SceneObject* parent, const std::string& name, Vector2 size, Vector2 pos = {},
                   Vector2 anchor = {0.5f, 0.5f}) {
    return engine::ui::UiFactory::CreateRect(parent, name, size, pos, anchor);
}

Image* Picture(SceneObject* parent, const std::string& name, Vector2 size, Vector2 pos, Color color,
               Shape shape = Shape::roundedBox, float radius = 0) {
    RectTransform* rt = Box(parent, name, size, pos);
    auto* image = rt->gameObject()->AddComponent<Image>();
    image->color = color;
    image->shape = shape;
    image->cornerRadius = radius;
    // Pictures are decoration by default and let touches through to what lies under them. Card and
    // MakeButton switch this back on for the one picture that has to catch touches.
    image->raycastTarget = false;
    return image;
}

Text* Label(SceneObject* parent, const std::string& name, const std::string& text, float fontSize,
            Vector2 size, Vector2 pos, Color color, bool bold = true,
            Text::HorizontalAlign align = Text::HorizontalAlign::center) {
    RectTransform* rt = Box(parent, name, size, pos);
    auto* label = rt->gameObject()->AddComponent<Text>();
    label->text = text;
    label->fontSize = fontSize;
    // Long texts may shrink to half the asked size, 40 to 20 for instance. The icons that draw a
    // letter set a lower limit afterwards, because their boxes are small.
    label->minFontSize = fontSize * 0.5f;
    label->color = color;
    label->bold = bold;
    label->alignment = align;
    return label;
}

// What DrawIcon can draw. `none` draws nothing and its users treat it apart: MakeButton centres
// the label instead, and TutorialLine paints a brick in the icon's place.
enum class Icon {
    none,
    play,
    pause,
    question,
    undo,
    restart,
    home,
    coin,
    star,
    video,
    ball,
    finger,
    close,
    back,
    plusOne,
    social
};

// An icon drawn from shapes, centred in a `side` square at `pos`.
SceneObject* DrawIcon(SceneObject* parent, Icon icon, float side, Vector2 pos, Color color) {
    // Even Icon::none gets this object, only without parts, so the result is never an empty
    // pointer to guard against. All sizes and offsets below are fractions of `side`, which lets
    // one drawing serve a 38-unit mark and an 84-unit button icon alike.
    SceneObject* o = Box(parent, "Icon", {side, side}, pos)->gameObject();
    const float s = side;
    // A colour with zero alpha, the default, means "the icon's own colour". Parts that need a
    // radius but no colour of their own therefore pass Color::Clear() to reach the last argument,
    // and a part cannot be made fully transparent this way.
    auto part = [&](const char* name, Vector2 size, Vector2 at, Shape shape, Color c = Color::Clear(),
                    float radius = 0) {
        return Picture(o, name, size, at, c.a > 0 ? c : color, shape, radius);
    };
    switch (icon) {
    case Icon::none:
        break;
    case Icon::play:
        // The triangle points up as drawn (the roof of the home icon uses it unturned), so a
        // quarter turn makes it point right. The size is given before the turn: at side 100 the 78
        // by 70 triangle ends up 70 wide and 78 high.
        part("Triangle", {s * 0.78f, s * 0.7f}, {s * 0.06f, 0}, Shape::triangle)
            ->gameObject()
            ->transform.SetLocalRotation(-90);
        break;
    case Icon::pause:
        part("Left", {s * 0.22f, s * 0.68f}, {-s * 0.18f, 0}, Shape::roundedBox, Color::Clear(), s * 0.06f);
        part("Right", {s * 0.22f, s * 0.68f}, {s * 0.18f, 0}, Shape::roundedBox, Color::Clear(), s * 0.06f);
        break;
    case Icon::question: {
        Text* q = Label(o, "Mark", "?", s * 0.92f, {s, s}, {0, 0}, color);
        q->minFontSize = s * 0.3f;
        break;
    }
    case Icon::undo:
    case Icon::restart: {
        // Both icons are the same open ring and differ in where the arrow head sits and how it is
        // turned. A fill of 0.78 leaves 22 % of the circle open, about 79 degrees.
        Image* arc = part("Arc", {s * 0.7f, s * 0.7f}, {0, 0}, Shape::ring);
        arc->thickness = s * 0.12f;
        arc->fillMethod = Image::FillMethod::radial;
        arc->fillAmount = 0.78f;
        // For undo the head's height is the ring's outer radius (0.35) less half its thickness
        // (0.06), so at side 100 it sits at 29, in the middle of the band. A change of the arc's
        // size or thickness must be carried over here.
        Image* head =
            icon == Icon::undo
                ? part("Head", {s * 0.34f, s * 0.3f}, {-s * 0.06f, s * 0.35f - s * 0.06f}, Shape::triangle)
                : part("Head", {s * 0.34f, s * 0.3f}, {-s * 0.34f, s * 0.1f}, Shape::triangle);
        head->gameObject()->transform.SetLocalRotation(icon == Icon::undo ? 90 : -10);
        break;
    }
    case Icon::home:
        part("Roof", {s * 0.86f, s * 0.42f}, {0, s * 0.18f}, Shape::triangle);
        part("Body", {s * 0.58f, s * 0.42f}, {0, -s * 0.17f}, Shape::box);
        // Translucent black instead of a fixed colour, so the door reads as a darker patch of
        // whatever colour the house has.
        part("Door", {s * 0.18f, s * 0.26f}, {0, -s * 0.25f}, Shape::box, Color(0, 0, 0, 0.35f));
        break;
    case Icon::coin:
        // The disc is gold and the rim light whatever `color` says, so that a coin looks the same
        // wherever it is drawn.
        part("Disc", {s * 0.86f, s * 0.86f}, {0, 0}, Shape::circle, GOLD);
        part("Rim", {s * 0.56f, s * 0.56f}, {0, 0}, Shape::ring, WithAlpha(LIGHT, 0.7f))->thickness =
            s * 0.07f;
        break;
    case Icon::star:
        part("Star", {s * 0.92f, s * 0.88f}, {0, -s * 0.02f}, Shape::star);
        break;
    case Icon::video:
        part("Screen", {s * 0.92f, s * 0.64f}, {0, 0}, Shape::roundedBox, Color::Clear(), s * 0.12f);
        part("Play", {s * 0.3f, s * 0.26f}, {s * 0.03f, 0}, Shape::triangle, Color(0, 0, 0, 0.55f))
            ->gameObject()
            ->transform.SetLocalRotation(-90);
        break;
    case Icon::ball:
        part("Ball", {s * 0.78f, s * 0.78f}, {0, 0}, Shape::circle);
        part("Shine", {s * 0.22f, s * 0.22f}, {-s * 0.14f, s * 0.14f}, Shape::circle, Color(1, 1, 1, 0.75f));
        break;
    case Icon::finger:
        part("Ring", {s * 0.86f, s * 0.86f}, {0, 0}, Shape::ring)->thickness = s * 0.09f;
        part("Tip", {s * 0.4f, s * 0.4f}, {0, 0}, Shape::circle, WithAlpha(color, 0.6f));
        break;
    case Icon::close:
        part("Cross", {s * 0.6f, s * 0.6f}, {0, 0}, Shape::cross);
        break;
    case Icon::plusOne: {
        // The +1 pickup as the field shows it: a ring with its label.
        part("Ring", {s * 0.86f, s * 0.86f}, {0, 0}, Shape::ring)->thickness = s * 0.08f;
        Text* t = Label(o, "Label", "+1", s * 0.4f, {s * 0.7f, s * 0.5f}, {0, 0}, color);
        t->minFontSize = s * 0.2f;
        break;
    }
    case Icon::social: {
        // The social network's round badge with its letter.
        part("Badge", {s * 0.9f, s * 0.9f}, {0, 0}, Shape::circle);
        // The letter takes the colour of the login button's face, so on that button it looks cut
        // out of the badge. If the face changes, this has to follow.
        Text* f =
            Label(o, "Letter", "f", s * 0.78f, {s * 0.6f, s * 0.9f}, {s * 0.05f, -s * 0.04f}, SOCIAL_BLUE);
        f->minFontSize = s * 0.3f;
        break;
    }
    case Icon::back:
        part("Arrow", {s * 0.72f, s * 0.5f}, {0, 0}, Shape::arrow)
            ->gameObject()
            ->transform.SetLocalRotation(180);
        break;
    }
    return o;
}

// Filled by position at the call sites ({GREEN, DARK_INK, Icon::play, 88}), so a new field belongs
// at the end; one in the middle would shift the values after it.
struct ButtonLook {
    Color face = GREEN;
    Color ink = DARK_INK;
    Icon icon = Icon::none;
    float fontSize = 56;
    // A circle instead of a rounded box (icon buttons).
    bool round = false;
};

// A button object named `name`: a drop shadow, the face (the button's graphic and hit
// area), an optional icon at the left and a bold label. Only the face takes hits.
Button* MakeButton(SceneObject* parent, const std::string& name, Vector2 size, Vector2 pos,
                   const std::string& label, ButtonLook look, Vector2 anchor = {0.5f, 0.5f}) {
    // Shadow, face, icon and label are separate children of one plain object that carries the
    // Button. They are added from back to front: the shadow first, 10 units lower, then the face
    // over it.
    RectTransform* rt = Box(parent, name, size, pos, anchor);
    SceneObject* o = rt->gameObject();
    const float radius = std::min(size.x, size.y) * 0.32f;
    const Shape shape = look.round ? Shape::circle : Shape::roundedBox;
    Picture(o, "Shadow", size, {0, -10}, Color(0, 0, 0, 0.35f), shape, radius);
    Image* face = Picture(o, "Face", size, {0, 0}, look.face, shape, radius);
    // Picture turned this off; without it the button would have no area to hit.
    face->raycastTarget = true;
    auto* button = o->AddComponent<Button>();
    button->targetGraphic = engine::Ref<engine::ui::Graphic>(face);
    // Half the height, but at most 84: a 140 high button gets a 70 unit icon, a 190 high one 84
    // instead of 95.
    const float iconSide = std::min(size.y * 0.5f, 84.0f);
    float textLeft = -size.x * 0.5f + size.y * 0.3f;
    if (look.icon != Icon::none) {
        // An icon without a label is centred and drawn larger, at 0.56 of the shorter side (about
        // 63 on a 112 button), and no label object is made.
        if (label.empty()) {
            DrawIcon(o, look.icon, std::min(size.x, size.y) * 0.56f, {0, 0}, look.ink);
            return button;
        }
        // The icon starts 0.3 of the height in from the left edge, and the label begins 12 units
        // after it. For the 620 by 190 PLAY button: iconX = -310 + 57 + 42 = -211, textLeft = -211
        // + 42 + 12 = -157, textRight = 310 - 57 = 253, so the label is 410 wide and centred at
        // 48.
        const float iconX = -size.x * 0.5f + size.y * 0.3f + iconSide * 0.5f;
        DrawIcon(o, look.icon, iconSide, {iconX, 0}, look.ink);
        textLeft = iconX + iconSide * 0.5f + 12;
    }
    if (!label.empty()) {
        const float textRight = size.x * 0.5f - size.y * 0.3f;
        // With an icon the label is centred in the space that is left, not on the button. Without
        // one it is centred on the button, with a quarter of the height free at each side: 420 of
        // 480 for the 120 high NO, THANKS.
        const float width = look.icon != Icon::none ? textRight - textLeft : size.x - size.y * 0.5f;
        const float center = look.icon != Icon::none ? (textLeft + textRight) * 0.5f : 0;
        Label(o, "Label", label, look.fontSize, {width, size.y * 0.7f}, {center, 0}, look.ink);
    }
    return button;
}

template <class T> void Bind(Button* button, T* target, void (T::*method)()) {
    // The listener holds a Ref and looks the target up on each click, so a click after the target
    // is gone does nothing. The target may sit on another object than the button, as the screen
    // components on the root do.
    button->onClick.AddListener([ref = engine::Ref<T>(target), method] {
        if (T* t = ref.Get()) (t->*method)();
    });
}

// A screen: a root canvas filling the screen, and inside it the safe area with a
// centred content rectangle for the screen's elements.
struct Screen {
    // The object that is switched on and off to show or hide the screen; the screen's main
    // component sits here too.
    SceneObject* root = nullptr;
    // A full-screen backdrop that takes every touch below the screen (when asked for).
    Image* backdrop = nullptr;
    // Parent of the screen's own elements. It is a child of the safe area, so positions in it
    // already respect the safe area.
    SceneObject* content = nullptr;
};

Screen MakeScreen(engine::Scene& s, const std::string& name, int sortOrder, Color backdrop = Color::Clear()) {
    Screen screen;
    auto* canvas = engine::ui::UiFactory::CreateCanvas(s, name, sortOrder, nullptr, {1080, 1920}, 0);
    // The 1080 x 1920 design area is always whole: taller screens add height, wider
    // ones width (the playfield's camera keeps the same proportions).
    canvas->GetComponent<engine::ui::CanvasScaler>()->screenMatchMode =
        engine::ui::CanvasScaler::ScreenMatchMode::expand;
    screen.root = canvas->gameObject();
    // The backdrop hangs on the root and not in the safe area, so it covers the whole screen and
    // stays put when the content is lifted. With the default clear colour there is none and
    // Screen::backdrop stays null: a builder that uses the pointer must pass a colour.
    if (backdrop.a > 0)
        screen.backdrop = engine::ui::UiFactory::CreateBackdrop(screen.root, "Backdrop", backdrop);
    RectTransform* safe = engine::ui::UiFactory::CreateStretched(screen.root, "SafeArea");
    // The safe area and the banner lift each get a rectangle of their own, one inside the other,
    // so the two adjustments add up instead of overwriting each other.
    safe->gameObject()->AddComponent<SafeZoneMover>();
    screen.content = engine::ui::UiFactory::CreateStretched(safe->gameObject(), "Content")->gameObject();
    // Lifted over the banner when its lowest button or label would reach it (measured
    // once the screens are built, BuildScreens).
    screen.content->AddComponent<BannerClearance>()->mode = BannerClearance::Mode::lift;
    return screen;
}

// Serves both for appearing and for leaving. Side values name the side the element comes from or
// goes to; `pop` and `popPulse` have an effect only on the way in.
enum class Motion { none, fade, fromTop, fromBottom, fromLeft, fromRight, pop, popPulse };

// Gives `element` appear and leave motion (a canvas group fades the whole subtree).
void Animate(SceneObject* element, Motion in, float delay = 0, Motion out = Motion::fade) {
    // A fade needs something to act on. An element that is itself a picture or text is left as it
    // is; a plain container gets a group, so that its children fade with it.
    if (!element->GetComponent<engine::ui::Graphic>() && !element->GetComponent<CanvasGroup>())
        element->AddComponent<CanvasGroup>();
    // The effects are components on the element too, and GUIElement gets them in two lists, one
    // for appearing and one for leaving. An effect that is added but not listed would be unknown
    // to it.
    auto* el = element->AddComponent<fx::GUIElement>();
    el->secondsToWaitToStart = delay;
    // Called for the four side motions only; the default branch therefore stands for fromRight.
    auto side = [](Motion m) {
        switch (m) {
        case Motion::fromTop:
            return fx::Side::top;
        case Motion::fromBottom:
            return fx::Side::bottom;
        case Motion::fromLeft:
            return fx::Side::left;
        default:
            return fx::Side::right;
        }
    };
    switch (in) {
    case Motion::none:
        break;
    case Motion::fade:
        el->spawnEffects.emplace_back(element->AddComponent<fx::FadeIn>());
        break;
    case Motion::fromTop:
    case Motion::fromBottom:
    case Motion::fromLeft:
    case Motion::fromRight: {
        auto* e = element->AddComponent<fx::SpawnFromSide>();
        e->side = side(in);
        el->spawnEffects.emplace_back(e);
        break;
    }
    case Motion::pop:
    case Motion::popPulse: {
        // The pulse takes its rest size on creation, before the pop collapses the element.
        fx::Pulsate* pulse = in == Motion::popPulse ? element->AddComponent<fx::Pulsate>() : nullptr;
        el->spawnEffects.emplace_back(element->AddComponent<fx::Enlarge>());
        if (pulse) el->spawnEffects.emplace_back(pulse);
        break;
    }
    }
    // `none` and the two pops add no leave effect here. The default is a fade, so an element that
    // appears with Motion::none still fades out unless told otherwise.
    switch (out) {
    case Motion::fade:
        el->disappearEffects.emplace_back(element->AddComponent<fx::FadeOut>());
        break;
    case Motion::fromTop:
    case Motion::fromBottom:
    case Motion::fromLeft:
    case Motion::fromRight: {
        auto* e = element->AddComponent<fx::MoveOffScreen>();
        e->side = side(out);
        el->disappearEffects.emplace_back(e);
        break;
    }
    default:
        break;
    }
}

// The coin balance at the right of a top bar: a pill with the coin and the total,
// which follows every change of the coins at once.
void CoinPill(SceneObject* bar, const Peers& peers) {
    // Anchored to the right edge of the bar: the centre is 28 + 130 units in, half the width plus
    // the margin, so the pill ends 28 units before the edge on any screen width.
    SceneObject* coins = Box(bar, "Coins", {260, 88}, {-28 - 130, 0}, {1, 0.5f})->gameObject();
    Picture(coins, "Pill", {260, 88}, {0, 0}, CHIP, Shape::roundedBox, 44);
    // The coin starts 16 units inside the pill: -130 + 16 + 30 = -84 is its centre and -54 its
    // right edge. The text box runs from -48 to 116, which keeps long totals off the coin.
    DrawIcon(coins, Icon::coin, 60, {-130 + 16 + 30, 0}, GOLD);
    Text* coinText = Label(coins, "CoinText", "0", 44, {164, 64}, {34, 0}, INK);
    coinText->gameObject()->AddComponent<GUIScripts::CoinText>()->score = peers.score;
}

// The mark of a button that plays a rewarded video, for buttons whose face is an
// icon of its own: a small light screen with its play triangle on the lower right
// corner of a `side` button, on a dark rim so that it reads on any face.
void VideoMark(SceneObject* button, float side) {
    // For the 112 unit undo button s is about 47, and the mark's centre lies 40 right of and 40
    // below the button's. The rim then reaches about 9 units past the button's right edge, which
    // makes it look pinned to the corner. It takes no hits, so the button stays clickable
    // underneath.
    const float s = side * 0.42f;
    Image* rim = Picture(button, "VideoMark", {s * 1.04f, s * 0.78f}, {side * 0.36f, -side * 0.36f}, DARK_INK,
                         Shape::roundedBox, s * 0.16f);
    DrawIcon(rim->gameObject(), Icon::video, s * 0.9f, {0, 0}, LIGHT);
}

// The rounded card behind a group of controls.
Image* Card(SceneObject* parent, const std::string& name, Vector2 size, Vector2 pos) {
    Image* edge = Picture(parent, name, size, pos, PANEL_EDGE, Shape::roundedBox, 56);
    // The card catches touches that land between its controls, so they do not reach what lies
    // behind it.
    edge->raycastTarget = true;
    // The edge is the full-size picture and the fill lies on it 3 units smaller at each side,
    // leaving a 3 unit border. The fill's radius is smaller by the same 3 (53 against 56), which
    // keeps the border even around the corners.
    Picture(edge->gameObject(), "Fill", {size.x - 6, size.y - 6}, {0, 0}, PANEL, Shape::roundedBox, 53);
    return edge;
}

// A row of bricks in the game's colours, `count` squares of `side`.
SceneObject* BrickRow(SceneObject* parent, const std::string& name, int count, float side, Vector2 pos) {
    // The row is centred on `pos`. Six bricks of 92 have gaps of 14.72 and a width of 552 + 73.6 =
    // 625.6, so the first centre is at -266.8 and the last at +266.8.
    const float gap = side * 0.16f;
    const float width = count * side + (count - 1) * gap;
    SceneObject* row = Box(parent, name, {width, side}, pos)->gameObject();
    for (int i = 0; i < count; ++i) {
        // Rows longer than the six colours repeat the last one instead of reading past the array.
        const Color c = BRICKS[std::min(i, 5)];
        Image* brick =
            Picture(row, "Brick", {side, side}, {-width * 0.5f + side * 0.5f + i * (side + gap), 0}, c,
                    Shape::roundedBox, side * 0.18f);
        brick->useGradient = true;
        brick->color2 = Darker(c, 0.82f);
    }
    return row;
}

// ---- screens -----------------------------------------------------------------------

GUIScripts::InGameGUI* BuildInGame(engine::Scene& s, const Peers& peers) {
    Screen sc = MakeScreen(s, "InGameGUI", IN_GAME_ORDER);
    auto* gui = sc.root->AddComponent<GUIScripts::InGameGUI>();
    gui->gui = peers.gui;
    gui->game = peers.game;
    gui->shooter = peers.shooter;
    gui->save = peers.save;

    // The bar is made with no width of its own and then stretched between the left and right
    // edges, so it is as wide as the safe area. Its centre lies half its height below the top,
    // which puts its upper edge exactly at the top.
    RectTransform* bar = Box(sc.content, "TopBar", {0, BAR_HEIGHT}, {0, -BAR_HEIGHT * 0.5f}, {0.5f, 1});
    bar->SetAnchors({0, 1}, {1, 1});
    SceneObject* b = bar->gameObject();
    const float midY = 0;
    const ButtonLook chip{CHIP, INK, Icon::pause, 40};

    // The left buttons count from the bar's left edge, the coins and undo from its right, and the
    // score from its centre, so a wider screen spreads them apart. The second button sits 128
    // further in: 112 for the button and 16 of gap.
    Button* pause = MakeButton(b, "PauseButton", {112, 112}, {28 + 56, midY}, "", chip, {0, 0.5f});
    ButtonLook help = chip;
    help.icon = Icon::question;
    Button* tutorial =
        MakeButton(b, "TutorialButton", {112, 112}, {28 + 56 + 128, midY}, "", help, {0, 0.5f});

    SceneObject* score = Box(b, "Score", {340, BAR_HEIGHT}, {0, 0})->gameObject();
    Text* scoreText = Label(score, "ScoreText", "0", 92, {340, 100}, {0, 22}, INK);
    scoreText->gameObject()->AddComponent<GUIScripts::ScoreText>()->score = peers.score;
    Text* best = Label(score, "HighScoreText", "BEST 0", 34, {340, 44}, {0, -50}, MUTED);
    auto* bestText = best->gameObject()->AddComponent<GUIScripts::HighScoreText>();
    bestText->format = "BEST {0}";
    bestText->score = peers.score;

    CoinPill(b, peers);

    ButtonLook undoLook{VIOLET, DARK_INK, Icon::undo, 40};
    // Placed left of the coin pill: 28 of margin, 260 of pill, 20 of gap and half the button give
    // -364. If the pill's width changes, this sum must change with it.
    Button* undo =
        MakeButton(b, "UndoButton", {112, 112}, {-28 - 260 - 20 - 56, midY}, "", undoLook, {1, 0.5f});
    VideoMark(undo->gameObject(), 112);
    // Starts hidden; InGameGUI receives the button as _btnUndo below. Its click goes to Undo
    // whether or not the button was visible at build time.
    undo->gameObject()->SetActive(false);

    // The first-game hint above the launch point; it goes with the first shot.
    SceneObject* hint = Box(sc.content, "Hint", {900, 80}, {0, -520})->gameObject();
    // The container follows the shooter, while the text inside it follows the arrow through its
    // own fader. Keeping them on two objects lets the container's fade from Animate and the text's
    // fade work side by side.
    hint->AddComponent<GUIScripts::TutorialElements>()->shooter = peers.shooter;
    Label(hint, "Text", "DRAG TO AIM, RELEASE TO SHOOT", 40, {900, 70}, {0, 0}, WithAlpha(MUTED, 0.9f))
        ->gameObject()
        ->AddComponent<GUIScripts::AimHintFader>()
        ->arrow = peers.arrow;

    Animate(b, Motion::fromTop, 0, Motion::fromTop);
    Animate(hint, Motion::fade, 0.3f);

    gui->_btnUndo = undo;
    Bind(pause, gui, &GUIScripts::InGameGUI::OnPauseButtonClick);
    Bind(tutorial, gui, &GUIScripts::InGameGUI::OnTutorialButtonClick);
    Bind(undo, gui, &GUIScripts::InGameGUI::Undo);
    sc.root->AddComponent<fx::GUICanvas>()->secondsToWaitBeforeDeactivating = 0.3f;
    return gui;
}

GUIScripts::MainMenuGUI* BuildMainMenu(engine::Scene& s, const std::string& storeAddress,
                                       const Peers& peers) {
    // No backdrop is asked for here, since a full-screen one would hide the in-game bar; the menu
    // makes its own lower one below.
    Screen sc = MakeScreen(s, "MainMenuGUI", MAIN_MENU_ORDER);
    auto* menu = sc.root->AddComponent<GUIScripts::MainMenuGUI>();
    menu->gui = peers.gui;

    // The backdrop leaves the in-game bar (best score and coins) in view.
    RectTransform* back = engine::ui::UiFactory::CreateStretched(sc.content, "Backdrop");
    // The rectangle starts one bar height below the top and reaches 200 past the sides and 800
    // past the bottom of the content. That surplus covers the margins outside the safe area and
    // the strip that would open when the content is lifted over the banner.
    SetOffsets(back, {-200, -800}, {200, -BAR_HEIGHT});
    auto* backImage = back->gameObject()->AddComponent<Image>();
    backImage->color = BACKGROUND;
    Animate(back->gameObject(), Motion::fade);

    SceneObject* logo = Box(sc.content, "Logo", {960, 420}, {0, 430})->gameObject();
    BrickRow(logo, "Bricks", 6, 92, {0, 150});
    Label(logo, "Title", "ZENTRIX", 180, {960, 200}, {0, -10}, INK);
    // The escapes are the UTF-8 bytes of a middle dot. The spaces after them also end the escape:
    // a hex escape takes all hex digits that follow, so a B placed directly behind it would be
    // swallowed.
    Label(logo, "Tagline", "AIM  \xC2\xB7  SHOOT  \xC2\xB7  BREAK", 40, {900, 56}, {0, -140}, MUTED);
    Animate(logo, Motion::fromTop, 0, Motion::fromTop);

    Button* play =
        MakeButton(sc.content, "PlayButton", {620, 190}, {0, 60}, "PLAY", {GREEN, DARK_INK, Icon::play, 88});
    Animate(play->gameObject(), Motion::popPulse, 0.1f);
    Button* shop = MakeButton(sc.content, "ShopButton", {620, 140}, {0, -150}, "BALL SHOP",
                              {GOLD, DARK_INK, Icon::ball, 56});
    Animate(shop->gameObject(), Motion::fromLeft, 0.15f, Motion::fromLeft);

    // Sound and rate; with the hub application around, the way back to it as well.
    const bool hub = MervixAPI::BackToMervaneButton::mervixBackButton().has_value();
    // Three 140 unit buttons at -180, 0 and 180, or two at -90 and 90; both layouts leave gaps of
    // 40. The choice is made once, while the menu is built.
    SceneObject* row = Box(sc.content, "Options", {hub ? 520.0f : 340.0f, 150}, {0, -350})->gameObject();
    if (auto* sound = GUIScripts::SoundButton::Create(row, {140, 140}, {hub ? -180.0f : -90.0f, 0}))
        if (auto* face = sound->GetComponent<Image>()) face->shape = Shape::circle;
    Button* rate = MakeButton(row, "RateButton", {140, 140}, {hub ? 0.0f : 90.0f, 0}, "",
                              {LIGHT, DARK_INK, Icon::star, 40, true});
    // Made in both cases, but its place fits the three-button layout only: at 180 it covers 110 to
    // 250, while in the two-button layout the rate button reaches to 160.
    Button* hubButton = MakeButton(row, "BackToMervaneButton", {140, 140}, {180, 0}, "",
                                   {BLUE, DARK_INK, Icon::back, 40, true});
    auto* backAnimator = hubButton->gameObject()->AddComponent<engine::Animator>();
    // The scale is 1 at t = 0, 1.06 at 0.25, 0.94 at 0.75 and 1 again at t = 1, so a repeat starts
    // where the last pass ended, without a jump.
    engine::AnimationClip attention{"attention", 1.2f, true, [](SceneObject& o, float t) {
                                        const float k = 1 + 0.06f * std::sin(t * 2 * engine::math::PI);
                                        o.transform.SetLocalScale({k, k, 1});
                                    }};
    // Named by the button component's own constant, so the component can ask for it by that name.
    // It writes the scale 1 because the other clip may have been left halfway, at 1.06 for
    // instance.
    engine::AnimationClip idle{MervixAPI::BackToMervaneButton::IDLE_STATE, 1.0f, true,
                               [](SceneObject& o, float) {
                                   o.transform.SetLocalScale({1, 1, 1});
                               }};
    // The clips must be in place before Play, which picks one by its name.
    backAnimator->clips = {attention, idle};
    backAnimator->Play("attention");
    auto* backToHub = hubButton->gameObject()->AddComponent<MervixAPI::BackToMervaneButton>();
    Bind(hubButton, backToHub, &MervixAPI::BackToMervaneButton::OnClick);
    // On its own the game has no hub to go back to: the button is not shown.
    hubButton->gameObject()->SetActive(hub);
    Animate(row, Motion::fromBottom, 0.2f, Motion::fromBottom);

    // The one-time social login below the options; hidden until the remote values say
    // it may show (the component shows it).
    SceneObject* social = Box(sc.content, "SocialLogin", {460, 120}, {0, -530})->gameObject();
    Button* login = MakeButton(social, "FacebookLoginButton", {460, 120}, {0, 0}, "LOG IN",
                               {SOCIAL_BLUE, LIGHT, Icon::social, 50});
    login->gameObject()->SetActive(false);
    auto* loginButton = social->AddComponent<QvFacebookLoginButton>();
    Bind(login, loginButton, &QvFacebookLoginButton::Login);
    Animate(social, Motion::fromBottom, 0.25f, Motion::fromBottom);

    // PLAY gets a component of its own with the menu, game, manager and shop. The shop may be null
    // here, in a scene built without one. BALL SHOP, by contrast, goes straight to the menu
    // component.
    auto* playButton = play->gameObject()->AddComponent<GUIScripts::PlayButton>();
    playButton->game = peers.game;
    playButton->menu = menu;
    playButton->gui = peers.gui;
    playButton->shop = peers.shop;
    Bind(play, playButton, &GUIScripts::PlayButton::OnClick);
    Bind(shop, menu, &GUIScripts::MainMenuGUI::OnShopButtonClick);
    auto* rateButton = rate->gameObject()->AddComponent<GUIScripts::RateButton>();
    rateButton->storeAddress = storeAddress;
    Bind(rate, rateButton, &GUIScripts::RateButton::OnClick);
    sc.root->AddComponent<fx::GUICanvas>()->secondsToWaitBeforeDeactivating = 0.35f;
    return menu;
}

GUIScripts::PauseGUI* BuildPause(engine::Scene& s, const Peers& peers) {
    Screen sc = MakeScreen(s, "PauseGUI", PAUSE_ORDER, Color(0.02f, 0.02f, 0.05f, 0.74f));
    auto* pause = sc.root->AddComponent<GUIScripts::PauseGUI>();
    // The game is frozen while the screen is open: it appears on real time.
    sc.root->AddComponent<fx::FadeOnEnable>();
    // The root's FadeOnEnable brings the whole screen in, so the backdrop and the card get no
    // appear effect of their own. They only get a way out: the backdrop fades and the card leaves
    // through the bottom.
    Animate(sc.backdrop->gameObject(), Motion::none);

    Image* card = Card(sc.content, "Panel", {820, 1000}, {0, 0});
    SceneObject* p = card->gameObject();
    Label(p, "Title", "PAUSED", 96, {700, 120}, {0, 380}, INK);
    Button* resume =
        MakeButton(p, "PauseCloseButton", {640, 150}, {0, 190}, "RESUME", {GREEN, DARK_INK, Icon::play, 60});
    Button* restart =
        MakeButton(p, "RestartButton", {640, 150}, {0, 10}, "RESTART", {ORANGE, DARK_INK, Icon::restart, 60});
    Button* home =
        MakeButton(p, "HomeButton", {640, 150}, {0, -170}, "HOME", {BLUE, DARK_INK, Icon::home, 60});
    if (auto* sound = GUIScripts::SoundButton::Create(p, {130, 130}, {0, -360}))
        if (auto* face = sound->GetComponent<Image>()) face->shape = Shape::circle;
    Animate(p, Motion::none, 0, Motion::fromBottom);

    Bind(resume, pause, &GUIScripts::PauseGUI::OnCloseButtonClick);
    // One component serves both buttons, RESTART through OnClick and HOME through OnClickHome. It
    // sits on the root and gets that same root as its panel; the game over screen is wired the
    // same way.
    auto* reload = sc.root->AddComponent<GUIScripts::ReloadButton>();
    reload->_panelGui = sc.root;
    reload->game = peers.game;
    reload->save = peers.save;
    Bind(restart, reload, &GUIScripts::ReloadButton::OnClick);
    Bind(home, reload, &GUIScripts::ReloadButton::OnClickHome);
    sc.root->AddComponent<fx::GUICanvas>()->secondsToWaitBeforeDeactivating = 0.3f;
    // Done last, after the components are added and connected. The screen starts closed and
    // FadeOnEnable has its moment when it is opened.
    sc.root->SetActive(false);
    return pause;
}

// One line of the tutorial: an icon and a sentence.
void TutorialLine(SceneObject* parent, int index, Icon icon, Color iconColor, const std::string& text) {
    // Lines are 118 apart and 104 high, so 14 units stay free between them. Index 0 lies at -120
    // and index 3 at -474, above the close button, whose top edge is at -645.
    const float y = -120 - index * 118.0f;
    SceneObject* line = Box(parent, "Line" + std::to_string(index + 1), {900, 104}, {0, y})->gameObject();
    Picture(line, "Chip", {104, 104}, {-398, 0}, CHIP, Shape::roundedBox, 30);
    // The brick stands in for an icon here, with the gradient BrickRow gives its bricks; iconColor
    // is not read in this case.
    if (icon == Icon::none) {
        Image* brick = Picture(line, "Brick", {64, 64}, {-398, 0}, BRICKS[0], Shape::roundedBox, 12);
        brick->useGradient = true;
        brick->color2 = Darker(BRICKS[0], 0.8f);
    } else {
        DrawIcon(line, icon, 64, {-398, 0}, iconColor);
    }
    // The chip covers -450 to -346 and the text box -310 to 450. Left alignment lets the sentences
    // of all lines start at the same place.
    Label(line, "Text", text, 34, {760, 96}, {70, 0}, INK, true, Text::HorizontalAlign::left);
}

GUIScripts::TutorialGUI* BuildTutorial(engine::Scene& s) {
    // Opaque: nothing of the game (the first-game hint above all) shows through.
    Screen sc = MakeScreen(s, "TutorialGUI", TUTORIAL_ORDER, BACKGROUND);
    auto* tutorial = sc.root->AddComponent<GUIScripts::TutorialGUI>();
    sc.root->AddComponent<fx::FadeOnEnable>();
    Animate(sc.backdrop->gameObject(), Motion::none);

    SceneObject* c = Box(sc.content, "Panel", {960, 1760}, {0, 0})->gameObject();
    Label(c, "Title", "HOW TO PLAY", 88, {900, 110}, {0, 780}, INK);

    // A small playfield: bricks above, the ball below, the aim toward the finger.
    Image* field = Card(c, "Field", {900, 640}, {0, 340});
    SceneObject* f = field->gameObject();
    BrickRow(f, "Bricks", 6, 96, {0, 220});
    const Vector2 ball{40, -250};
    const Vector2 finger{-230, 90};
    // The dots split the way from ball to finger into tenths and leave out both ends, where the
    // ball and the ring are drawn. The first is at (13, -216), the last at (-203, 56).
    for (int i = 1; i <= 9; ++i) {
        const float t = static_cast<float>(i) / 10.0f;
        Picture(f, "Dot", {16, 16}, ball + (finger - ball) * t, WithAlpha(INK, 0.85f), Shape::circle);
    }
    Picture(f, "Ball", {40, 40}, ball, INK, Shape::circle);
    Image* touch = Picture(f, "Finger", {96, 96}, finger, BLUE, Shape::ring);
    touch->thickness = 8;
    Picture(f, "Tip", {40, 40}, finger, WithAlpha(BLUE, 0.6f), Shape::circle);
    Picture(f, "Line", {820, 4}, {0, -280}, WithAlpha(INK, 0.18f), Shape::box);

    // Four different pictures for four different things: the touch (blue, as drawn
    // above), the ball, the +1 pickup and a brick.
    TutorialLine(c, 0, Icon::finger, BLUE, "DRAG TO AIM, RELEASE TO SHOOT");
    TutorialLine(c, 1, Icon::ball, INK, "EVERY HIT TAKES ONE LIFE FROM A BRICK");
    TutorialLine(c, 2, Icon::plusOne, INK, "PICK UP +1 FOR BALLS, COINS FOR SKINS");
    TutorialLine(c, 3, Icon::none, RED, "DON'T LET A BRICK REACH THE BOTTOM");

    Button* close = MakeButton(c, "TutorialCloseButton", {560, 150}, {0, -720}, "GOT IT",
                               {GREEN, DARK_INK, Icon::play, 60});
    Animate(c, Motion::none, 0, Motion::fromBottom);

    Bind(close, tutorial, &GUIScripts::TutorialGUI::OnCloseButtonClick);
    sc.root->AddComponent<fx::GUICanvas>()->secondsToWaitBeforeDeactivating = 0.3f;
    sc.root->SetActive(false);
    return tutorial;
}

GUIScripts::GameOverGUI* BuildGameOver(engine::Scene& s, const Peers& peers) {
    Screen sc = MakeScreen(s, "GameOverGUI", GAME_OVER_ORDER, BACKGROUND);
    auto* over = sc.root->AddComponent<GUIScripts::GameOverGUI>();
    over->score = peers.score;
    over->gui = peers.gui;
    Animate(sc.backdrop->gameObject(), Motion::fade);

    SceneObject* title =
        Label(sc.content, "Title", "GAME OVER", 116, {960, 140}, {0, 650}, RED)->gameObject();
    Animate(title, Motion::fromTop, 0, Motion::fade);

    Image* card = Card(sc.content, "ScoreCard", {720, 400}, {0, 330});
    SceneObject* k = card->gameObject();
    Label(k, "Caption", "SCORE", 40, {600, 56}, {0, 130}, MUTED);
    Text* score = Label(k, "ScoreText", "0", 200, {660, 220}, {0, 0}, INK);
    Text* best = Label(k, "HighScoreText", "BEST 0", 52, {640, 70}, {0, -135}, GOLD);
    Animate(k, Motion::pop, 0.05f);
    // The "new best" ribbon over the card's corner, for a game that beat the best.
    Image* ribbon = Picture(k, "NewBest", {300, 84}, {250, 190}, GOLD, Shape::roundedBox, 42);
    ribbon->gameObject()->transform.SetLocalRotation(-10);
    Label(ribbon->gameObject(), "Label", "NEW BEST!", 44, {270, 64}, {0, 0}, DARK_INK);
    ribbon->gameObject()->SetActive(false);
    // The component sits on the root, not on the ribbon it shows, because the ribbon itself starts
    // switched off.
    auto* badge = sc.root->AddComponent<GUIScripts::NewBestBadge>();
    badge->badge = ribbon->gameObject();
    // Subscribed by the builder, so the news reaches the badge while the game over screen is still
    // inactive, which is when a best score gets beaten. The score handler keeps this listener, so
    // it holds a Ref and does nothing once the badge is gone.
    peers.score->OnScoredHighscore.Add([ref = engine::Ref<GUIScripts::NewBestBadge>(badge)](std::int32_t v) {
        if (ref) ref->OnBestBeaten(v);
    });

    // The coin balance where the in-game bar shows it, so that "+20 COINS" shows its
    // effect at once.
    RectTransform* bar = Box(sc.content, "TopBar", {0, BAR_HEIGHT}, {0, -BAR_HEIGHT * 0.5f}, {0.5f, 1});
    bar->SetAnchors({0, 1}, {1, 1});
    CoinPill(bar->gameObject(), peers);
    Animate(bar->gameObject(), Motion::fade);

    Button* coins = MakeButton(sc.content, "GetCoinButton", {640, 140}, {0, 20}, "+20 COINS",
                               {GOLD, DARK_INK, Icon::video, 56});
    Button* restart = MakeButton(sc.content, "RestartButton", {640, 170}, {0, -180}, "PLAY AGAIN",
                                 {GREEN, DARK_INK, Icon::restart, 60});
    Button* shop = MakeButton(sc.content, "BallShopButton", {640, 130}, {0, -370}, "BALL SHOP",
                              {VIOLET, DARK_INK, Icon::ball, 52});
    Button* home =
        MakeButton(sc.content, "HomeButton", {640, 130}, {0, -540}, "HOME", {BLUE, DARK_INK, Icon::home, 52});
    // The four buttons come in one after another from alternating sides, 0.06 seconds apart, after
    // the title and the score card have started.
    Animate(coins->gameObject(), Motion::fromRight, 0.12f);
    Animate(restart->gameObject(), Motion::fromLeft, 0.18f);
    Animate(shop->gameObject(), Motion::fromRight, 0.24f);
    Animate(home->gameObject(), Motion::fromLeft, 0.3f);

    over->scoreText = score;
    over->highScoreText = best;
    over->GetCoinButton = coins;
    Bind(coins, over, &GUIScripts::GameOverGUI::OnGetCoinButtonClick);
    Bind(shop, over, &GUIScripts::GameOverGUI::OnBallShopClick);
    auto* reload = sc.root->AddComponent<GUIScripts::ReloadButton>();
    reload->_panelGui = sc.root;
    reload->game = peers.game;
    reload->save = peers.save;
    Bind(restart, reload, &GUIScripts::ReloadButton::OnClick);
    Bind(home, reload, &GUIScripts::ReloadButton::OnClickHome);
    sc.root->AddComponent<fx::GUICanvas>()->secondsToWaitBeforeDeactivating = 0.35f;
    sc.root->SetActive(false);
    return over;
}

SceneObject* BuildOneMoreChance(engine::Scene& s) {
    Screen sc = MakeScreen(s, "OneMoreChancePanel", ONE_MORE_CHANCE_ORDER, WithAlpha(BACKGROUND, 0.96f));
    auto* panel = sc.root->AddComponent<GUIScripts::OneMoreChancePanel>();
    // This screen has no GUIElement motions and no GUICanvas. The panel gets two canvas groups
    // instead, one on the backdrop and one on the content, so the two can be faded separately.
    panel->_panelGroup = sc.backdrop->gameObject()->AddComponent<CanvasGroup>();
    panel->_panelInternalGroup = sc.content->AddComponent<CanvasGroup>();

    SceneObject* c = sc.content;
    Label(c, "Title", "CONTINUE?", 112, {960, 140}, {0, 560}, INK);
    Image* track = Picture(c, "Track", {400, 400}, {0, 220}, CHIP, Shape::ring);
    track->thickness = 30;
    // Same size, place and thickness as the track under it. As the radial fill shrinks, the track
    // shows through where the ring was.
    Image* ring = Picture(c, "Counter", {400, 400}, {0, 220}, GREEN, Shape::ring);
    ring->thickness = 30;
    ring->fillMethod = Image::FillMethod::radial;
    Text* number = Label(c, "Number", "11", 160, {300, 200}, {0, 220}, INK);
    Label(c, "Message", "WATCH A VIDEO TO KEEP YOUR BRICKS AND SCORE", 40, {900, 110}, {0, -60}, MUTED)
        ->wrap = true;

    Button* accept = MakeButton(c, "OneMoreChanceButton", {680, 170}, {0, -230}, "CONTINUE",
                                {GREEN, DARK_INK, Icon::video, 68});
    SceneObject* waiting = Label(c, "Waiting", "THE VIDEO IS LOADING\xE2\x80\xA6", 34, {700, 50}, {0, -350},
                                 WithAlpha(MUTED, 0.9f), false)
                               ->gameObject();
    Button* decline =
        MakeButton(c, "GameOverButton", {480, 120}, {0, -470}, "NO, THANKS", {CHIP, INK, Icon::none, 48});

    panel->_imageCounter = ring;
    panel->_textCounter = number;
    // The component is on the accept button and also gets that button as its field; the click
    // itself goes to the panel, as the decline click does.
    accept->gameObject()->AddComponent<GUIScripts::OneMoreChanceGUI>()->_oneMoreChanceButton = accept;
    // Sits on the root and is given the text object, so it can switch the text off and on without
    // switching itself off.
    sc.root->AddComponent<GUIScripts::RewardedWaitComponent>()->_obj = waiting;
    Bind(accept, panel, &GUIScripts::OneMoreChancePanel::OnOneMoreChanceButtonClick);
    Bind(decline, panel, &GUIScripts::OneMoreChancePanel::OnGameOverButtonClick);
    sc.root->SetActive(false);
    // Returns the root instead of the component, because the controller's _panel field takes the
    // object. BuildScreens gets the component back from it with GetComponent.
    return sc.root;
}

} // namespace

OneMoreChanceController* BuildScreens(engine::Scene& s) {
    // An existing main menu means the screens were built before: a second call adds nothing and
    // returns the controller if there is one, which may be null.
    if (!s.FindAll<GUIScripts::MainMenuGUI>().empty()) return OneMoreChanceController::instanceIfAny();
    // Held until the function returns. The builders add components first and fill in their fields
    // afterwards, so nothing may start on fields that are still empty.
    auto hold = s.HoldActivation();

    GUIManager* gui = nullptr;
    if (auto managers = s.FindAll<GUIManager>(); !managers.empty()) gui = managers.front();
    // A manager already in the scene is used as it is; a new one is made only when none was found.
    // It has to exist before the builders run, because they copy it from Peers into their
    // components.
    if (!gui) gui = s.CreateObject("GUIManager")->AddComponent<GUIManager>();

    Peers peers;
    peers.gui = gui;
    // These lookups come before the first screen is made. If one throws, there is no main menu
    // yet, so a later call is not stopped by the check at the top.
    peers.game = SceneNeeds<GameManager>(s, "GameManager", "BuildScreens");
    peers.score = SceneNeeds<ScoreHandler>(s, "ScoreHandler", "BuildScreens");
    peers.shooter = SceneNeeds<ShootHandler>(s, "ShootHandler", "BuildScreens");
    peers.arrow = SceneNeeds<Arrow>(s, "Arrow", "BuildScreens");
    peers.save = PersistentSceneNeeds<SaveStateController>(s, "SaveStateController", "BuildScreens");
    if (auto shops = s.FindAll<ShopHandler>(); !shops.empty()) peers.shop = shops.front();
    gui->game = peers.game;
    // A shop the manager already has is kept. Without any shop the field stays null, like the one
    // in Peers.
    if (!gui->shop) gui->shop = peers.shop;

    const std::string store = Settings::Current().GetString("urls.store", "https://play.google.com");
    gui->inGameGUI = BuildInGame(s, peers);
    gui->mainMenuGUI = BuildMainMenu(s, store, peers);
    gui->gameOverGUI = BuildGameOver(s, peers);
    SceneObject* chancePanel = BuildOneMoreChance(s);
    gui->pauseGUI = BuildPause(s, peers);
    gui->tutorialGUI = BuildTutorial(s);
    // The shop's screen is made elsewhere and found by name; when the scene has none, the
    // manager's field is left unchanged.
    if (SceneObject* shop = s.FindAny("ShopGUI")) gui->shopGUI = shop;
    // The controller is made on first use, after the screens (as it always was): the
    // continue offer's panel and the controller know each other.
    OneMoreChanceController* chance = OneMoreChanceController::instance();
    // The controller may be missing. Then its own fields are skipped, and the panel below is given
    // a null `chance`.
    if (chance) {
        chance->_panel = chancePanel;
        chance->isLog = true;
    }
    chancePanel->GetComponent<GUIScripts::OneMoreChancePanel>()->chance = chance;

    // Every screen's buttons and labels stay above the banner at the bottom of the
    // screen: a screen whose lowest one would reach it moves up (measured on the
    // 1080 x 1920 design, around whose centre the elements are laid out).
    for (auto* clearance : s.FindAll<BannerClearance>())
        if (clearance->mode == BannerClearance::Mode::lift)
            clearance->lowest = BannerClearance::Lowest(*clearance->gameObject(), {1080, 1920});

    // Comes last, when the manager's screen fields and the links between panel and controller are
    // filled in.
    GUIScripts::ScreensReport::Register(gui, chance);
    return chance;
}

} // namespace Zentrix::Scripts
