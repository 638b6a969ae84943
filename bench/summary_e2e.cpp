// kx4-receiver --summary of a raw recording built from the developers' logs (each with its
// '#' block, one after the other, repeated), 100 MB and 1 GB side by side: wall seconds, MB/s
// and the child's peak resident memory (ru_maxrss from wait4), beside cat reading the same
// file. The files are made in a temporary folder and removed afterwards.
//   summary_e2e [--sizes MB,MB,...]   (default 100,1000)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The rate is in MB of 10^6 bytes per wall second; the resident figure compared below is the peak
// in kilobytes divided by 1024.
constexpr double kTargetMegabytesPerSecond = 50;
constexpr double kTargetResidentMegabytes = 50;

// A file that cannot be opened gives an empty string.
std::string contentOf(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The logs in name order, as they are.
std::string developersLogs()
{
    // KX4_NMEA_DIR comes from the build; sorting the paths puts the logs in name order, so the
    // unit is the same on every run.
    std::vector<fs::path> logs;
    for (const auto &entry : fs::directory_iterator(KX4_NMEA_DIR))
        if (entry.path().extension() == ".log")
            logs.push_back(entry.path());
    std::sort(logs.begin(), logs.end());
    std::string all;
    for (const fs::path &log : logs)
        all += contentOf(log);
    return all;
}

// Whole copies of `unit` until at least `bytes`; the size written.
std::uintmax_t writeRepeated(const fs::path &path, const std::string &unit, std::uintmax_t bytes)
{
    // Loops on whole copies until written reaches bytes, so the file can overshoot by up to one
    // unit: a 3 MB unit and a 100 MB target give 34 copies, 102 MB. Main rejects an empty unit
    // before calling this. A failed write makes the result 0.
    std::ofstream out(path, std::ios::binary);
    std::uintmax_t written = 0;
    while (written < bytes && out.write(unit.data(), std::streamsize(unit.size())))
        written += unit.size();
    return out ? written : 0;
}

// status stays -1, and seconds and peakKb stay 0, when fork or wait4 fails.
struct Run {
    double seconds = 0;
    long peakKb = 0;
    int status = -1;
};

// Runs `argv` with standard output into `out` and standard error into `err`.
Run measure(const std::vector<std::string> &argv, const fs::path &out, const fs::path &err)
{
    // The clock starts before fork, so seconds include starting the child and exec.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    // In the child, both files are opened and put in place of standard output and standard error
    // before exec. execv does no PATH search, so argv[0] must be a full path.
    if (child == 0) {
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(o, STDOUT_FILENO);
        ::dup2(e, STDERR_FILENO);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    Run run;
    rusage usage{};
    // wait4 both reaps the child and fills its rusage; on Linux ru_maxrss is in kilobytes.
    if (child < 0 || ::wait4(child, &run.status, 0, &usage) != child)
        return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKb = usage.ru_maxrss;
    return run;
}

std::vector<std::uintmax_t> sizesFrom(int argc, char **argv)
{
    // The last --sizes wins. Entries that are not positive numbers are skipped; "--sizes 5,x,20"
    // gives 5,000,000 and 20,000,000 bytes.
    std::string list = "100,1000";
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--sizes")
            list = argv[i + 1];
    std::vector<std::uintmax_t> sizes;
    std::stringstream in(list);
    for (std::string mb; std::getline(in, mb, ',');)
        if (const long n = std::atol(mb.c_str()); n > 0)
            sizes.push_back(std::uintmax_t(n) * 1000 * 1000);
    return sizes;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string unit = developersLogs();
    if (unit.empty()) {
        std::fprintf(stderr, "no developers' logs in %s\n", KX4_NMEA_DIR);
        return 1;
    }
    // mkdtemp replaces the XXXXXX in this buffer with the folder's unique name.
    char folderName[] = "/tmp/kx4-summary-bench.XXXXXX";
    if (!::mkdtemp(folderName))
        return 1;
    const fs::path folder(folderName);
    std::printf("--summary FILE --json of the developers' logs repeated (%zu bytes a copy)\n", unit.size());
    std::printf("%10s %10s %10s %12s %14s %12s\n", "file MB", "seconds", "MB/s", "peak RSS MB", "cat seconds",
                "targets");
    int failed = 0;
    for (const std::uintmax_t size : sizesFrom(argc, argv)) {
        const fs::path file = folder / "drive.log";
        const std::uintmax_t bytes = writeRepeated(file, unit, size);
        if (bytes == 0) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            failed = 1;
            break;
        }
        // cat reads the same file first, as a baseline for how fast the machine reads it.
        const Run cat = measure({"/bin/cat", file.string()}, "/dev/null", folder / "cat.err");
        const Run summary = measure({KX4_RECEIVER_BIN, "--summary", file.string(), "--json"}, folder / "summary.json",
                                    folder / "summary.err");
        // Success needs a zero exit and JSON that reports exactly the bytes written, so that the
        // whole file was read.
        const bool ok = WIFEXITED(summary.status) && WEXITSTATUS(summary.status) == 0
                        && contentOf(folder / "summary.json").find("\"bytes\": " + std::to_string(bytes) + ",")
                               != std::string::npos;
        if (!ok) {
            std::fprintf(stderr, "the summary of %ju bytes failed: %s\n", bytes, contentOf(folder / "summary.err").c_str());
            failed = 1;
        }
        const double megabytes = double(bytes) / 1e6;
        const double rate = megabytes / summary.seconds;
        const double residentMb = double(summary.peakKb) / 1024;
        // A row is "met" only if both the rate and the peak memory are within target.
        const bool met = rate >= kTargetMegabytesPerSecond && residentMb <= kTargetResidentMegabytes;
        std::printf("%10.1f %10.3f %10.1f %12.1f %14.3f %12s\n", megabytes, summary.seconds, rate, residentMb,
                    cat.seconds, met ? "met" : "MISSED");
        // Flushing shows each row as soon as its size is done.
        std::fflush(stdout);
        fs::remove(file);
    }
    std::printf("targets: >= %.0f MB/s and <= %.0f MB resident, flat with the file's size\n",
                kTargetMegabytesPerSecond, kTargetResidentMegabytes);
    // Removes the folder together with the cat and summary output files.
    fs::remove_all(folder);
    // Returns 1 if any size failed to be written or summarised.
    return failed;
}
