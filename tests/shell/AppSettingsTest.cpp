/*
 * Checks that settings kept in a JSON store are read by type, fall back to defaults when a stored
 * value does not fit, and reach the file as soon as they are set. The tests share one settings
 * store, so they begin from a known state: the fixture's empty store, or a JSON file that
 * settingsOver writes and loads. Results are read through the shared settings or through a second
 * store opened on the same path, which shows what is really on disk. One test points the shared
 * store at a user's file, switches to a private store and then writes through the other classes
 * that share it, to show that the user's file stays as it was. The string form of the board
 * window's size is checked here as well.
 */
#include "support/StoreFixture.h"

#include "shell/BoardWindowSize.h"
#include "stores/AppSettings.h"
#include "stores/GestureStore.h"
#include "stores/ShortcutStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace mosaro;

namespace {

using AppSettingsTest = FreshStoreTest;

// Loads the shared settings from a store file holding exactly `values`.
AppSettings& settingsOver(const QJsonObject& values)
{
    SettingsStore& store = SettingsStore::shared();
    // The switch comes before filePath() is asked, so the JSON below goes into the private store's
    // file and not into one that was open before.
    store.usePrivateStore();
    QFile file(store.filePath());
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(values).toJson());
    // QFile buffers its writes; without the close, the reload below could read an empty or partial
    // file.
    file.close();
    // The JSON went to disk past the store, so the store has to read its file again before the
    // settings can show these values.
    store.reload();
    return AppSettings::shared();
}

} // namespace

TEST_F(AppSettingsTest, EmptyStoreGivesDefaults)
{
    const AppSettings& settings = AppSettings::shared();
    EXPECT_EQ(settings.background(), RGBA(0.11, 0.11, 0.12, 1));
    EXPECT_FALSE(settings.alwaysOnTop());
    EXPECT_EQ(settings.windowOpacity(), 1.0);
    EXPECT_FALSE(settings.keepAspectRatio());
    EXPECT_TRUE(settings.showTooltips());
    EXPECT_EQ(settings.flipPivot(), FlipPivot::cursor);
    // The two pivots have opposite defaults. This one is stored under the key subFlipPivot, as the
    // tests below show, and not under its method's name.
    EXPECT_EQ(settings.focusFlipPivot(), FlipPivot::center);
    EXPECT_EQ(settings.exportFormat(), ExportImageFormat::jpeg);
}

TEST_F(AppSettingsTest, StoredValuesOfTheRightTypeAreUsed)
{
    // Each value differs from its default, so a getter that ignored the store would fail. Whole
    // numbers in the background array count as numbers too: the 0 there is read as 0.0.
    const AppSettings& settings = settingsOver({
        {"background", QJsonArray{0.5, 0.25, 0, 0.75}},
        {"alwaysOnTop", true},
        {"windowOpacity", 5.5},
        {"keepAspectRatio", true},
        {"showTooltips", false},
        {"flipPivot", "center"},
        {"subFlipPivot", "cursor"},
        {"exportFormat", 0},
    });
    EXPECT_EQ(settings.background(), RGBA(0.5, 0.25, 0, 0.75));
    EXPECT_TRUE(settings.alwaysOnTop());
    EXPECT_EQ(settings.windowOpacity(), 5.5) << "read as stored, not clamped";
    EXPECT_TRUE(settings.keepAspectRatio());
    EXPECT_FALSE(settings.showTooltips());
    EXPECT_EQ(settings.flipPivot(), FlipPivot::center);
    EXPECT_EQ(settings.focusFlipPivot(), FlipPivot::cursor);
    // The format is stored as a number: 0 is png, and the reset test finds 1 for the default,
    // jpeg.
    EXPECT_EQ(settings.exportFormat(), ExportImageFormat::png);
}

TEST_F(AppSettingsTest, WrongTypesAndUnknownRawValuesReadAsDefaults)
{
    // A background needs exactly four numbers, so arrays of three or five, a string among the
    // four, and a plain string all give the default. Nothing is converted between types: 1 is not
    // true, and "0.5" is not an opacity. Names match by case, so "Cursor" is unknown and the focus
    // pivot stays at center. Keys absent from an object read as defaults too, which lets one set
    // of expectations serve all the objects.
    const std::vector<QJsonObject> stored{
        {{"background", QJsonArray{0.5, 0.5, 0.5}}, {"alwaysOnTop", "yes"}, {"windowOpacity", "0.5"},
            {"keepAspectRatio", 1}, {"showTooltips", "false"}, {"flipPivot", "left"},
            {"subFlipPivot", "middle"}, {"exportFormat", 5}},
        {{"background", QJsonArray{0.5, 0.5, 0.5, "1"}}, {"alwaysOnTop", QJsonValue::Null},
            {"windowOpacity", true}, {"showTooltips", 0}, {"flipPivot", 1}, {"subFlipPivot", "Cursor"},
            {"exportFormat", "1"}},
        {{"background", "dark"}, {"exportFormat", 0.5}, {"flipPivot", ""}, {"subFlipPivot", ""}},
        {{"background", QJsonArray{0.1, 0.2, 0.3, 0.4, 0.5}}, {"exportFormat", -1}},
    };
    for (const QJsonObject& values : stored) {
        SCOPED_TRACE(QJsonDocument(values).toJson(QJsonDocument::Compact).toStdString());
        const AppSettings& settings = settingsOver(values);
        EXPECT_EQ(settings.background(), AppSettings::defaultBackground);
        EXPECT_FALSE(settings.alwaysOnTop());
        EXPECT_EQ(settings.windowOpacity(), 1.0);
        EXPECT_FALSE(settings.keepAspectRatio());
        EXPECT_TRUE(settings.showTooltips());
        EXPECT_EQ(settings.flipPivot(), FlipPivot::cursor);
        EXPECT_EQ(settings.focusFlipPivot(), FlipPivot::center);
        EXPECT_EQ(settings.exportFormat(), ExportImageFormat::jpeg);
    }
}

TEST_F(AppSettingsTest, SettersWriteThroughInTheirStoredForm)
{
    AppSettings& settings = AppSettings::shared();
    settings.setBackground(RGBA(0.2, 0.3, 0.4, 1));
    settings.setAlwaysOnTop(true);
    settings.setWindowOpacity(0.92);
    settings.setShowTooltips(false);
    settings.setFocusFlipPivot(FlipPivot::cursor);
    settings.setExportFormat(ExportImageFormat::png);

    // A second reader of the file sees what the first wrote, with its type.
    SettingsStore file(store().filePath());
    // A store of its own reads the file here, with no save call after the setters, so each setter
    // must have written to disk before it returned.
    AppSettings reread(file);
    EXPECT_EQ(reread.background(), RGBA(0.2, 0.3, 0.4, 1));
    EXPECT_TRUE(reread.alwaysOnTop());
    EXPECT_EQ(reread.windowOpacity(), 0.92);
    EXPECT_FALSE(reread.showTooltips());
    EXPECT_EQ(reread.focusFlipPivot(), FlipPivot::cursor);
    EXPECT_EQ(reread.exportFormat(), ExportImageFormat::png);
    EXPECT_EQ(file.stringValue("subFlipPivot"), "cursor");
    EXPECT_EQ(file.integerValue("exportFormat"), 0);
    EXPECT_FALSE(file.contains("flipPivot")) << "untouched fields are not written";
}

TEST_F(AppSettingsTest, ResetWritesEveryDefault)
{
    AppSettings& settings = AppSettings::shared();
    settings.setWindowOpacity(0.4);
    settings.setExportFormat(ExportImageFormat::png);
    settings.resetToDefaults();

    SettingsStore file(store().filePath());
    // Two settings were changed before the reset, yet the file holds all eight keys. A reset
    // writes defaults out, where a setter writes just its own key.
    EXPECT_EQ(file.numberArray("background"), (std::vector<double>{0.11, 0.11, 0.12, 1}));
    EXPECT_EQ(file.boolValue("alwaysOnTop"), false);
    EXPECT_EQ(file.doubleValue("windowOpacity"), 1.0);
    EXPECT_EQ(file.boolValue("keepAspectRatio"), false);
    EXPECT_EQ(file.boolValue("showTooltips"), true);
    EXPECT_EQ(file.stringValue("flipPivot"), "cursor");
    EXPECT_EQ(file.stringValue("subFlipPivot"), "center");
    EXPECT_EQ(file.integerValue("exportFormat"), 1);
    EXPECT_EQ(settings.windowOpacity(), 1.0);
}

TEST_F(AppSettingsTest, PrivateStoreKeepsTheUserFileByteIdentical)
{
    QTemporaryDir home;
    const QString userFile = home.filePath("mosaro/settings.json");
    // QFile creates a file but no folders, so the folder has to be there first.
    QDir().mkpath(QFileInfo(userFile).absolutePath());
    // The whole text is compared at the end, so even saving the same values again in another
    // layout would fail the test.
    const QByteArray userBytes = R"({"windowOpacity": 0.6, "shortcutOverrides": {"flipH": "g"},
        "gestureOverrides": {"gestureZoom": "x"}, "boardWindowSize": "{1200, 800}", "shortcutDefaultsVersion": 2})";
    {
        QFile file(userFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(userBytes);
    }
    // The block above has closed the file by now, so the store reads complete contents.
    store().open(userFile);
    // These four reads prove that the store really took the user's file; without them, finding it
    // unchanged later would prove nothing.
    EXPECT_EQ(AppSettings::shared().windowOpacity(), 0.6);
    EXPECT_EQ(ShortcutStore::effectiveCombo("flipH"), "g");
    EXPECT_EQ(GestureStore::effectiveBinding("gestureZoom"), "x");
    EXPECT_EQ(BoardWindowSize::stored(), QSizeF(1200, 800));

    // What a check mode does: switch first, then change everything it likes.
    store().usePrivateStore();
    // The same getters now give defaults: flipH goes from "g" to "f" and gestureZoom from "x" to
    // "z", so nothing is carried over from the user's file.
    EXPECT_EQ(AppSettings::shared().windowOpacity(), 1.0);
    EXPECT_EQ(ShortcutStore::effectiveCombo("flipH"), "f");
    EXPECT_EQ(GestureStore::effectiveBinding("gestureZoom"), "z");
    AppSettings::shared().resetToDefaults();
    AppSettings::shared().setWindowOpacity(0.2);
    ShortcutStore::migrateDefaultsIfNeeded();
    ShortcutStore::resetDefaults();
    ShortcutStore::setCombo("cmd+k", "flipH");
    GestureStore::resetDefaults();
    GestureStore::setBinding(std::nullopt, "gesturePan");
    BoardWindowSize::store(QSizeF(640, 480));

    QFile file(userFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), userBytes);
    // The listing would show a temporary or backup file left beside the user's file, which the
    // byte comparison cannot see.
    EXPECT_EQ(QDir(QFileInfo(userFile).absolutePath()).entryList(QDir::Files), QStringList{"settings.json"});
}

// Plain TEST without the fixture: these conversions between sizes and strings use no store.
TEST(BoardWindowSize, SizeStrings)
{
    EXPECT_EQ(BoardWindowSize::format(QSizeF(900, 600)), "{900, 600}");
    EXPECT_EQ(BoardWindowSize::format(QSizeF(900.5, 0.1)), "{900.5, 0.1}");
    // Parsing is looser than formatting. Braces, comma and space may be left out, and there is no
    // range check, so "{-3, 1e3}" gives (-3, 1000). Two numbers are needed; one or none gives no
    // size.
    const std::vector<std::pair<QString, std::optional<QSizeF>>> cases{
        {"{1200, 800}", QSizeF(1200, 800)},
        {"{900.5,600.25}", QSizeF(900.5, 600.25)},
        {"{-3, 1e3}", QSizeF(-3, 1000)},
        {"1200 800", QSizeF(1200, 800)},
        {"{1200}", std::nullopt},
        {"wide", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, size] : cases)
        EXPECT_EQ(BoardWindowSize::parse(text), size) << text.toStdString();
    // 1234.125 has seven significant digits, one more than Qt's default of six when it turns a
    // number into text, so a shortened string would not come back equal.
    EXPECT_EQ(BoardWindowSize::parse(BoardWindowSize::format(QSizeF(1234.125, 777))), QSizeF(1234.125, 777));
}

TEST_F(AppSettingsTest, StoredWindowSizeOfWrongTypeIsNone)
{
    EXPECT_EQ(BoardWindowSize::stored(), std::nullopt);
    // The numbers are good, but the stored form is a string such as "{1200, 800}", so an array
    // counts as no size at all. Storing a size afterwards replaces the array under the same key.
    store().setValue(BoardWindowSize::key, QJsonArray{1200, 800});
    EXPECT_EQ(BoardWindowSize::stored(), std::nullopt);
    BoardWindowSize::store(QSizeF(1024, 700));
    EXPECT_EQ(store().stringValue(BoardWindowSize::key), "{1024, 700}");
    EXPECT_EQ(BoardWindowSize::stored(), QSizeF(1024, 700));
}
