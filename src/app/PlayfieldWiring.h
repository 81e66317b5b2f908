#pragma once
// Hands the shooting side and the rows their collaborators once the playfield is
// built: every component gets the one manager, container or marker of its scene it
// works with, templates included, so that each copy made from a template has them
// too. The fast-forward factor reaches the shooter as a value, refreshed when the
// remote configuration's fetched values come in.
namespace engine {
class Scene;
}

namespace Zentrix::Scripts {

void WirePlayfield(engine::Scene& s);

} // namespace Zentrix::Scripts
