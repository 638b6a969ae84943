/*
 * Runs the summary from the command line. It reads the recorded file and reports progress on
 * standard error only when that is a terminal. It then writes the figures to standard output as
 * text or JSON, and returns 1 after a one-line message when reading or writing fails.
 */
#include "mainwindow/summarycommand.h"

#include "nmea/summaryfile.h"
#include "nmea/summaryjson.h"
#include "nmea/summarytext.h"
#include "platform/exceptions.h"
#include "platform/filenames.h"
#include "platform/progressline.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <unistd.h>

namespace kx4 {

namespace {

void toStandardError(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    // Flushed at once so each progress update appears while the file is still being read.
    std::fflush(stderr);
}

// False with errno set when standard output does not take all of it.
bool toStandardOutput(const std::string &text)
{
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // The flush is the first operand, so it runs even after a short write.
    return std::fflush(stdout) == 0 && written;
}

} // namespace

int RunSummary(const CommandLine &commandLine)
{
    std::optional<ProgressLine> progress;
    try {
        nmea::SummaryFile file(EncodeFileName(*commandLine.summary).toStdString());
        if (::isatty(STDERR_FILENO))
            progress.emplace(file.Size(), MonotonicMs, toStandardError);
        const nmea::Summary summary = file.Read(commandLine.baud, [&progress](std::int64_t read) {
            if (progress)
                progress->Update(read);
        });
        if (progress)
            progress->Finish();
        if (!toStandardOutput(commandLine.json ? nmea::SummaryJson(summary) : nmea::SummaryText(summary))) {
            toStandardError(std::string("Cannot write the summary: ") + std::strerror(errno) + '\n');
            return 1;
        }
        return 0;
    } catch (const EStreamError &e) {
        // The progress line is finished first, so the message follows it instead of joining it.
        if (progress)
            progress->Finish();
        toStandardError(e.Message() + '\n');
        return 1;
    }
}

} // namespace kx4
