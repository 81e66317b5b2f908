/*
 * Works out what is to be drawn and where, leaving the drawing itself to others. Draw sources wait
 * in a process-wide list, and a DrawList is put in layer order by sorting compact keys and then
 * moving the items once. An Animator keeps the index of its clip and a normalised time, which
 * Play() resets and OnFrame() advances. The camera conversions share unitsPerPixel() and undo each
 * other, so a change to one needs the matching change in the other.
 */
#include "engine/render/Render.h"

#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/render/FontCache.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {

Color Gradient::Evaluate(float t) const {
    if (keys.empty()) return Color::White();
    // Keys need not be sorted: take the nearest key at or before t and at or after it.
    const Key* before = nullptr;
    const Key* after = nullptr;
    for (const Key& k : keys) {
        // Among keys with equal times this takes the last and the next test the first, so two keys
        // at 0.5 make a hard step: the first colour is approached from below, the second holds
        // from 0.5 on.
        if (k.time <= t && (!before || k.time >= before->time)) before = &k;
        if (k.time >= t && (!after || k.time < after->time)) after = &k;
    }
    if (!before) return after->color;
    if (!after) return before->color;
    float span = after->time - before->time;
    if (span <= 1e-6f) return before->color;
    // With keys at 0.2 and 0.6, t = 0.3 gives a blend of 0.1 / 0.4 = 0.25.
    return Color::Lerp(before->color, after->color, (t - before->time) / span);
}

namespace {
std::vector<DrawSource*>& SourceRegistry() {
    // Built on first use, so a source can register even while other static objects are being
    // constructed.
    static std::vector<DrawSource*> sources;
    return sources;
}
} // namespace

void RegisterDrawSource(DrawSource* source) {
    auto& r = SourceRegistry();
    if (source && std::find(r.begin(), r.end(), source) == r.end()) r.push_back(source);
}

void UnregisterDrawSource(DrawSource* source) {
    std::erase(SourceRegistry(), source);
}

const std::vector<DrawSource*>& DrawSources() {
    return SourceRegistry();
}

// `order` must name each index of the range once: {2, 0, 1} turns A B C into C A B. The first pass
// lifts the items out in their new order, the second puts them back.
void DrawItems::Permute(size_t from, const std::vector<uint32_t>& order) {
    const size_t n = order.size();
    if (_spare.size() < n) _spare.resize(n);
    // Swaps move texts' storage instead of copying it.
    for (size_t k = 0; k < n; ++k)
        std::swap(_spare[k], _slots[from + order[k]]);
    for (size_t k = 0; k < n; ++k)
        std::swap(_slots[from + k], _spare[k]);
}

void DrawList::SortByLayer(size_t from) {
    const size_t n = items.size() - std::min(from, items.size());
    bool sorted = true;
    for (size_t i = from + 1; i < items.size() && sorted; ++i)
        sorted = items[i - 1].layer <= items[i].layer;
    if (sorted) return;
    _keys.resize(n);
    for (size_t k = 0; k < n; ++k) {
        // Adding 2^31 makes negative layers sort below positive ones as unsigned numbers: -1
        // becomes 2147483647 and 0 becomes 2147483648.
        const uint64_t layer =
            static_cast<uint64_t>(static_cast<int64_t>(items[from + k].layer) + (1ll << 31));
        _keys[k] = layer << 32 | k; // ties keep their order
    }
    std::sort(_keys.begin(), _keys.end());
    _order.resize(n);
    for (size_t k = 0; k < n; ++k)
        _order[k] = static_cast<uint32_t>(_keys[k] & 0xffffffffu);
    items.Permute(from, _order);
}

Vector2 MeasureText(const std::string& text, float fontPx, bool bold, float wrapWidth) {
    return FontCache::Instance().Measure(text, FontCache::PixelSize(fontPx), bold, wrapWidth);
}

Bounds SpriteRenderer::bounds() const {
    if (!gameObject()) return {};
    const Transform& t = transform();
    Vector3 s = t.lossyScale();
    float w = std::fabs(size.x * s.x), h = std::fabs(size.y * s.y);
    float r = t.rotation() * math::DEG2RAD;
    float c = std::fabs(std::cos(r)), sn = std::fabs(std::sin(r));
    // The upright box around the turned rectangle: 2 x 1 turned by 90 degrees becomes 1 x 2.
    return {t.position(), {w * c + h * sn, w * sn + h * c, 0}};
}

void Animator::Play(const std::string& clipName) {
    for (size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].name != clipName) continue;
        // Set before sampling, so a sample that calls Play() itself has the last word.
        _playing = static_cast<int>(i);
        _t = 0;
        if (clips[i].sample && gameObject()) clips[i].sample(*gameObject(), 0.0f);
        return;
    }
    LogWarning("Animator on '" + name() + "': no clip named '" + clipName + "'");
}

void Animator::SetTrigger(const std::string& trigger) {
    auto it = triggers.find(trigger);
    Play(it != triggers.end() ? it->second : trigger);
}

void Animator::Stop() {
    _playing = -1;
}

const std::string& Animator::currentClip() const {
    // Static, because the method returns a reference that must outlive the call.
    static const std::string none;
    return _playing >= 0 && _playing < static_cast<int>(clips.size())
               ? clips[static_cast<size_t>(_playing)].name
               : none;
}

void Animator::OnFrame() {
    if (_playing < 0 || _playing >= static_cast<int>(clips.size())) return;
    // Copy: the sample may start another clip or change the list.
    AnimationClip clip = clips[static_cast<size_t>(_playing)];
    int playing = _playing;
    bool finished = false;
    if (clip.duration <= 0) {
        _t = 1;
        finished = !clip.loop;
    } else {
        _t += Time::deltaTime() / clip.duration;
        if (clip.loop) {
            // Keeps the overshoot, so a loop does not drift: 0.9 + 0.3 wraps to 0.2.
            _t = std::fmod(_t, 1.0f);
        } else if (_t >= 1) {
            _t = 1;
            finished = true;
        }
    }
    if (clip.sample && gameObject()) clip.sample(*gameObject(), _t);
    // If the sample started a clip at another index, that one keeps running.
    if (finished && _playing == playing) _playing = -1;
}

Camera* Camera::FirstIn(const Scene& scene) {
    for (auto& o : scene.objects()) {
        if (!o->activeInHierarchy() || o->isTemplate() || o->isDestroyQueued()) continue;
        for (auto& component : o->components())
            if (auto* c = component->As<Camera>(); c && c->enabled() && !c->isDestroyed()) return c;
    }
    return nullptr;
}

Camera* Camera::main() {
    Scene* s = Scene::Current();
    return s ? FirstIn(*s) : nullptr;
}

float Camera::aspect() {
    return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

float Camera::unitsPerPixel() const {
    // A half height of 5 units on a 1000 px high screen gives 0.01 units per pixel.
    return 2.0f * orthographicSize / static_cast<float>(Screen::height());
}

Vector3 Camera::ScreenToWorldPoint(Vector2 screen) const {
    Vector3 c = gameObject() ? transform().position() : Vector3{};
    float upp = unitsPerPixel();
    // World y points up and screen y down, hence the minus: in that example the top row lies 5
    // units above the camera.
    return {c.x + (screen.x - Screen::width() * 0.5f) * upp, c.y - (screen.y - Screen::height() * 0.5f) * upp,
            0};
}

Vector2 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 c = gameObject() ? transform().position() : Vector3{};
    float upp = unitsPerPixel();
    return {(world.x - c.x) / upp + Screen::width() * 0.5f, Screen::height() * 0.5f - (world.y - c.y) / upp};
}

} // namespace engine
