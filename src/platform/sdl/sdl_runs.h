// The runs kept on the desktop: one file for each table entry that has its
// game, in runs/ beside the high-score file, and the command line's
// --verify, --runs and --share.
#pragma once

#include <string>

#include "platform/common/run_file.h"

// Keeps a run whose game just saved the table at tablePath (nothing when
// that is ""), then removes the runs whose entries have left the table.
void SdlKeepRun(const std::string& tablePath, const std::string& text, const RunClaim& claim);

// The runs folder beside a high-score file.
std::string RunsFolderFor(const std::string& tablePath);
