/*
 * Builds pickup templates in code: contact body, trigger, behaviour component and a picture made
 * of simple shapes. DecoratePickupTemplate rejects unusable input, adds the parts common to the
 * pickups, then branches on the kind, drawing through Sprite, Ring and BeamGlyph under a child
 * named by VISUAL. Components and prefabs already on the template are kept. That child also marks
 * a template as finished, and the deflector's hit clip finds the picture by the same name.
 */
#include "game/rows/PickupVisuals.h"

#include "engine/Log.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/rows/BallPlus1.h"
#include "game/rows/BounceBonus.h"
#include "game/rows/Coin.h"
#include "game/rows/CoinPlus1.h"
#include "game/rows/HorizontalBonus.h"
#include "game/rows/LaserEffect.h"
#include "game/rows/PlusBonus.h"
#include "game/rows/VerticalBonus.h"

#include <cmath>

namespace Zentrix::Scripts {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Shape;
using engine::Vector2;

constexpr const char* VISUAL = "Pickup";
constexpr float TRIGGER_RADIUS = 0.32f; // local units of a cell of side 1
constexpr int ORDER_PICTURE = 0;
constexpr int ORDER_BEAM = 4;
constexpr int ORDER_LABEL = 20;

Color WithAlpha(Color c, float a) {
    c.a = a;
    return c;
}

Color Scaled(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

SceneObject* Child(SceneObject* parent, const char* name) {
    engine::Scene& s = *parent->scene();
    // Children follow their parent's kind, so a template gets template children and not live scene
    // objects.
    return parent->isTemplate() ? s.CreateTemplate(name, parent) : s.CreateObject(name, parent);
}

// Builds one child with one shape. The thickness set here is a default; callers that need a finer
// line change it through the returned pointer.
engine::SpriteRenderer* Sprite(SceneObject* parent, const char* name, Shape shape, Vector2 size, Color color,
                               int order, Vector2 at = {}, float rotation = 0) {
    SceneObject* o = Child(parent, name);
    o->transform.SetLocalPosition({at.x, at.y, 0});
    o->transform.SetLocalRotation(rotation);
    auto* sprite = o->AddComponent<engine::SpriteRenderer>();
    sprite->shape = shape;
    sprite->size = size;
    sprite->color = color;
    sprite->sortingOrder = order;
    sprite->thickness = 0.06f;
    return sprite;
}

// Returns the component already present, with its settings, and adds one only when there is none.
template <class T> T* Ensure(SceneObject* o) {
    if (T* t = o->GetComponent<T>()) return t;
    return o->AddComponent<T>();
}

// The floating label: rises about half a cell, pops in and fades out over its life.
template <class Label> SceneObject* LabelTemplate(engine::Scene& s, const char* name, const PickupStyle& st) {
    SceneObject* o = s.CreateTemplate(name);
    auto* label = o->AddComponent<Label>();
    // The label's life and the clip's duration both come from labelSeconds, so the fade reaches
    // zero just as the label's time runs out.
    label->destroyTime = st.labelSeconds;
    SceneObject* textObject = Child(o, "Text");
    auto* text = textObject->AddComponent<engine::TextRenderer>();
    text->text = "+1";
    text->color = st.labelColor;
    text->fontSize = 0.3f;
    text->bold = true;
    text->sortingOrder = ORDER_LABEL;

    engine::AnimationClip clip;
    clip.name = "float_up";
    clip.duration = st.labelSeconds;
    const Color base = st.labelColor;
    // The colour is captured by value because the clip is sampled long after the style reference
    // may have gone.
    clip.sample = [base](SceneObject& obj, float t) {
        engine::Transform* child = obj.transform.Find("Text");
        if (!child) return;
        // The rise slows towards the top: t = 0.5 gives 0.3375 and t = 1 gives 0.45.
        const float rise = 0.45f * t * (2 - t);
        child->SetLocalPosition({0, rise, 0});
        // Grows from 0.7 to full size in the first 15 percent of the clip; t = 0.075 gives 0.85.
        const float pop = t < 0.15f ? 0.7f + 0.3f * (t / 0.15f) : 1.0f;
        child->SetLocalScale({pop, pop, 1});
        // Opacity holds until t = 0.4 and then falls linearly: t = 0.7 leaves half of the base
        // alpha, t = 1 none.
        if (auto* tr = child->gameObject()->GetComponent<engine::TextRenderer>())
            tr->color = WithAlpha(base, base.a * (t < 0.4f ? 1.0f : 1.0f - (t - 0.4f) / 0.6f));
    };
    o->AddComponent<engine::Animator>()->clips.push_back(std::move(clip));
    return o;
}

// A ring with a soft glow inside: the common frame of the +1 and the lasers.
void Ring(SceneObject* visual, Color color) {
    Sprite(visual, "Glow", Shape::circle, {0.56f, 0.56f}, WithAlpha(color, 0.16f), ORDER_PICTURE);
    Sprite(visual, "Ring", Shape::ring, {0.58f, 0.58f}, color, ORDER_PICTURE + 1);
}

// A short beam with an arrowhead at each end, along the glyph's x axis.
void BeamGlyph(SceneObject* visual, Color color, float rotation) {
    SceneObject* glyph = Child(visual, "Glyph");
    // Turning the parent turns the bar and both arrowheads together, so one layout serves the
    // horizontal and the vertical laser.
    glyph->transform.SetLocalRotation(rotation);
    Sprite(glyph, "Bar", Shape::beam, {0.26f, 0.07f}, color, ORDER_PICTURE + 2);
    Sprite(glyph, "Right", Shape::triangle, {0.13f, 0.12f}, color, ORDER_PICTURE + 2, {0.17f, 0}, -90);
    Sprite(glyph, "Left", Shape::triangle, {0.13f, 0.12f}, color, ORDER_PICTURE + 2, {-0.17f, 0}, 90);
}

void LaserBeam(SceneObject* tmpl, const PickupStyle& st, float rotation) {
    auto* laser = Ensure<LaserEffect>(tmpl);
    // A beam sprite that is already configured is kept as it is, including its size and colour.
    if (laser->laserSprite) return;
    // The reach counts to both sides, hence the factor 2, and dividing by the cell side converts
    // it to the template's local units: reach 3 with side 0.5 gives length 12. A side of zero or
    // less counts as 1.
    const float length = 2 * st.beamReach / (st.cellSide > 0 ? st.cellSide : 1.0f);
    auto* beam = Sprite(tmpl, "Beam", Shape::beam, {length, 0.2f}, st.color, ORDER_BEAM, {}, rotation);
    beam->thickness = 0.05f;
    // The beam starts hidden and shows only while LaserEffect plays it.
    beam->gameObject()->SetActive(false);
    laser->laserSprite = beam;
}

engine::AnimationClip DeflectorHitClip() {
    engine::AnimationClip clip;
    clip.name = "bounce_hit";
    clip.duration = 0.25f;
    clip.sample = [](SceneObject& obj, float t) {
        engine::Transform* visual = obj.transform.Find(VISUAL);
        if (!visual) return;
        // Half a sine wave swells the picture to 1.35 at t = 0.5 and brings it back to 1 at the
        // end, so no reset is needed.
        const float k = 1 + 0.35f * std::sin(t * engine::math::PI);
        visual->SetLocalScale({k, k, 1});
        visual->SetLocalRotation(-72.0f * t); // a fifth of a turn: the star ends as it began
    };
    return clip;
}

} // namespace

PickupStyle DefaultPickupStyle(RowObject::ObjectType type) {
    PickupStyle st;
    // Only PLUS and COIN set a label colour, as the other pickups leave no label. Kinds not listed
    // keep the defaults of PickupStyle.
    switch (type) {
    case RowObject::ObjectType::PLUS:
        st.color = Color::RGBA8(0xF5, 0xF7, 0xFF);
        st.labelColor = Color::RGBA8(0xF5, 0xF7, 0xFF);
        break;
    case RowObject::ObjectType::COIN:
        st.color = Color::RGBA8(0xFF, 0xC8, 0x3D);
        st.labelColor = Color::RGBA8(0xFF, 0xD8, 0x6B);
        break;
    case RowObject::ObjectType::HORIZONTALBONUS:
    case RowObject::ObjectType::VERTICALBONUS:
        st.color = Color::RGBA8(0x4C, 0xE0, 0xFF);
        break;
    case RowObject::ObjectType::BOUNCEBONUS:
        st.color = Color::RGBA8(0xC7, 0x7D, 0xFF);
        break;
    default:
        break;
    }
    return st;
}

void DecoratePickupTemplate(SceneObject* tmpl, RowObject::ObjectType type) {
    DecoratePickupTemplate(tmpl, type, DefaultPickupStyle(type));
}

void DecoratePickupTemplate(SceneObject* tmpl, RowObject::ObjectType type, const PickupStyle& st) {
    if (!tmpl || !tmpl->scene()) {
        engine::LogError("PickupVisuals: no template to decorate");
        return;
    }
    // Refused before anything is added, so a wrong kind leaves the template unchanged.
    if (type == RowObject::ObjectType::BRICK || type == RowObject::ObjectType::NONE) {
        engine::LogError(std::string("PickupVisuals: '") + tmpl->name() + "' cannot be a pickup of kind " +
                         RowObject::TypeName(type));
        return;
    }
    // A second call does nothing, even with another style. Without this test the picture would be
    // doubled and another hit clip appended.
    if (tmpl->transform.Find(VISUAL)) return;
    engine::Scene& s = *tmpl->scene();

    Ensure<RowObject>(tmpl);
    // The body type is set even on an existing body: a kinematic body is not pushed by forces or
    // contacts, so the pickup stays in its cell.
    Ensure<engine::Rigidbody2D>(tmpl)->bodyType = engine::BodyType::kinematicBody;
    // An existing circle keeps its own radius, but is turned into a trigger below so balls pass
    // through it.
    auto* trigger = tmpl->GetComponent<engine::CircleCollider2D>();
    if (!trigger) {
        trigger = tmpl->AddComponent<engine::CircleCollider2D>();
        trigger->radius = TRIGGER_RADIUS;
    }
    trigger->isTrigger = true;

    SceneObject* visual = Child(tmpl, VISUAL);
    const Color c = st.color;
    switch (type) {
    case RowObject::ObjectType::PLUS: {
        auto* plus = Ensure<PlusBonus>(tmpl);
        // The label template is built only when no prefab is set, so one configured beforehand
        // stays in use.
        if (!plus->ballPlus1Prefab()) plus->SetBallPlus1Prefab(LabelTemplate<BallPlus1>(s, "BallPlus1", st));
        Ring(visual, c);
        auto* text = Child(visual, "Text")->AddComponent<engine::TextRenderer>();
        text->text = "+1";
        text->color = c;
        text->fontSize = 0.27f;
        text->bold = true;
        text->sortingOrder = ORDER_PICTURE + 2;
        break;
    }
    case RowObject::ObjectType::COIN: {
        auto* coin = Ensure<Coin>(tmpl);
        if (!coin->coinPlus1Prefab()) coin->SetCoinPlus1Prefab(LabelTemplate<CoinPlus1>(s, "CoinPlus1", st));
        Sprite(visual, "Edge", Shape::circle, {0.52f, 0.52f}, Scaled(c, 0.7f), ORDER_PICTURE);
        Sprite(visual, "Face", Shape::circle, {0.45f, 0.45f}, c, ORDER_PICTURE + 1);
        Sprite(visual, "Rim", Shape::ring, {0.34f, 0.34f}, Scaled(c, 0.78f), ORDER_PICTURE + 2)->thickness =
            0.035f;
        Sprite(visual, "Emblem", Shape::star, {0.19f, 0.19f}, Scaled(c, 0.78f), ORDER_PICTURE + 2);
        Sprite(visual, "Shine", Shape::circle, {0.08f, 0.08f}, Color(1, 1, 1, 0.6f), ORDER_PICTURE + 3,
               {-0.11f, 0.11f});
        break;
    }
    case RowObject::ObjectType::HORIZONTALBONUS:
        Ensure<HorizontalBonus>(tmpl);
        Ring(visual, c);
        BeamGlyph(visual, c, 0);
        // The beam hangs on the template itself, not on the picture, and is turned by the same
        // angle as the glyph.
        LaserBeam(tmpl, st, 0);
        break;
    case RowObject::ObjectType::VERTICALBONUS:
        Ensure<VerticalBonus>(tmpl);
        Ring(visual, c);
        BeamGlyph(visual, c, 90);
        LaserBeam(tmpl, st, 90);
        break;
    case RowObject::ObjectType::BOUNCEBONUS: {
        Ensure<BounceBonus>(tmpl);
        auto* animator = Ensure<engine::Animator>(tmpl);
        animator->clips.push_back(DeflectorHitClip());
        // The trigger refers to the clip by name, so this string must equal the name set in
        // DeflectorHitClip.
        animator->triggers[BounceBonus::HIT_TRIGGER] = "bounce_hit";
        Sprite(visual, "Glow", Shape::circle, {0.56f, 0.56f}, WithAlpha(c, 0.16f), ORDER_PICTURE);
        Sprite(visual, "Star", Shape::star, {0.54f, 0.54f}, c, ORDER_PICTURE + 1);
        Sprite(visual, "Core", Shape::circle, {0.12f, 0.12f}, Color(1, 1, 1, 0.85f), ORDER_PICTURE + 2);
        break;
    }
    default:
        break;
    }
}

} // namespace Zentrix::Scripts
