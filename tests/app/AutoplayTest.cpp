/*
 * Plays whole games with the bot on a headless scene and checks the JSON line it prints for each,
 * then checks the aiming helper by itself. Play launches anew on every call, so two calls with one
 * seed can be compared game by game. The aiming test instead sets up the game state by hand and
 * turns the returned screen point back into an angle.
 */
#include "game/GameFixture.h"

#include "app/Autoplay.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <sstream>

namespace game_test {
namespace {

class AutoplayTest : public GameFixture {
  protected:
    // The bot's lines for `games` games on a fresh scene with `seed`.
    std::vector<nlohmann::json> Play(int games, uint64_t seed, int* status = nullptr) {
        Launch(BricksOnly(), seed);
        std::ostringstream out;
        int st = RunAutoplay(h->engine, games, out);
        if (status) *status = st;
        std::vector<nlohmann::json> lines;
        std::istringstream in(out.str());
        // A line that is not valid JSON makes parse throw, which fails the test.
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
};

TEST_F(AutoplayTest, PlaysGamesToGameOverAndTheSameSeedPlaysTheSameGames) {
    int status = -1;
    auto first = Play(3, 11, &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(first.size(), 3u);
    for (const auto& g : first) {
        for (const char* key :
             {"score", "turns", "maxBalls", "frames", "cpuMsPerFrame", "longestVolleySeconds"})
            EXPECT_TRUE(g.contains(key)) << key;
        EXPECT_GE(g["turns"].get<int>(), 1);
        EXPECT_GE(g["score"].get<int>(), g["turns"].get<int>()) << "a row per volley, plus the first";
        EXPECT_FALSE(g.contains("stuck"));
    }
    // Must come before the next Play, which launches over the scene these games ended in.
    EXPECT_EQ(gm().gameState, GameManager::GameState::gameover) << "the last game ended";

    auto again = Play(3, 11);
    auto other = Play(3, 12);
    ASSERT_EQ(again.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        for (const char* key : {"score", "turns", "maxBalls", "frames"})
            EXPECT_EQ(first[i][key], again[i][key]) << "game " << i << " " << key;
    // One differing game is enough, as two seeds may by chance give equal frame counts.
    bool differs = false;
    for (size_t i = 0; i < 3; ++i)
        differs = differs || first[i]["frames"] != other[i]["frames"];
    EXPECT_TRUE(differs) << "another seed, other rows";
}

TEST_F(AutoplayTest, AimPointLiesAtTheAskedAngleAboveTheLaunchPoint) {
    Launch();
    EXPECT_FALSE(AimScreenPoint(h->scene(), 0)) << "not in a game";
    Start();
    for (float deg : {0.0f, 30.0f, -60.0f, 85.0f, -85.0f}) {
        auto p = AimScreenPoint(h->scene(), deg);
        ASSERT_TRUE(p) << deg;
        EXPECT_GE(p->x, 0);
        EXPECT_LE(p->x, 1080);
        const engine::Vector2 w(engine::Camera::main()->ScreenToWorldPoint(*p));
        const engine::Vector2 d = w - engine::Vector2(Pointer::instance->transform().position());
        // Degrees from straight up, positive to the left: d = (-0.5, 0.866) gives atan2(0.5,
        // 0.866), or 30.
        EXPECT_NEAR(std::atan2(-d.x, d.y) * engine::math::RAD2DEG, deg, 0.05f);
        EXPECT_GT(d.y, 0) << "above the launch line";
    }
    Volley(0);
    // Flight is set up by hand, with the flag raised and a ball under the container.
    ShootHandler::instance->isShooting = true;
    auto* ball = h->scene().CreateObject("Ball", BallsContainer::instance->gameObject());
    h->Frames(1);
    EXPECT_FALSE(AimScreenPoint(h->scene(), 0)) << "balls in flight";
    h->scene().Destroy(ball);
    ShootHandler::instance->isShooting = false;
}

} // namespace
} // namespace game_test
