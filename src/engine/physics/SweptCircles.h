#pragma once
// The swept-circle solver: many fast circles (the game's balls) against static and
// kinematic boxes and circles, exactly. Each circle's path over a step is swept
// against the obstacles near it (a uniform grid over the obstacles): it stops at the
// first touch, turns (restitution, no friction), and goes on for the rest of the step,
// so no circle ever ends a step inside an obstacle whatever its speed. Circles that
// overlap at the end of the step (found through a grid of their centres) bounce off
// each other once per step and pair; their positions are left alone, so that a bounce
// between circles never pushes one into an obstacle. Trigger shapes are swept too: a
// circle that passes through a trigger within one step touches it.
//
// Plain data in, plain data out; PhysicsWorld fills the inputs from its colliders and
// bodies and turns the outputs into contacts. The buffers are kept between steps, so
// a steady step allocates nothing. Deterministic: results depend only on the inputs
// and their order.
#include "engine/Math.h"
#include "engine/physics/PairBits.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class Collider;

struct SweptObstacle {
    Collider* collider = nullptr;
    bool circle = false;
    bool sensor = false;
    Vector2 center;     // world, at the start of the step
    Vector2 axis{1, 0}; // the box's x axis (unit)
    Vector2 half;       // box half extents; (radius, radius) for a circle
    Vector2 velocity;   // linear, over the step (kinematic bodies)
    float restitution = 0;
    uint16_t category = 1, mask = 0xFFFF;
    bool operator==(const SweptObstacle&) const = default;
};

struct SweptBall {
    Collider* collider = nullptr;
    Vector2 position, velocity;
    float radius = 0;
    float inverseMass = 1;
    float restitution = 0;
    uint16_t category = 1, mask = 0xFFFF;
    // The ball's slot in ignored pairs (PairFilter::Slots), or -1; and its key among
    // the other ignored pairs (PairFilter::IgnoredIds), 0 when it is in none of them.
    int pairSlot = -1;
    uint64_t pairId = 0;
    // Two balls that both have it bounce once: at their first meeting the solver sets
    // their bit in the pair slots itself (or, when either has no slot, lists the pair
    // in `onceMeetings` for the caller to ignore) and reports no hit.
    bool bounceOnce = false;
};

// A touch: a ball met an obstacle or another ball. `normal` points from the other
// side towards the ball; velocities are those just before the touch.
struct SweptHit {
    int ball = -1;
    int obstacle = -1;  // or -1 for a ball pair
    int otherBall = -1; // or -1 for an obstacle
    Vector2 point, normal;
    Vector2 velocity, otherVelocity;
};

// A ball's path touched a trigger during the step; `inside` when it ends there.
struct SweptSensorTouch {
    int ball = -1;
    int sensor = -1;
    bool inside = false;
};

class SweptCircleSolver {
  public:
    // Whether contacts between two colliders were switched off (ignored pairs).
    struct PairFilter {
        virtual bool Ignored(const Collider* a, const Collider* b) const = 0;
        // The same for two balls: by their slots (both set) in Slots(), or else by
        // their (non-zero) `pairId`s.
        virtual const PairBits& Slots() const = 0;
        // The same matrix, for the first meetings of bounce-once balls.
        virtual PairBits& MutableSlots() const = 0;
        virtual bool IgnoredIds(uint64_t a, uint64_t b) const = 0;

      protected:
        ~PairFilter() = default;
    };

    // Touches a ball may have within one step; past them the ball waits for the next
    // step where it is (a safe place: it never moves into an obstacle).
    static constexpr int MAX_TOUCHES_PER_STEP = 32;
    // Gap left between a ball and what it touched (world units).
    static constexpr float SKIN = 1e-4f;

    std::vector<SweptObstacle> obstacles;
    std::vector<SweptBall> balls;
    // Outputs of the last Step, in a fixed order: obstacle touches (ball by ball, in
    // the order they happened), then ball pairs, then trigger touches (ball by ball).
    std::vector<SweptHit> hits;
    std::vector<SweptSensorTouch> sensorTouches;
    // Per ball: whether it had a first meeting with another bounce-once ball in the
    // last Step; and those meetings that are not in the pair slots (a ball without a
    // slot), as pairs of ball indices.
    std::vector<uint8_t> metOnce;
    std::vector<std::pair<int, int>> onceMeetings;

    // Moves every ball over `dt` seconds; positions and velocities are updated in place.
    void Step(float dt, const PairFilter& filter);

    // Signed distance from a point to an obstacle's outline, with the outward normal
    // at the closest point (negative inside).
    static float Distance(const SweptObstacle& o, Vector2 p, Vector2& normal);

  private:
    void BuildObstacleGrid(float dt, float maxRadius);
    // The obstacle grid's cells that cover the box [lo, hi], clamped to the grid.
    void CellRange(Vector2 lo, Vector2 hi, int& x0, int& y0, int& x1, int& y1) const;
    template <class F> void ForCandidates(Vector2 lo, Vector2 hi, F&& f);
    void MoveBall(int index, float dt, const PairFilter& filter);
    void CollideBalls(const PairFilter& filter);

    // Obstacle grid (cells in rows, items per cell laid out one after another).
    Vector2 _origin;
    float _cell = 1;
    int _columns = 0, _rows = 0;
    std::vector<int> _cellStart, _cellItems, _cellFill;
    // What the grid was built from: an unchanged field (most steps) keeps its grid.
    std::vector<SweptObstacle> _gridOf;
    float _gridDt = 0, _gridRadius = 0;
    std::vector<Vector2> _lo, _hi; // obstacle boxes over the step
    std::vector<uint32_t> _stamp;
    uint32_t _query = 0;
    std::vector<int> _candidates;
    std::vector<int> _touchedThisStep; // obstacles a ball touched in this step
    // Ball grid, and the balls as the pair pass reads them, in cell order.
    std::vector<int> _ballCellStart, _ballItems, _ballCell;
    struct PackedBall {
        Vector2 position, velocity;
        float radius, inverseMass;
        int pairSlot, index;
        uint16_t category, mask;
        bool bounceOnce;
    };
    std::vector<PackedBall> _packed;
    std::vector<float> _packedX, _packedY, _packedR;
    static constexpr int OVERLAP_CHUNK = 64;
    int _overlapping[OVERLAP_CHUNK];
};

} // namespace engine
