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
    Vector2 size;          // pixels
    float rotation = 0;    // degrees, counter-clockwise on screen
    Color color;
    Color color2;          // second colour of a vertical gradient fill (top→bottom) when useGradient
    bool useGradient = false;
    float cornerRadius = 0;  // pixels, roundedBox
    float thickness = 0;     // pixels, ring / beam outline
    float fill = 1;          // 0..1: radial fill of a circle or horizontal fill of a box
    std::string text;        // non-empty: draw this text centred in the box instead of a shape
    float fontPx = 0;        // text height in pixels
    bool bold = false;
    int align = 0;           // text: -1 left, 0 centre, 1 right
    Rect clip{};             // zero size: no clipping
    int layer = 0;           // larger draws later; ties keep submission order
};

class DrawList {
public:
    void Add(const DrawItem& item) { items.push_back(item); }
    void Clear() { items.clear(); }
    std::vector<DrawItem> items;
};

// Anything that adds items to a frame besides world sprites (the UI canvases,
// stand-in SDK overlays). Registered sources are asked every drawn frame.
class DrawSource {
public:
    virtual ~DrawSource() = default;
    // Add this frame's items; `layerBase` orders sources among each other.
    virtual void CollectDraws(DrawList& list) = 0;
};
void RegisterDrawSource(DrawSource* source);
void UnregisterDrawSource(DrawSource* source);
const std::vector<DrawSource*>& DrawSources();

class SpriteRenderer : public ComponentT<SpriteRenderer> {
public:
    Shape shape = Shape::box;
    Vector2 size{1, 1};        // local units, scaled by the object's lossy scale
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
    float fontSize = 0.3f;  // world units, the height of a line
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
    std::vector<AnimationClip> clips;
    // Trigger name → clip name.
    std::map<std::string, std::string> triggers;

    void Play(const std::string& clipName);
    void SetTrigger(const std::string& trigger);
    void Stop();
    bool isPlaying() const { return _playing >= 0; }
    const std::string& currentClip() const;
    void OnFrame() override;

private:
    int _playing = -1;
    float _t = 0;
};

class Camera : public ComponentT<Camera> {
public:
    float orthographicSize = 5;  // half the visible height in world units
    Color background = Color::RGBA8(18, 20, 34);

    // The first active camera, or nullptr.
    static Camera* main();
    // Screen pixels (origin top left) to world, and back.
    Vector3 ScreenToWorldPoint(Vector2 screen) const;
    Vector2 WorldToScreenPoint(Vector3 world) const;
    // World units per screen pixel.
    float unitsPerPixel() const;
};

} // namespace engine
