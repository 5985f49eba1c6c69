/*
 * Pins the fixed command table and the conversions of the board and focus view modes through
 * static lookups, with no settings store involved. The table's size, ends and ids come first, then
 * lookup of single rows by id, then the rows of a category. Lists are compared in order, so moving
 * a row can fail a test although its content is unchanged.
 */
#include "stores/Commands.h"
#include "stores/AppViewMode.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// Keeps the order of the rows, so a comparison with a QStringList checks sequence as well as
// membership.
QStringList ids(const std::vector<CommandSpec>& rows)
{
    QStringList list;
    for (const CommandSpec& row : rows)
        list << row.id;
    return list;
}

} // namespace

TEST(Commands, TableShape)
{
    const auto& table = Commands::all();
    // Asserted, because front() and back() below are undefined on an empty table.
    ASSERT_EQ(table.size(), 45u);
    EXPECT_EQ(table.front().id, "open");
    EXPECT_EQ(table.back().id, "extractFrame");

    QSet<QString> seen;
    const QSet<QString> categories{"File", "App", "Edit", "Images", "Window", "Board", "Playback"};
    QStringList repeatable;
    for (const CommandSpec& row : table) {
        EXPECT_FALSE(seen.contains(row.id)) << row.id.toStdString();
        seen.insert(row.id);
        EXPECT_TRUE(categories.contains(row.category)) << row.id.toStdString();
        EXPECT_FALSE(row.detail);
        // An ellipsis in a title is the single character U+2026, as "Open" shows in SpecLookup, so
        // three full stops are refused.
        EXPECT_FALSE(row.title.contains("...")) << row.id.toStdString();
        if (row.repeatable)
            repeatable << row.id;
    }
    EXPECT_EQ(repeatable, (QStringList{"undo", "redo", "playbackNextFrame", "playbackPrevFrame"}));
}

TEST(Commands, SpecLookup)
{
    const auto open = Commands::spec("open");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->title, QString("Open") + QChar(0x2026));
    EXPECT_EQ(open->key, "o");
    EXPECT_EQ(open->modifiers, ModifierFlags{ModifierFlag::cmd});
    // Ids match exactly: a capital letter or a leading space finds no row, and neither does an
    // empty id.
    for (const char* missing : {"about", "optimizeBoard", "optimizeSelected", "Open", " open", ""})
        EXPECT_FALSE(Commands::spec(missing)) << missing;

    const auto del = Commands::spec("delete");
    ASSERT_TRUE(del);
    // The row holds the backspace character U+0008, not the name "delete" that shortcut strings
    // use.
    EXPECT_EQ(del->key, QString(QChar(0x0008)));
    EXPECT_EQ(del->modifiers, ModifierFlags{});
    EXPECT_EQ(
        Commands::spec("clickThrough")->modifiers, ModifierFlags{ModifierFlag::alt} | ModifierFlag::ctrl);
    EXPECT_EQ(Commands::spec("increaseOpacity")->key, "up");
    // The row exists but has no default key, which is different from an unknown id.
    EXPECT_FALSE(Commands::spec("resizeFrame")->key);
}

TEST(Commands, Categories)
{
    EXPECT_EQ(ids(Commands::inCategory("App")), QStringList{"settings"});
    EXPECT_TRUE(Commands::inCategory("Help").empty());
    EXPECT_TRUE(Commands::inCategory("board").empty());
    EXPECT_EQ(ids(Commands::inCategory("Board")),
        (QStringList{"optimize", "grayscaleImages", "flipBoard", "fitBoard", "lockBoard", "toggleGrid",
            "addNote", "gridLines", "gridDots", "snapToGrid"}));
    EXPECT_EQ(ids(Commands::inCategory("Window")),
        (QStringList{"alwaysOnTop", "clickThrough", "increaseOpacity", "decreaseOpacity", "fullscreen",
            "toggleSubViewGrid"}));
    for (const QString& id : Commands::gridCommandIDs) {
        EXPECT_TRUE(Commands::isGridCommand(id));
        EXPECT_EQ(Commands::spec(id)->category, "Board");
    }
    // Membership does not follow from the name: this command mentions a grid but belongs to
    // "Window".
    EXPECT_FALSE(Commands::isGridCommand("toggleSubViewGrid"));
}

TEST(AppViewMode, RawValues)
{
    EXPECT_EQ(appViewModeFromRaw(1), AppViewMode::board);
    EXPECT_EQ(appViewModeFromRaw(2), AppViewMode::focus);
    // Values outside 1 and 2, zero included, give no mode instead of falling back to a default.
    for (long long raw : {0LL, 3LL, -1LL})
        EXPECT_FALSE(appViewModeFromRaw(raw)) << raw;
    EXPECT_TRUE(isFocus(AppViewMode::focus));
    EXPECT_FALSE(isBoard(AppViewMode::focus));
    EXPECT_EQ(rawValue(AppViewMode::board), 1);
}
