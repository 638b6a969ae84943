// The command line of gps-sim: help, bad usage (exit 2), run-time failures (exit 1), and the
// device link.

#include "tests/support/simprocess.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using kx4::test::SimProcess;

namespace {

namespace fs = std::filesystem;

// Keys are looked for as a new line, two spaces, the letter and a space, so a letter inside some
// other word does not count.
TEST(GpsSimCli, helpExplainsEveryOptionAndKey)
{
    SimProcess sim({"--help"});
    ASSERT_EQ(sim.WaitForExit(), 0);
    const std::string help = sim.StandardOutput();
    for (const char *option : {"--play", "--skip-comments", "--loop", "--once", "--rate", "--checksums", "--baud",
                               "--fast", "--settle-ms", "--link", "--clear-every", "--save-csv-every",
                               "--save-txt-every", "--help"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    for (const char *key : {"\n  c ", "\n  s ", "\n  t ", "\n  q "})
        EXPECT_NE(help.find(key), std::string::npos) << "key" << key;
}

// Installed, the simulator is kx4-gps-sim: help and messages name it as it was started.
TEST(GpsSimCli, namesItselfAsStarted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath("kx4-gps-sim");
    // The simulator is started through a symlink named kx4-gps-sim that points at the built
    // binary, so the name it was started as differs from the binary's own.
    fs::create_symlink(kx4::test::SimulatorBinary().toStdString(), link.toStdString());
    SimProcess help({"--help"}, {.program = link});
    ASSERT_EQ(help.WaitForExit(), 0);
    const std::string text = help.StandardOutput();
    EXPECT_EQ(text.substr(0, text.find('\n')), "Usage: kx4-gps-sim [OPTION]...");
    EXPECT_NE(text.find("\nkx4-gps-sim ends on q"), std::string::npos);
    SimProcess wrong({"--bogus"}, {.program = link});
    // Bad usage exits with 2, and both the error and the hint name the program as it was started.
    ASSERT_EQ(wrong.WaitForExit(), 2);
    EXPECT_EQ(wrong.StandardError(), "kx4-gps-sim: unknown option '--bogus'\n"
                                     "Try 'kx4-gps-sim --help' for more information.\n");
}

// One bad command line: legend names the test instance, and exitCode and message are what the run
// must end with.
struct FailCase {
    const char *legend;
    QStringList args; // "@" stands for a temporary folder
    int exitCode;
    const char *message;
};

// Lets gtest print a failing case by its legend.
void PrintTo(const FailCase &c, std::ostream *os) { *os << c.legend; }

class Failing : public testing::TestWithParam<FailCase> {};

TEST_P(Failing, exitsWithCodeAndMessage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A regular file at "taken" gives the linkPathTaken case an occupied path.
    std::ofstream(dir.filePath("taken").toStdString()) << "a file";
    QStringList args = GetParam().args;
    // replaceInStrings swaps every "@" inside each argument, so "@/missing.log" becomes a path in
    // the temporary folder.
    args.replaceInStrings("@", dir.path());
    SimProcess sim(args);
    EXPECT_EQ(sim.WaitForExit(), GetParam().exitCode);
    EXPECT_NE(sim.StandardError().find(GetParam().message), std::string::npos) << sim.StandardError();
    EXPECT_EQ(sim.StandardOutput(), "") << "no device may be offered";
}

// The legend becomes the instance name, as in Usage/Failing.exitsWithCodeAndMessage/missingValue.
INSTANTIATE_TEST_SUITE_P(
    Usage, Failing,
    testing::Values(FailCase{"unknownOption", {"--bogus"}, 2, "unknown option '--bogus'"},
                    FailCase{"missingValue", {"--rate"}, 2, "--rate needs a value"},
                    FailCase{"zeroBaud", {"--baud=0"}, 2, "--baud: invalid value '0'"},
                    FailCase{"trailingGarbage", {"--settle-ms", "20x"}, 2, "--settle-ms: invalid value"},
                    FailCase{"fastWithBaud", {"--fast", "--baud", "9600"}, 2, "exclude each other"},
                    FailCase{"loopWithoutPlay", {"--loop"}, 2, "--loop needs --play"},
                    FailCase{"checksumsWithPlay", {"--play", "x", "--checksums"}, 2, "--checksums applies"},
                    FailCase{"missingFile", {"--play", "@/missing.log"}, 1, "missing.log: No such file"},
                    FailCase{"linkPathTaken", {"--link", "@/taken"}, 1, "the path is taken"}),
    [](const testing::TestParamInfo<FailCase> &info) { return std::string(info.param.legend); });

TEST(GpsSimCli, linkReplacesAStaleLinkAndGoesAtExit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path link = dir.filePath("gps").toStdString();
    // A dangling symlink sits at the link path, since its target "gone" does not exist.
    fs::create_symlink(dir.filePath("gone").toStdString(), link);

    SimProcess sim({"--link", QString::fromStdString(link.string())});
    const std::string device = sim.DevicePath().toStdString();
    ASSERT_FALSE(device.empty()) << sim.StandardError();
    // The stale link has been replaced by one pointing to the offered device.
    EXPECT_EQ(fs::read_symlink(link), fs::path(device));
    sim.Terminate();
    EXPECT_EQ(sim.WaitForExit(), 0);
    // symlink_status looks at the link itself, so this checks that the link was removed, not
    // merely that its target is missing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

} // namespace
