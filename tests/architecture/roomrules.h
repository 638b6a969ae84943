#pragma once
// What each room may use, read from the rooms table of docs/architecture.md, and the includes
// of a source tree that break it. The page is the rule: a room's "may use" cell names the
// rooms (by folder, `receiver/`, or by library, `kx4_receiver`) and the Qt modules ("Qt Core",
// "Qt Widgets") it may include; "every room above" names the rows before it. Test, benchmark
// and fuzz folders use whatever they exercise and are not checked.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kx4::architecture {

struct RoomRule {
    std::set<std::string> rooms;     // folders, without the slash
    std::set<std::string> qtModules; // "QtCore", "QtWidgets", ...
};

// Room folder -> its rule, for every row of the page's rooms table whose first cell names a
// folder. Libraries are mapped to their folders through each folder's CMakeLists.txt.
std::map<std::string, RoomRule> ReadRoomRules(const std::filesystem::path &sourceDir);

// "file:line: includes X, which <room>/ may not use" for every include in the checked rooms'
// sources that the rules do not allow. qtIncludeDir holds one folder per Qt module (QtCore,
// QtWidgets, ...); a header found in none of them is the standard library's or the system's.
std::vector<std::string> RoomViolations(const std::filesystem::path &sourceDir,
                                        const std::filesystem::path &qtIncludeDir);

} // namespace kx4::architecture
