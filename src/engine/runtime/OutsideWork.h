#pragma once
// Work the program waits for outside its own clock: an HTTP transfer to a real
// server. While any is in flight, a headless engine keeps its frames in step with the
// wall clock (a frame of 1/60 s takes at least 1/60 s), so that the server's time and
// the game's agree: an answer takes as long in game time as it takes, and a time-out
// of 10 s of game time is 10 s of the server's. Without such work headless frames run
// as fast as they can. Thread-safe.
namespace engine::OutsideWork {

void Begin();
void End();
int InFlight();

} // namespace engine::OutsideWork
