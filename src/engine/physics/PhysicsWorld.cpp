#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
PhysicsWorld* g_world = nullptr;
}

PhysicsWorld::PhysicsWorld() { g_world = this; }
PhysicsWorld::~PhysicsWorld() {
    if (g_world == this) g_world = nullptr;
}
PhysicsWorld* PhysicsWorld::Current() { return g_world; }
void PhysicsWorld::Step(float) {}

} // namespace engine
