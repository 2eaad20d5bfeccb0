// Telling the player about a fault: one line on stderr, "pelkodog: ...".
#pragma once

#include <string>

// Writes "pelkodog: " + message and a newline to stderr in one write.
void PlatReport(const std::string& message);

// As PlatReport, but a message already given in this run is not repeated.
void PlatReportOnce(const std::string& message);

// Forgets which messages PlatReportOnce has given (a new run in this process).
void PlatForgetReports();

// A backend that can also show these lines to the player (the desktop's
// notices over the picture, for a player who never sees stderr) sets the
// routine that shows one; nullptr: stderr only. Called on the thread that
// reports, after the line is written.
typedef void (*ReportShower)(const std::string& message);
void PlatSetReportShower(ReportShower shower);
