#pragma once
// The renderer's view of the canvases: one DrawSource, registered while at least one
// canvas is enabled, that adds every canvas's items back to front.
namespace engine::ui {

// Idempotent; called by Canvas when the first canvas is enabled / the last disabled.
void AttachCanvasDrawSource();
void DetachCanvasDrawSource();

} // namespace engine::ui
