#pragma once
// How the game reports the player's progress to the stats server. The shell's stats
// sender implements it; a test installs its own with SetCurrent. Main thread only.
#include <map>
#include <string>

class IProgressStats {
  public:
    virtual ~IProgressStats() = default;

    // The reporter the game uses: the one set by SetCurrent, else the shell's stats
    // sender (found or created). The caller does not own the result.
    static IProgressStats* Current();
    // Replaces what Current returns; nullptr goes back to the shell's. The caller keeps
    // it alive while it is current.
    static void SetCurrent(IProgressStats* stats);

    // Sends `score` (the coin total) once the advertising identifier is known.
    virtual void SubmitScore(int score, bool isNewRecord) = 0;
    // Sends one parameter per entry of `stats` (in the map's order), the same way.
    virtual void SubmitCustomStats(const std::map<std::string, std::string>& stats, bool isNewRecord) = 0;
};
