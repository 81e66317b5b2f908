#pragma once
// Turns shape items into coloured triangles appended to one vertex/index buffer, so a
// run of shapes is sent to the renderer in a single SDL_RenderGeometry call. Edges are
// softened by a one-pixel ring fading to transparent, which reads as anti-aliasing on
// every renderer, the software one included.
#include "engine/render/Render.h"

#include <SDL2/SDL_render.h>

#include <initializer_list>
#include <vector>

namespace engine {

class ShapeBatch {
  public:
    // Appends the item's triangles (text items are ignored). Items fully transparent
    // or with no area add nothing.
    void Add(const DrawItem& item);
    void Clear();
    // Texture point every shape's vertices take: an opaque white texel of the texture
    // the batch is drawn with (none: any point).
    void SetBlankTexel(SDL_FPoint texel) { _blank = texel; }
    // A textured quad (corners clockwise from the top left; texture coordinates 0..1).
    void AddQuad(const SDL_FPoint corners[4], const SDL_Color colors[4], SDL_FRect uv);
    bool empty() const { return _indices.empty(); }
    const std::vector<SDL_Vertex>& vertices() const { return _vertices; }
    const std::vector<int>& indices() const { return _indices; }

    // Width of the soft edge, pixels.
    static constexpr float FEATHER = 1.0f;

  private:
    struct Frame;
    // Fills a polygon (made counter-clockwise; `outline` is reused as scratch).
    void Fan(const Frame& f, std::vector<Vector2>& outline, Vector2 kernel);
    void Fan(const Frame& f, std::initializer_list<Vector2> outline, Vector2 kernel);
    void Feather(const Frame& f, const std::vector<Vector2>& outline);
    void Ring(const Frame& f, float rx, float ry, float thickness, float fill);
    void Beam(const Frame& f);
    int Emit(const Frame& f, Vector2 local, float alpha);
    int Emit(const Frame& f, Vector2 local, Color color);

    std::vector<SDL_Vertex> _vertices;
    std::vector<int> _indices;
    // Outlines of the item being added, kept so that a steady frame allocates nothing.
    std::vector<Vector2> _outline, _outer, _inner, _work;
    SDL_FPoint _blank{0, 0};
};

} // namespace engine
