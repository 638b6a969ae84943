/*
 * Reads the rooms table of docs/architecture.md into one include rule per folder and checks every
 * .h and .cpp of each room against it. ReadRoomRules takes each row's folder from its first cell,
 * maps library names to rooms through the rooms' CMakeLists.txt, and builds rules in table order,
 * so "every room above" sees only earlier rows. RoomViolations scans each room's include lines and
 * asks Needs whether the included room folder or Qt module is granted.
 */
#include "roomrules.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace kx4::architecture {
namespace {

// These rooms still get rules, so other rooms may be allowed to use them, but their own includes
// are never scanned.
const std::set<std::string> kUnchecked = {"tests", "bench", "fuzz", "packaging"};

// A file that cannot be opened throws, which fails the calling test instead of checking nothing.
std::string ReadFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits from index 1, skipping the leading '|'; text after the last '|' is dropped and spaces are
// kept, so "| `a/` | x |" gives " `a/` " and " x ".
std::vector<std::string> Cells(const std::string &row)
{
    std::vector<std::string> cells;
    std::string cell;
    for (std::size_t i = 1; i < row.size(); ++i) {
        if (row[i] == '|') {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell += row[i];
        }
    }
    return cells;
}

// The table under "## Rooms": its rows after the header and the rule line.
std::vector<std::vector<std::string>> RoomRows(const std::string &page)
{
    std::istringstream lines(page);
    std::string line;
    bool inSection = false;
    std::vector<std::vector<std::string>> rows;
    while (std::getline(lines, line)) {
        // Any level-2 heading ends the section unless it is exactly "## Rooms"; only lines
        // starting "| `" are taken.
        if (line.rfind("## ", 0) == 0)
            inSection = line == "## Rooms";
        else if (inSection && line.rfind("| `", 0) == 0)
            rows.push_back(Cells(line));
    }
    // A renamed heading or missing table would otherwise leave every room unchecked.
    if (rows.empty())
        throw std::runtime_error("docs/architecture.md has no rooms table under \"## Rooms\"");
    return rows;
}

std::map<std::string, std::string> LibraryRooms(const fs::path &sourceDir,
                                                const std::vector<std::string> &rooms)
{
    // Captures the first name after "add_library(", e.g. kx4_serial from add_library(kx4_serial
    // STATIC ...).
    static const std::regex library(R"(add_library\(\s*([A-Za-z0-9_]+))");
    std::map<std::string, std::string> owners;
    for (const auto &room : rooms) {
        const fs::path lists = sourceDir / room / "CMakeLists.txt";
        // A room without a CMakeLists.txt declares no libraries; a name declared by two rooms ends
        // up with the later one.
        if (!fs::exists(lists))
            continue;
        const std::string text = ReadFile(lists);
        for (std::sregex_iterator it(text.begin(), text.end(), library), end; it != end; ++it)
            owners[(*it)[1]] = room;
    }
    return owners;
}

// Backquoted names ending in '/' grant that room; other backquoted names count only when they are
// a known library, and are ignored otherwise.
RoomRule RuleOf(const std::string &cell, const std::map<std::string, RoomRule> &above,
                const std::map<std::string, std::string> &libraries)
{
    static const std::regex quoted("`([^`]+)`");
    static const std::regex qtModule(R"(Qt ([A-Z][A-Za-z]+))");
    RoomRule rule;
    for (std::sregex_iterator it(cell.begin(), cell.end(), quoted), end; it != end; ++it) {
        std::string name = (*it)[1];
        if (!name.empty() && name.back() == '/')
            rule.rooms.insert(name.substr(0, name.size() - 1));
        else if (const auto owner = libraries.find(name); owner != libraries.end())
            rule.rooms.insert(owner->second);
    }
    // "every room above": their rooms and what they may use themselves.
    if (cell.find("every room above") != std::string::npos) {
        // `above` holds only rows read before this one, so the phrase never grants a room listed
        // later.
        for (const auto &[room, itsRule] : above) {
            rule.rooms.insert(room);
            rule.qtModules.insert(itsRule.qtModules.begin(), itsRule.qtModules.end());
        }
    }
    // "Qt Widgets" in the cell becomes "QtWidgets", the name of its include folder.
    for (std::sregex_iterator it(cell.begin(), cell.end(), qtModule), end; it != end; ++it)
        rule.qtModules.insert("Qt" + std::string((*it)[1]));
    // Every Qt module stands on Qt Core, and Widgets on Gui.
    if (!rule.qtModules.empty())
        rule.qtModules.insert("QtCore");
    if (rule.qtModules.count("QtWidgets"))
        rule.qtModules.insert("QtGui");
    return rule;
}

std::string FolderOf(const std::string &firstCell)
{
    // The cell must open, after spaces, with a backquoted folder and slash: " `serial/` " gives
    // "serial"; anything else gives empty.
    static const std::regex folder(R"(^\s*`([A-Za-z0-9_-]+)/`)");
    std::smatch match;
    return std::regex_search(firstCell, match, folder) ? std::string(match[1]) : std::string();
}

// Header name -> the Qt module whose include folder holds it.
std::map<std::string, std::string> QtHeaders(const fs::path &qtIncludeDir)
{
    // emplace keeps the first module met for a header name found in several module folders.
    std::map<std::string, std::string> modules;
    for (const auto &module : fs::directory_iterator(qtIncludeDir)) {
        if (!module.is_directory())
            continue;
        const std::string name = module.path().filename().string();
        for (const auto &header : fs::directory_iterator(module.path()))
            if (header.is_regular_file())
                modules.emplace(header.path().filename().string(), name);
    }
    return modules;
}

bool IsSource(const fs::path &path)
{
    const auto extension = path.extension();
    return extension == ".h" || extension == ".cpp";
}

// The Qt module a <header> belongs to ("QtWidgets" for <QtWidgets/QLabel> and <QLabel>),
// empty for the standard library's and the system's.
std::string QtModuleOf(const std::string &header, const std::map<std::string, std::string> &qt)
{
    // A path's first part decides: <QtWidgets/QLabel> is QtWidgets, while <sys/file.h> is not Qt
    // at all.
    if (const auto slash = header.find('/'); slash != std::string::npos)
        return header.rfind("Qt", 0) == 0 ? header.substr(0, slash) : std::string();
    // A bare name like <vector> is not in the index and needs no module.
    const auto it = qt.find(header);
    return it == qt.end() ? std::string() : it->second;
}

// What an include needs that the rule does not give: a room's folder or a Qt module.
std::string Needs(const std::string &room, const RoomRule &rule, bool quoted,
                  const std::string &header, const std::map<std::string, RoomRule> &rules,
                  const std::map<std::string, std::string> &qt)
{
    // For "serial/x.h" the target is "serial"; a header without a folder, one of the room itself,
    // or a folder with no row is always allowed.
    if (quoted) {
        const auto slash = header.find('/');
        const std::string target = slash == std::string::npos ? "" : header.substr(0, slash);
        const bool allowed = target.empty() || target == room || !rules.count(target) ||
                             rule.rooms.count(target);
        return allowed ? std::string() : target + "/";
    }
    const std::string module = QtModuleOf(header, qt);
    // An angle include of a Qt module the rule lacks returns that module's name.
    return module.empty() || rule.qtModules.count(module) ? std::string() : module;
}

} // namespace

std::map<std::string, RoomRule> ReadRoomRules(const fs::path &sourceDir)
{
    const auto rows = RoomRows(ReadFile(sourceDir / "docs" / "architecture.md"));
    std::vector<std::string> folders;
    for (const auto &row : rows)
        folders.push_back(FolderOf(row.at(0)));
    // Folders are read first so LibraryRooms knows which CMakeLists.txt files to search.
    const auto libraries = LibraryRooms(sourceDir, folders);
    std::map<std::string, RoomRule> rules; // the rows read so far are the rooms above
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A row without a backquoted folder gets no rule and is not among the rooms above.
        if (folders[i].empty())
            continue;
        // The third cell lists what the room may use; a row with fewer cells gets an empty rule,
        // so any other room or Qt module it includes is reported.
        const std::string cell = rows[i].size() > 2 ? rows[i][2] : std::string();
        rules[folders[i]] = RuleOf(cell, rules, libraries);
    }
    return rules;
}

std::vector<std::string> RoomViolations(const fs::path &sourceDir, const fs::path &qtIncludeDir)
{
    // Group 1 is the opening '<' or '"', which tells Needs whether the include is quoted; group 2
    // is the header name.
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    const auto rules = ReadRoomRules(sourceDir);
    const auto qt = QtHeaders(qtIncludeDir);
    std::vector<std::string> violations;
    for (const auto &[room, rule] : rules) {
        // Rooms with a row but no folder have nothing to scan.
        if (kUnchecked.count(room) || !fs::is_directory(sourceDir / room))
            continue;
        for (const auto &entry : fs::recursive_directory_iterator(sourceDir / room)) {
            if (!entry.is_regular_file() || !IsSource(entry.path()))
                continue;
            std::istringstream lines(ReadFile(entry.path()));
            std::string line;
            // Numbering from 1 makes the entries read as file:line, as editors count lines.
            for (int number = 1; std::getline(lines, line); ++number) {
                std::smatch match;
                if (!std::regex_search(line, match, include))
                    continue;
                const std::string needs =
                    Needs(room, rule, match[1] == "\"", match[2], rules, qt);
                // For example "serial/x.cpp:3: includes platform/y.h, which serial/ may not use
                // (platform/)".
                if (!needs.empty())
                    violations.push_back(fs::relative(entry.path(), sourceDir).string() + ":" +
                                         std::to_string(number) + ": includes " +
                                         std::string(match[2]) + ", which " + room +
                                         "/ may not use (" + needs + ")");
            }
        }
    }
    return violations;
}

} // namespace kx4::architecture
