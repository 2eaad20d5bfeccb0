// The runs kept on the desktop: one file for each table entry that has its
// game, in runs/ beside the high-score file, and the command line's
// --verify, --runs and --share.
#pragma once

#include <cstddef>
#include <string>

#include "platform/common/run_file.h"

// Keeps a run whose game just saved the table at tablePath (nothing when
// that is ""), then removes the runs whose entries have left the table.
void SdlKeepRun(const std::string& tablePath, const std::string& text, const RunClaim& claim);

// The runs folder beside a high-score file.
std::string RunsFolderFor(const std::string& tablePath);

// --verify FILE: the verifier (pelkodog-headless, installed beside the
// game) replays the run without a window and prints its one-line verdict;
// returns its exit code (0 verified, 3 not, 2 unreadable or of other rules).
int SdlVerifyRun(const std::string& path, const std::string& dataFolder, const std::string& tablePath = "");

// --runs: every kept run, best first: rank, score, name, date and verdict.
int SdlListRuns(const std::string& dataFolder);

// The longest DATA of a share link the web page takes, in characters.
constexpr size_t kShareLinkLimit = 64 * 1024;

// --share FILE: prints pageAddress#run=DATA, DATA the run compacted,
// compressed as raw DEFLATE and written in base64url. 2 when the file is
// no run, or its DATA would be longer than kShareLinkLimit.
int SdlShareRun(const std::string& path, const std::string& pageAddress);

// The text of a share link for a run's text.
std::string ShareLinkFor(const std::string& runText, const std::string& pageAddress);
