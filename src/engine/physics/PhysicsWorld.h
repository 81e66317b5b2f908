#pragma once
// The 2D physics world of the running engine (Box2D). One per Engine.
namespace engine {

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static PhysicsWorld* Current();

    // One fixed step of `dt` seconds: bodies moved by their transforms are synced,
    // the world is stepped, poses are written back and the buffered contacts are
    // dispatched to both sides. Main thread only; not re-entrant.
    void Step(float dt);
};

} // namespace engine
