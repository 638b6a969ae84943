// The real tree against the real page.
#include "roomrules.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

using kx4::architecture::ReadRoomRules;
using kx4::architecture::RoomViolations;

TEST(Architecture, everyRoomIncludesOnlyWhatThePageAllows)
{
    // Each entry names the file, the line, the header and what the room's row lacks.
    const auto violations = RoomViolations(KX4_SOURCE_DIR, KX4_QT_INCLUDE_DIR);
    std::string listed;
    for (const auto &violation : violations)
        listed += violation + "\n";
    // Streaming every entry into the failure shows all violations at once, not just that some
    // exist.
    EXPECT_TRUE(violations.empty()) << listed;
}

// Stops at the first .cpp or .h anywhere below `folder`, so a folder holding only other files
// needs no row.
bool HoldsSources(const fs::path &folder)
{
    for (const auto &entry : fs::recursive_directory_iterator(folder)) {
        const auto extension = entry.path().extension();
        if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h"))
            return true;
    }
    return false;
}

// A new room without a row would be checked against nothing.
TEST(Architecture, everyFolderOfSourcesHasARow)
{
    const auto rules = ReadRoomRules(KX4_SOURCE_DIR);
    for (const auto &entry : fs::directory_iterator(KX4_SOURCE_DIR)) {
        const std::string name = entry.path().filename().string();
        // Only top-level folders count as rooms; hidden ones and those whose names start with
        // "build" are skipped.
        if (!entry.is_directory() || name.front() == '.' || name.rfind("build", 0) == 0)
            continue;
        if (HoldsSources(entry.path())) {
            // count is 0 when the folder has no row in the rooms table.
            EXPECT_TRUE(rules.count(name)) << name << "/ has no row in docs/architecture.md";
        }
    }
}

} // namespace
