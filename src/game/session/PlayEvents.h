#pragma once
// Moments of play that the presentation reacts to: the sound manager plays its clips
// on them, the screen manager switches screens. The game raises them at the moment
// they happen; subscribers remove themselves when they go. Main thread only (raised
// from contact callbacks too).
#include "game/session/GameEvent.h"

namespace Zentrix::Scripts {

struct PlayEvents {
    // A ball collected a +1 pickup.
    static inline GameEvent<> onPlusOneCollected;
    // A ball collected a coin.
    static inline GameEvent<> onCoinCollected;
    // A ball triggered a row or column laser.
    static inline GameEvent<> onLaserFired;
    // A ball touched a deflector.
    static inline GameEvent<> onBounce;
    // A new row of bricks was created.
    static inline GameEvent<> onRowCreated;
    // A ball hit a brick.
    static inline GameEvent<> onBrickHit;
    // A game starts (the tutorial shows the first time).
    static inline GameEvent<> onGameStarted;
    // The game is over (the game-over sound plays).
    static inline GameEvent<> onGameOver;
    // The player is offered one more chance: the game-over screen gives way to the offer.
    static inline GameEvent<> onOneMoreChanceOffered;
    // The game is lost for good: the game-over screen shows.
    static inline GameEvent<> onGameLost;
    // A saved running game is being restored: the main menu gives way to the in-game screen.
    static inline GameEvent<> onSavedGameRestoring;
};

} // namespace Zentrix::Scripts
