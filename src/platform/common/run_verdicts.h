// The verdicts --runs has given, kept in the player's state folder so that a
// listing replays only the runs it has not judged before. Each verdict is
// tied to what it judged: the run's bytes, the game's version and rules,
// and the data folder it was replayed with. A run changed in any byte is a
// new run; a damaged or foreign cache is only a cache, and is made anew.
#pragma once

#include <string>
#include <vector>

struct KeptVerdict {
    std::string key;  // RunVerdictKey: 16 hex digits
    int code = 0;     // the verifier's exit status: 0 verified, 3 not
    std::string verdict;
};

// $XDG_STATE_HOME/pelkodog/verdicts ("" when there is no state folder).
std::string RunVerdictsPath();

// What a verdict on runText, replayed with the data in dataFolder by this
// version of the game, is tied to.
std::string RunVerdictKey(const std::string& runText, const std::string& dataFolder, const std::string& version);

// The verdicts kept at path: none when it is missing, no regular file of
// ours or damaged (a bad line is left out).
std::vector<KeptVerdict> LoadRunVerdicts(const std::string& path);

// The verdict kept for key; nullptr when there is none.
const KeptVerdict* FindRunVerdict(const std::vector<KeptVerdict>& verdicts, const std::string& key);

// Writes verdicts to path in one rename, in a private folder of this user;
// false when it cannot (the listing goes on all the same).
bool SaveRunVerdicts(const std::string& path, const std::vector<KeptVerdict>& verdicts);
