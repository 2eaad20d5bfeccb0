// The one-line fault messages on stderr (and where a backend shows them, to
// the player too). A message goes out in a single write so that lines from
// two processes sharing stderr never interleave. A path or name from
// outside in it reaches the terminal and the window with its control bytes
// escaped.
#include <unistd.h>

#include <cerrno>
#include <set>

#include "platform/common/excerpt.h"
#include "platform/plat_report.h"

namespace {

std::set<std::string> givenReports;
ReportShower reportShower = nullptr;

}  // namespace

void PlatReport(const std::string& message)
{
    const std::string shown = EscapedLine(message);
    const std::string line = "pelkodog: " + shown + "\n";
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t put = write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        done += static_cast<size_t>(put);
    }
    if (reportShower != nullptr) reportShower(shown);
}

void PlatSetReportShower(ReportShower shower)
{
    reportShower = shower;
}

void PlatReportOnce(const std::string& message)
{
    if (!givenReports.insert(message).second) return;
    PlatReport(message);
}

void PlatForgetReports()
{
    givenReports.clear();
}
