// The reading of the rooms table and the includes it refuses, on a small tree of its own.
#include "roomrules.h"

#include "tests/support/legendname.h"

#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using kx4::architecture::ReadRoomRules;
using kx4::architecture::RoomViolations;

// Creating the parent folders first lets a case name any depth of path under the root, such as
// gui/sub/g.cpp.
void Write(const fs::path &path, const std::string &text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Five rows sit under "## Rooms", and the row under "## Rules" must not be read, which is why
// exactly five rules are expected. The cell "kx4_base" resolves to base only through the
// CMakeLists.txt that SetUp writes.
const char kPage[] = R"(# Architecture

## Rooms

| Room | What lives there | May use |
|---|---|---|
| `base/` | The bottom. Library `kx4_base`. | the standard library, Qt Core |
| `middle/` | Above it. | `kx4_base`, Qt Core |
| `gui/` | The widgets. | `middle/`, Qt Widgets |
| `top/` | Start-up. | every room above |
| `tests/` | Suites. | the room under test |

## Rules
| `nothere/` | a table of another section | nothing |
)";

class Tree : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep parallel runs and each parameterized case in
        // separate trees. Removing the tree first clears anything left by an earlier run that was
        // killed.
        root_ = fs::temp_directory_path() /
                ("roomrules-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        Write(root_ / "docs" / "architecture.md", kPage);
        Write(root_ / "base" / "CMakeLists.txt", "add_library(kx4_base STATIC a.cpp)\n");
        // Each module is an empty header in a folder named after the module. QtSerialPort is a
        // module that no row allows.
        Write(root_ / "qt" / "QtCore" / "QString", "");
        Write(root_ / "qt" / "QtGui" / "QPainter", "");
        Write(root_ / "qt" / "QtWidgets" / "QLabel", "");
        Write(root_ / "qt" / "QtSerialPort" / "QSerialPort", "");
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
};

TEST_F(Tree, readsEachRowsRoomsAndModules)
{
    const auto rules = ReadRoomRules(root_);
    ASSERT_EQ(rules.size(), 5u) << "the rows of the rooms table only";
    EXPECT_TRUE(rules.at("base").rooms.empty());
    EXPECT_EQ(rules.at("middle").rooms, (std::set<std::string>{"base"})) << "a library's folder";
    // The page names only "Qt Widgets" for gui, yet QtCore and QtGui are expected as well.
    EXPECT_EQ(rules.at("gui").qtModules,
              (std::set<std::string>{"QtCore", "QtGui", "QtWidgets"}));
    // "every room above" takes only the rows before top, so tests/ is not included.
    EXPECT_EQ(rules.at("top").rooms, (std::set<std::string>{"base", "middle", "gui"}));
    // The modules are the union of base's, middle's and gui's, which here equals gui's.
    EXPECT_EQ(rules.at("top").qtModules, rules.at("gui").qtModules)
        << "every room above brings what those rooms may use";
}

struct IncludeCase {
    const char *legend;
    const char *file;
    const char *line;
    const char *violation; // empty: allowed
};

class Includes : public Tree, public ::testing::WithParamInterface<IncludeCase> {};

TEST_P(Includes, areAllowedOrNamed)
{
    const IncludeCase &c = GetParam();
    Write(root_ / c.file, std::string("// a file\n") + c.line + "\n");
    const auto violations = RoomViolations(root_, root_ / "qt");
    if (*c.violation == '\0') {
        // The streamed message is evaluated only when the check fails, so front() is never reached
        // on an empty list.
        EXPECT_TRUE(violations.empty()) << violations.front();
    } else {
        ASSERT_EQ(violations.size(), 1u);
        EXPECT_EQ(violations.front(), c.violation);
    }
}

// "#  include" with spaces still counts as an include, gui/sub/ is checked as gui/, an include of
// a folder with no row and any file under tests/ are passed over, and the parentheses name the
// room or module that is not allowed.
INSTANTIATE_TEST_SUITE_P(
    Rooms, Includes,
    ::testing::Values(
        IncludeCase{"its own header", "base/a.cpp", "#include \"base/a.h\"", ""},
        IncludeCase{"the standard library", "base/a.cpp", "#include <vector>", ""},
        IncludeCase{"an allowed module", "base/a.cpp", "#include <QString>", ""},
        IncludeCase{"a module by its folder", "middle/m.cpp", "#include <QtCore/QString>", ""},
        IncludeCase{"a room below, by library name", "middle/m.h", "#include \"base/a.h\"", ""},
        IncludeCase{"Gui under Widgets", "gui/g.cpp", "#include <QPainter>", ""},
        IncludeCase{"every room above", "top/t.cpp", "#include \"gui/g.h\"", ""},
        IncludeCase{"a folder with no row", "base/a.cpp", "#include \"elsewhere/x.h\"", ""},
        IncludeCase{"an unchecked folder", "tests/t.cpp", "#include \"top/t.h\"", ""},
        IncludeCase{"a room above", "base/a.cpp", "#  include \"middle/m.h\"",
                    "base/a.cpp:2: includes middle/m.h, which base/ may not use (middle/)"},
        IncludeCase{"a room not listed", "gui/sub/g.cpp", "#include \"base/a.h\"",
                    "gui/sub/g.cpp:2: includes base/a.h, which gui/ may not use (base/)"},
        IncludeCase{"widgets in a core room", "middle/m.cpp", "#include <QLabel>",
                    "middle/m.cpp:2: includes QLabel, which middle/ may not use (QtWidgets)"},
        IncludeCase{"a module by folder, not allowed", "middle/m.cpp",
                    "#include <QtSerialPort/QSerialPort>",
                    "middle/m.cpp:2: includes QtSerialPort/QSerialPort, which middle/ may not "
                    "use (QtSerialPort)"}),
    [](const auto &info) { return LegendName(info.param.legend); });

TEST(RoomRules, aPageWithoutTheTableIsAnError)
{
    // Because this test has no fixture it builds its own tree, which holds only a page without the
    // rooms table.
    const fs::path root = fs::temp_directory_path() / ("roomrules-empty-" + std::to_string(::getpid()));
    Write(root / "docs" / "architecture.md", "# Architecture\n\nNo table.\n");
    EXPECT_THROW(ReadRoomRules(root), std::runtime_error);
    fs::remove_all(root);
}

} // namespace
