// Telling the player about a fault: one line on stderr, "pelkodog: ...".
#pragma once

#include <string>

// Writes "pelkodog: " + message and a newline to stderr in one write.
void PlatReport(const std::string& message);

// As PlatReport, but a message already given in this run is not repeated.
void PlatReportOnce(const std::string& message);

// Forgets which messages PlatReportOnce has given (a new run in this process).
void PlatForgetReports();
