#include "options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace gpssim {

namespace {

constexpr std::uint32_t kMaxBaud = 100'000'000;

double number(std::string_view option, std::string_view text, double low, double high)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < low ||
        value > high)
        throw UsageError(std::string(option) + ": invalid value '" + std::string(text) + "'");
    return value;
}

std::uint32_t whole(std::string_view option, std::string_view text, std::uint32_t low, std::uint32_t high)
{
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
        throw UsageError(std::string(option) + ": invalid value '" + std::string(text) + "'");
    return value;
}

Clock::duration seconds(std::string_view option, std::string_view text)
{
    const double s = number(option, text, 0.001, 1e6);
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

using Setter = std::function<void(Options &, std::string_view option, std::string_view value)>;
using Flag = std::function<void(Options &)>;

const std::map<std::string_view, Setter> &valueOptions()
{
    static const std::map<std::string_view, Setter> options{
        {"--play", [](Options &o, auto, auto v) { o.playFile = std::string(v); }},
        {"--rate", [](Options &o, auto n, auto v) { o.fixesPerSecond = number(n, v, 0.01, 100); }},
        {"--baud", [](Options &o, auto n, auto v) { o.baud = whole(n, v, 1, kMaxBaud); }},
        {"--settle-ms", [](Options &o, auto n, auto v) { o.settle = std::chrono::milliseconds(whole(n, v, 0, 600'000)); }},
        {"--link", [](Options &o, auto, auto v) { o.link = std::string(v); }},
        {"--clear-every", [](Options &o, auto n, auto v) { o.clearEvery = seconds(n, v); }},
        {"--save-csv-every", [](Options &o, auto n, auto v) { o.saveCsvEvery = seconds(n, v); }},
        {"--save-txt-every", [](Options &o, auto n, auto v) { o.saveTextEvery = seconds(n, v); }},
    };
    return options;
}

const std::map<std::string_view, Flag> &flagOptions()
{
    static const std::map<std::string_view, Flag> options{
        {"--skip-comments", [](Options &o) { o.skipComments = true; }},
        {"--loop", [](Options &o) { o.loop = true; }},
        {"--once", [](Options &o) { o.once = true; }},
        {"--checksums", [](Options &o) { o.checksums = true; }},
        {"--fast", [](Options &o) { o.baud.reset(); }},
        {"--help", [](Options &o) { o.help = true; }},
        {"-h", [](Options &o) { o.help = true; }},
    };
    return options;
}

// Options that only make sense together, checked once everything is read.
void checkCombination(const Options &o, const std::vector<std::string_view> &seen)
{
    auto given = [&](std::string_view name) { return std::find(seen.begin(), seen.end(), name) != seen.end(); };
    if (given("--fast") && given("--baud"))
        throw UsageError("--fast and --baud exclude each other");
    if (o.loop && o.once)
        throw UsageError("--loop and --once exclude each other");
    for (std::string_view name : {"--skip-comments", "--loop"})
        if (given(name) && !o.playFile)
            throw UsageError(std::string(name) + " needs --play");
    for (std::string_view name : {"--rate", "--checksums"})
        if (given(name) && o.playFile)
            throw UsageError(std::string(name) + " applies to generated sentences, not to --play");
}

} // namespace

Options parseOptions(std::span<const std::string_view> args)
{
    Options o;
    std::vector<std::string_view> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view name = args[i];
        std::optional<std::string_view> inlineValue;
        if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string_view::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        seen.push_back(name);
        if (const auto flag = flagOptions().find(name); flag != flagOptions().end()) {
            if (inlineValue)
                throw UsageError(std::string(name) + " takes no value");
            flag->second(o);
        } else if (const auto opt = valueOptions().find(name); opt != valueOptions().end()) {
            if (!inlineValue && i + 1 == args.size())
                throw UsageError(std::string(name) + " needs a value");
            opt->second(o, name, inlineValue ? *inlineValue : args[++i]);
        } else {
            throw UsageError("unknown option '" + std::string(args[i]) + "'");
        }
    }
    if (!o.help)
        checkCombination(o, seen);
    return o;
}

} // namespace gpssim
