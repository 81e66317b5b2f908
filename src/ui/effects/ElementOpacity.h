#pragma once
// The opacity (0..1) that the effects read and write on one element: the alpha of a
// CanvasGroup on the element's object when it has one (the whole subtree fades),
// otherwise the colour alpha of the object's own Graphic (Image or Text; children keep
// theirs). An object with neither reads 1 and ignores writes. Main thread only.

namespace engine {
class SceneObject;
}

namespace Zentrix::Scripts::GUIEffects {

class ElementOpacity {
  public:
    static float Get(const engine::SceneObject* object);
    static void Set(engine::SceneObject* object, float alpha);
};

} // namespace Zentrix::Scripts::GUIEffects
