#pragma once
// 2D drawing: procedural sprites (shapes with a colour and a draw order), world text,
// gradients, named animation clips with animator triggers, and the orthographic
// camera. Art is procedural; the project ships no image files.
#include "engine/Math.h"
#include "engine/scene/Component.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

class Scene;

enum class Shape { box, roundedBox, circle, ring, star, beam, triangle, diamond, arrow, cross, plus };

// Colour keys over [0, 1]; Evaluate blends linearly between neighbouring keys.
struct Gradient {
    struct Key {
        Color color;
        float time = 0;
    };
    std::vector<Key> keys;
    Color Evaluate(float t) const;
};

// One primitive for the rasteriser, in screen pixels (origin top left, y down).
struct DrawItem {
    Shape shape = Shape::box;
    Vector2 center;
    Vector2 size;       // pixels
    float rotation = 0; // degrees, counter-clockwise on screen
    Color color;
    Color color2; // second colour of a vertical gradient fill (top→bottom) when useGradient
    bool useGradient = false;
    float cornerRadius = 0; // pixels, roundedBox
    float thickness = 0;    // pixels, ring / beam outline
    float fill = 1;         // 0..1: radial fill of a circle or horizontal fill of a box
    std::string text;       // non-empty: draw this text in the box instead of a shape
    float fontPx = 0;       // font size in pixels (the em height; a line is about 1.17 × taller)
    bool bold = false;
    int align = 0;         // text: -1 left, 0 centre, 1 right
    int verticalAlign = 0; // text: -1 top, 0 middle, 1 bottom of the box
    bool wrap = false;     // text: break words onto lines no wider than size.x
    Rect clip{};           // zero size: no clipping
    int layer = 0;         // larger draws later; ties keep submission order
    bool operator==(const DrawItem&) const = default;
};

// The items of a frame. Clearing keeps the slots (and their texts' storage), so a
// steady frame refills them without allocating.
class DrawItems {
  public:
    void push_back(const DrawItem& item) {
        if (_count < _slots.size())
            _slots[_count] = item;
        else
            _slots.push_back(item);
        ++_count;
    }
    void clear() { _count = 0; }
    size_t size() const { return _count; }
    bool empty() const { return _count == 0; }
    DrawItem* begin() { return _slots.data(); }
    DrawItem* end() { return _slots.data() + _count; }
    const DrawItem* begin() const { return _slots.data(); }
    const DrawItem* end() const { return _slots.data() + _count; }
    DrawItem* data() { return _slots.data(); }
    DrawItem& operator[](size_t i) { return _slots[i]; }
    const DrawItem& operator[](size_t i) const { return _slots[i]; }
    DrawItem& back() { return _slots[_count - 1]; }
    // Puts items [from, size()) in the order of `order` (indices into that range).
    void Permute(size_t from, const std::vector<uint32_t>& order);

  private:
    std::vector<DrawItem> _slots, _spare;
    size_t _count = 0;
};

class DrawList {
  public:
    void Add(const DrawItem& item) { items.push_back(item); }
    void Clear() { items.clear(); }
    // Stable sort of items [from, size()) by layer, without allocating in steady state.
    void SortByLayer(size_t from);
    DrawItems items;

  private:
    std::vector<uint64_t> _keys;
    std::vector<uint32_t> _order;
};

// Anything that adds items to a frame besides world sprites (the UI canvases,
// stand-in SDK overlays). Registered sources are asked every drawn frame.
class DrawSource {
  public:
    virtual ~DrawSource() = default;
    // Adds this frame's items (screen pixels). All sources' items are drawn after the
    // world's and sorted among each other by `layer`, so layers order the sources too.
    // Called on the main thread while the frame is drawn; must not (un)register sources.
    virtual void CollectDraws(DrawList& list) = 0;
};
// The registry does not own the sources; a source unregisters itself before it dies.
void RegisterDrawSource(DrawSource* source);
void UnregisterDrawSource(DrawSource* source);
const std::vector<DrawSource*>& DrawSources();

// Size in pixels of `text` drawn at `fontPx` (DrawItem::fontPx): the widest line by the
// number of lines times the line height. With wrapWidth > 0 words wrap as DrawItem::wrap
// does. Works headless (no window or renderer needed); main thread only.
Vector2 MeasureText(const std::string& text, float fontPx, bool bold = false, float wrapWidth = 0);

class SpriteRenderer : public ComponentT<SpriteRenderer> {
  public:
    Shape shape = Shape::box;
    Vector2 size{1, 1}; // local units, scaled by the object's lossy scale
    Color color;
    Color color2;
    bool useGradient = false;
    float cornerRadius = 0.1f; // local units
    float thickness = 0.05f;   // local units
    float fill = 1;
    int sortingOrder = 0;
    // World-space bounding box of the drawn shape.
    Bounds bounds() const;
};

// A text label in world space (brick lives, +1 labels).
class TextRenderer : public ComponentT<TextRenderer> {
  public:
    std::string text;
    Color color;
    float fontSize = 0.3f; // world units, the font size (a line is about 1.17 × taller)
    bool bold = true;
    int sortingOrder = 10;
};

// Named clips a component plays by name or through a trigger. A clip samples the
// object at a normalised time in [0, 1]; clips run on game time.
struct AnimationClip {
    std::string name;
    float duration = 0.25f;
    bool loop = false;
    std::function<void(SceneObject& object, float t)> sample;
};

class Animator : public ComponentT<Animator> {
  public:
    Animator() = default;
    // Copies clips and triggers; a copy does not inherit the playing clip.
    Animator(const Animator& other) : ComponentT(other), clips(other.clips), triggers(other.triggers) {}

    std::vector<AnimationClip> clips;
    // Trigger name → clip name.
    std::map<std::string, std::string> triggers;

    // Starts the clip from its beginning (sampled at t = 0 at once); unknown names log.
    void Play(const std::string& clipName);
    // Plays the clip the trigger maps to (or the clip of that name when none is mapped).
    void SetTrigger(const std::string& trigger);
    // Stops where the clip is; the object keeps its last sampled pose.
    void Stop();
    bool isPlaying() const { return _playing >= 0; }
    // Name of the playing clip, or empty.
    const std::string& currentClip() const;
    // Advances the playing clip by Time::deltaTime (game time).
    void OnFrame() override;
    void OnDisable() override { Stop(); }

  private:
    int _playing = -1;
    float _t = 0;
};

class Camera : public ComponentT<Camera> {
  public:
    float orthographicSize = 5; // half the visible height in world units
    Color background = Color::RGBA8(18, 20, 34);

    // The first enabled camera on an active object of the current scene, or nullptr.
    static Camera* main();
    // The first enabled camera on an active object of `scene`, or nullptr.
    static Camera* FirstIn(const Scene& scene);
    // Screen pixels (origin top left, Screen size) to world (z = 0), and back. The view
    // is centred on the camera object's position; its rotation is not used.
    Vector3 ScreenToWorldPoint(Vector2 screen) const;
    Vector2 WorldToScreenPoint(Vector3 world) const;
    // World units per screen pixel.
    float unitsPerPixel() const;
    // Screen width over height.
    static float aspect();
};

} // namespace engine
