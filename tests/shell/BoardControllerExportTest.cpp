/*
 * Drives the board and image exports from the command to the written file and checks the toast,
 * the alert text and the bytes on disk, after testing the options view and the panel's layout on
 * their own. The fixture puts answer functions in place of the alert, save panel and folder panel,
 * so a test fills the scene, sets onPanel, savePath or folder, and calls execute(), whose results
 * can be read as soon as it returns. The same functions record what they were shown, which lets a
 * test check both what was asked and what was written. Private settings are chosen before the
 * controller is built, and the answers are removed after each test.
 */
#include "board/BoardExport.h"
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "platform/Alert.h"
#include "platform/DialogFit.h"
#include "platform/FilePanel.h"
#include "platform/Image.h"
#include "platform/SavePanel.h"
#include "platform/SettingsStore.h"
#include "shell/BoardController.h"
#include "shell/BoardExportOptionsView.h"
#include "shell/MosaroWindow.h"
#include "stores/AppSettings.h"
#include "support/FileFaults.h"
#include "support/ImageFixtures.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLayout>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// QComboBox emits activated only for a choice made by the user, so setCurrentIndex() alone would
// move the popup without reaching code that listens for that signal. The index is set first so
// that a listener reads the new choice.
void choose(QComboBox* popup, int index)
{
    popup->setCurrentIndex(index);
    emit popup->activated(index);
}

// A board window over a private settings file with answered panels: the save panel runs
// `onPanel` on the options view and answers `savePath`; the folder panel answers `folder`.
class ExportTest : public ::testing::Test
{
protected:
    // A failed ASSERT here ends SetUp and skips the test body, but TearDown still runs. TearDown
    // therefore has to cope with a controller that was never made.
    void SetUp() override
    {
        // An export remembers its format in the settings, so the store is switched before anything
        // reads or writes them. Tests that leave onPanel unset rely on the JPEG format a new store
        // starts with.
        SettingsStore::shared().usePrivateStore();
        ASSERT_TRUE(dir.isValid());
        // The alert is recorded and then answered with its first button, which agrees to a
        // question such as replacing a file. A test that needs a refusal sets its own answer.
        Alert::setAnswerForTesting([this](const Alert& alert) {
            alerts.append(alert.message);
            alertTexts.append(alert.informativeText);
            return Alert::firstButton;
        });
        // Keeps the order a user would meet: the proposal is recorded before onPanel can change
        // it, and the answer comes last. An unset savePath means Cancel, but onPanel has still run
        // by then, so its choices have been made.
        SavePanel::setAnswerForTesting([this](SavePanel& panel) -> std::optional<QUrl> {
            auto* view = dynamic_cast<BoardExportOptionsView*>(panel.accessoryView());
            EXPECT_NE(view, nullptr);
            proposedNames.append(panel.nameFieldStringValue());
            panelFolders.append(panel.directory());
            if (view && onPanel)
                onPanel(*view, panel);
            if (!savePath)
                return std::nullopt;
            // filePath() places a relative name under dir and returns an absolute one as it is, so
            // a test can send the export to another folder by giving savePath a full path.
            return QUrl::fromLocalFile(QDir(dir.path()).filePath(*savePath));
        });
        FilePanel::setFolderAnswerForTesting(
            [this](const FilePanel::FolderRequest& request) -> std::optional<QUrl> {
                folderMessages.append(request.message);
                panelFolders.append(request.directory);
                return folder ? std::optional<QUrl>(QUrl::fromLocalFile(*folder)) : std::nullopt;
            });
        controller = std::make_unique<BoardController>();
    }
    void TearDown() override
    {
        // These functions are static state and hold a pointer to this fixture. Left in place, they
        // would be called on a destroyed object by the next test that opens a panel or an alert.
        Alert::setAnswerForTesting({});
        SavePanel::setAnswerForTesting({});
        FilePanel::setFolderAnswerForTesting({});
    }

    Scene& scene() { return *controller->scene(); }
    QString toast() const { return controller->toastMessageForTesting(); }

    // Adds a picture whose size in points equals its size in pixels, so the exported size can be
    // worked out directly. A null format leaves the item with pixels but no encoded bytes. Items
    // stay in the order of the calls, which tests use when they reach for items[0] or items[2].
    BoardItemPtr image(const QString& name, QColor color, QPointF center, QSize pixels = {40, 20},
        const char* format = "png")
    {
        auto item = BoardItem::make(ItemKind::image);
        const QImage picture = fixtures::solid(pixels, color);
        item->setImage(Image::fromPixels(picture));
        if (format)
            item->setOriginalData(fixtures::encode(picture, format));
        item->setName(name);
        item->setSize(QSizeF(pixels));
        item->setCenter(center);
        scene().items.push_back(item);
        return item;
    }
    BoardItemPtr note(QPointF center)
    {
        auto item = BoardItem::make(ItemKind::note);
        item->setSize({120, 60});
        item->setCenter(center);
        scene().items.push_back(item);
        return item;
    }

    QTemporaryDir dir;
    std::unique_ptr<BoardController> controller;
    std::function<void(BoardExportOptionsView&, SavePanel&)> onPanel;
    std::optional<QString> savePath;
    std::optional<QString> folder;
    // panelFolders takes entries from both the save panel and the folder panel in the order they
    // opened, so an index into it counts panels of either kind, cancelled ones included.
    QStringList proposedNames, alerts, alertTexts, folderMessages, panelFolders;
};

} // namespace

TEST(ExportOptionsView, ControlsStartFromTheRememberedFormatAndSelection)
{
    BoardExportOptionsView none(0, ExportImageFormat::jpeg);
    EXPECT_EQ(none.selectionCheckbox()->text(), QStringLiteral("Selection only (no selection)"));
    EXPECT_FALSE(none.selectionCheckbox()->isEnabled());
    // setChecked() works on a disabled box too, so this shows that options() ignores the tick when
    // nothing is selected.
    none.selectionCheckbox()->setChecked(true);
    const BoardExportOptions options = none.options();
    EXPECT_FALSE(options.selectionOnly);
    EXPECT_EQ(options.format, ExportImageFormat::jpeg);
    EXPECT_EQ(options.scope, BoardExportScope::entireBoard);
    EXPECT_EQ(options.scale, 1);
    EXPECT_EQ(options.background, BoardExportBackground::board);
    EXPECT_EQ(none.formatPopup()->currentText(), QStringLiteral("JPEG"));
    // The index is one less than the scale: index 2 gives 3, as index 1 gives 2. The tests below
    // choose scales by index.
    EXPECT_EQ(none.scalePopup()->itemText(2), QStringLiteral("3\u00D7 (300%)"));

    BoardExportOptionsView three(3, ExportImageFormat::png);
    EXPECT_EQ(three.selectionCheckbox()->text(), QStringLiteral("Selection only (3)"));
    EXPECT_TRUE(three.selectionCheckbox()->isEnabled());
    EXPECT_EQ(three.options().format, ExportImageFormat::png);
}

TEST(ExportOptionsView, JpegAndTransparentNeverStandTogether)
{
    BoardExportOptionsView view(2, ExportImageFormat::jpeg);
    std::vector<ExportImageFormat> reported;
    view.onFormatChange = [&](ExportImageFormat format) { reported.push_back(format); };

    // JPEG has no transparency, so the later choice wins and the other control gives way: choosing
    // transparent moves the format to PNG, and going back to JPEG moves the background to the
    // board's own.
    choose(view.backgroundPopup(), int(BoardExportBackground::transparent));
    EXPECT_EQ(view.options().format, ExportImageFormat::png);
    EXPECT_EQ(view.options().background, BoardExportBackground::transparent);

    choose(view.formatPopup(), int(ExportImageFormat::jpeg));
    EXPECT_EQ(view.options().background, BoardExportBackground::board);

    choose(view.scalePopup(), 2);
    EXPECT_EQ(view.options().scale, 3);
    view.selectionCheckbox()->setChecked(true);
    EXPECT_TRUE(view.options().selectionOnly);

    // Each of the four changes above reports once, in order: background, format, scale, checkbox.
    // The last two leave the format alone and still report it, so a listener must accept the same
    // format several times in a row.
    const std::vector<ExportImageFormat> expected{
        ExportImageFormat::png, ExportImageFormat::jpeg, ExportImageFormat::jpeg, ExportImageFormat::jpeg};
    EXPECT_EQ(reported, expected);
}

// The Export Board panel keeps every option in view down to a 1366 x 768 screen; its file list
// gives way where the screen is short and takes the room a larger one has.
TEST(ExportPanel, FitsTheScreenWithEveryOptionInView)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case
    {
        const char* name;
        QSize screen;
    };
    // The order from small to large matters: the checks after the loop take the front entry as the
    // shortest screen and the back entry as the tallest.
    const Case cases[]
        = {{"1366 x 768", {1366, 768}}, {"1400 x 900", {1400, 900}}, {"1920 x 1200", {1920, 1200}}};
    std::vector<int> listHeights;
    for (const Case& c : cases) {
        // The dialog's own size leaves out the frame the window system adds, so the frame is taken
        // off the screen first. Working from plain sizes lets one machine check all three screens.
        const QSize room = c.screen.shrunkBy(DialogFit::usualFrame);
        SavePanel panel;
        panel.setDirectory(folder.path());
        panel.setNameFilter(QStringLiteral("PNG image (*.png)"));
        // The dialog takes the options over, as run() does.
        auto* options = new BoardExportOptionsView(2, ExportImageFormat::png);
        panel.setAccessoryView(options);
        const std::unique_ptr<QFileDialog> dialog = panel.makeDialog(room);
        dialog->show();
        // Qt normally puts off layout work until events are handled. Activating the layout now
        // gives the controls their final places before they are measured.
        dialog->layout()->activate();

        EXPECT_LE(dialog->width(), room.width()) << c.name;
        EXPECT_LE(dialog->height(), room.height()) << c.name;
        const QWidget* controls[] = {options->formatPopup(), options->scopePopup(), options->scalePopup(),
            options->backgroundPopup(), options->selectionCheckbox()};
        for (const QWidget* control : controls) {
            // A control's position is relative to its own parent, so it is mapped to the dialog
            // before the two are compared. isVisible() alone would not do, since a control can be
            // visible and still lie beyond the dialog's edge.
            const QRect shown(control->mapTo(dialog.get(), QPoint(0, 0)), control->size());
            EXPECT_TRUE(control->isVisible() && dialog->rect().contains(shown))
                << c.name << ": " << control->metaObject()->className() << " at y " << shown.y() << " in "
                << dialog->height();
        }
        // The file list shows as a list or as details, whichever the panel was left in.
        int listHeight = 0;
        // These are the object names of the views inside Qt's own file dialog. If neither is found
        // visible, the height stays 0 and the check for a few rows fails.
        for (const char* name : {"listView", "treeView"})
            if (const auto* list = dialog->findChild<QAbstractItemView*>(QLatin1String(name));
                list && list->isVisible())
                listHeight = list->height();
        listHeights.push_back(listHeight);
        dialog->hide();
    }
    EXPECT_GE(listHeights.front(), 4 * QFontMetrics(QApplication::font()).height()) << "a few rows stay";
    EXPECT_GT(listHeights.back(), listHeights.front()) << "a larger screen shows more of the list";
}

// Over a board window, the panel takes the room its screen has for it, the window system's frame
// taken off, and every Export option ends inside the screen. CTest runs this once more on a screen
// of 1366 x 768 (MOSARO_TEST_SCREEN), where the panel has to give way.
TEST(ExportPanel, FitsTheScreenOfItsWindowFrameIncluded)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    QWidget window;
    window.setGeometry(QRect(screen->availableGeometry().topLeft() + QPoint(40, 60), QSize(900, 600)));
    window.show();
    // The panel is given a pointer to the window, so the window is declared first and is destroyed
    // after the panel and the dialog.
    SavePanel panel(&window);
    panel.setDirectory(folder.path());
    panel.setNameFilter(QStringLiteral("PNG image (*.png)"));
    auto* options = new BoardExportOptionsView(2, ExportImageFormat::png);
    panel.setAccessoryView(options);
    // The room run() gives the dialog; shown, it is placed over its window and on its screen.
    const std::unique_ptr<QFileDialog> dialog = panel.makeDialog(DialogFit::room(&window));
    dialog->show();
    dialog->layout()->activate();

    const QRect available = screen->availableGeometry();
    // frameGeometry() counts the title bar and borders, which geometry() leaves out, so a title
    // bar pushed off the top of the screen fails here too.
    EXPECT_TRUE(available.contains(dialog->frameGeometry()))
        << "the panel with its frame at y " << dialog->frameGeometry().top() << " to "
        << dialog->frameGeometry().bottom() << " on a screen of " << available.height();
    const QWidget* controls[] = {options->formatPopup(), options->scopePopup(), options->scalePopup(),
        options->backgroundPopup(), options->selectionCheckbox()};
    for (const QWidget* control : controls) {
        // The available area is in global coordinates, so the controls are mapped to those and not
        // to the dialog. QRect::bottom() is y + height - 1, hence the 1 added in the message.
        const QRect shown(control->mapToGlobal(QPoint(0, 0)), control->size());
        EXPECT_TRUE(control->isVisible() && available.contains(shown))
            << control->metaObject()->className() << " from y " << shown.top() << " to " << shown.bottom() + 1
            << " on a screen of " << available.height();
    }
    dialog->hide();
}

TEST_F(ExportTest, EmptyOrNoteOnlyBoardsSayNothingToExport)
{
    controller->execute(QStringLiteral("exportBoard"));
    EXPECT_EQ(toast(), QStringLiteral("Nothing to export"));
    // The save panel's answer adds a name whenever it runs, so an empty list shows that no panel
    // was opened. folderMessages serves the same purpose for the folder panel below.
    EXPECT_TRUE(proposedNames.isEmpty());

    note({0, 0});
    controller->execute(QStringLiteral("exportImages"));
    EXPECT_EQ(toast(), QStringLiteral("Nothing to export"));
    EXPECT_TRUE(folderMessages.isEmpty());

    // A note alone still makes a board picture.
    savePath = QStringLiteral("notes.jpg");
    controller->execute(QStringLiteral("exportBoard"));
    EXPECT_EQ(toast(), QStringLiteral("Exported notes.jpg"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("notes.jpg"))));
}

TEST_F(ExportTest, FormatChangeRenamesTheProposalAndIsRememberedEvenWhenCancelled)
{
    image(QStringLiteral("a"), Qt::red, {0, 0});
    QString renamed;
    // savePath stays unset in this test, so both panels end in Cancel and the remembered format
    // can only come from the choice itself.
    onPanel = [&](BoardExportOptionsView& view, SavePanel& panel) {
        choose(view.formatPopup(), int(ExportImageFormat::png));
        renamed = panel.nameFieldStringValue();
        EXPECT_EQ(panel.nameFilter(), QStringLiteral("PNG image (*.png)"));
    };
    controller->execute(QStringLiteral("exportBoard"));
    ASSERT_EQ(proposedNames.size(), 1);
    EXPECT_EQ(proposedNames[0], QStringLiteral("Untitled Board.jpg"));
    EXPECT_EQ(renamed, QStringLiteral("Untitled Board.png"));
    EXPECT_EQ(AppSettings::shared().exportFormat(), ExportImageFormat::png);
    // Reads the raw number as well, because that is what a settings file keeps: PNG has to stay 0
    // for a stored choice to go on meaning PNG.
    EXPECT_EQ(SettingsStore::shared().integerValue(AppSettings::exportFormatKey), 0);

    onPanel = [&](BoardExportOptionsView& view, SavePanel& panel) {
        EXPECT_EQ(view.options().format, ExportImageFormat::png);
        // An empty field has no name whose extension could be changed, so the format change puts
        // the proposed name back: "" becomes "Untitled Board.jpg".
        panel.setNameFieldStringValue(QString());
        choose(view.formatPopup(), int(ExportImageFormat::jpeg));
        renamed = panel.nameFieldStringValue();
    };
    controller->execute(QStringLiteral("exportBoard"));
    EXPECT_EQ(proposedNames.last(), QStringLiteral("Untitled Board.png"));
    EXPECT_EQ(renamed, QStringLiteral("Untitled Board.jpg"));
}

TEST_F(ExportTest, TypedExtensionFollowsTheChosenFormat)
{
    image(QStringLiteral("a"), Qt::red, {0, 0});
    onPanel = [](BoardExportOptionsView& view, SavePanel&) {
        choose(view.formatPopup(), int(ExportImageFormat::png));
        choose(view.backgroundPopup(), int(BoardExportBackground::transparent));
    };
    // The answer hands this name back as typed, so the change from .jpeg to .png is made by the
    // export after the panel has closed.
    savePath = QStringLiteral("picture.jpeg");
    controller->execute(QStringLiteral("exportBoard"));
    EXPECT_EQ(toast(), QStringLiteral("Exported picture.png"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("picture.jpeg"))));
    QImage written(dir.filePath(QStringLiteral("picture.png")));
    ASSERT_FALSE(written.isNull());
    // 40 x 20 points grown by 8 on every side; transparent around the picture.
    EXPECT_EQ(written.size(), QSize(56, 36));
    // Pixel (1, 1) lies in the margin of 8, where nothing is drawn, and (28, 18) is the middle of
    // the 56 x 36 picture, inside the red.
    EXPECT_EQ(qAlpha(written.pixel(1, 1)), 0);
    EXPECT_EQ(written.pixelColor(28, 18), QColor(Qt::red));
}

TEST_F(ExportTest, AnExtensionAddedAfterThePanelAsksBeforeReplacing)
{
    image(QStringLiteral("a"), Qt::red, {0, 0});
    struct Case
    {
        const char* typed;
        ExportImageFormat format;
        const char* written;
    };
    // Both typed names differ from the name finally written, so a question asked about the typed
    // name would miss the existing file. The first gains an extension, and in the second .jpeg
    // becomes the format's usual .jpg.
    const Case cases[] = {
        {"picture", ExportImageFormat::png, "picture.png"},
        {"x.jpeg", ExportImageFormat::jpeg, "x.jpg"},
    };
    int answer = Alert::firstButton;
    Alert::setAnswerForTesting([&](const Alert& alert) {
        alerts.append(alert.message);
        return answer;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString existing = dir.filePath(QString::fromUtf8(c.written));
        {
            // The file closes at the end of this block, so its bytes are on disk before the export
            // looks for it.
            QFile file(existing);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("precious");
        }
        QString suffix;
        onPanel = [&](BoardExportOptionsView& view, SavePanel& panel) {
            choose(view.formatPopup(), int(c.format));
            suffix = panel.defaultSuffix();
        };
        savePath = QString::fromUtf8(c.typed);

        // Refused: the file stays as it was and nothing is reported as exported.
        alerts.clear();
        answer = Alert::firstButton + 1; // Cancel
        controller->execute(QStringLiteral("exportBoard"));
        // The panel itself gives a bare name the format's extension before it asks.
        EXPECT_EQ(suffix, ExportFormats::fileExtension(c.format));
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_TRUE(alerts[0].contains(QString::fromUtf8(c.written)));
        EXPECT_NE(toast(), QStringLiteral("Exported ") + QString::fromUtf8(c.written));
        QFile kept(existing);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("precious"));
        // Closed before the next export, because some platforms refuse to replace a file that is
        // still open.
        kept.close();

        // Accepted: the file is replaced by the picture.
        alerts.clear();
        answer = Alert::firstButton; // Replace
        controller->execute(QStringLiteral("exportBoard"));
        EXPECT_EQ(alerts.size(), 1);
        EXPECT_EQ(toast(), QStringLiteral("Exported ") + QString::fromUtf8(c.written));
        // The old content was plain text that no image reader accepts, so a picture that loads
        // proves the replacement.
        EXPECT_FALSE(QImage(existing).isNull());
    }
}

TEST_F(ExportTest, SelectionOnlyAndScaleChooseTheArea)
{
    auto left = image(QStringLiteral("left"), Qt::red, {0, 0});
    image(QStringLiteral("right"), Qt::blue, {400, 0});
    scene().selection.insert(left->id());
    int count = -1;
    onPanel = [&](BoardExportOptionsView& view, SavePanel&) {
        // Holds 1 when the checkbox can be used and 0 when it cannot; the starting -1 would show
        // that the panel never ran.
        count = view.selectionCheckbox()->isEnabled() ? 1 : 0;
        choose(view.formatPopup(), int(ExportImageFormat::png));
        choose(view.scalePopup(), 1);
        view.selectionCheckbox()->setChecked(true);
    };
    savePath = QStringLiteral("sel.png");
    controller->execute(QStringLiteral("exportBoard"));
    EXPECT_EQ(count, 1);
    const QImage written(dir.filePath(QStringLiteral("sel.png")));
    // The left picture is 40 x 20 points, 56 x 36 with 8 added on every side, and 112 x 72 at
    // scale 2. With both pictures the area would span 440 points and come out 912 pixels wide.
    EXPECT_EQ(written.size(), QSize(112, 72));
}

TEST_F(ExportTest, CurrentViewOfAFlippedBoardIsMirroredAsOnScreen)
{
    // Red covers x from -50 to -10 and blue from 10 to 50, so the samples taken 30 pixels either
    // side of the middle fall on the centres of the squares.
    image(QStringLiteral("l"), Qt::red, {-30, 0}, {40, 40});
    image(QStringLiteral("r"), Qt::blue, {30, 0}, {40, 40});
    // The window is sized and laid out before the first export, because the current view takes its
    // size from the canvas.
    controller->window()->setContentSize({400, 300});
    controller->layoutContent();
    scene().camera.center = {0, 0};
    scene().camera.zoom = 1;
    // The mirror line runs through the camera's centre, so flipping swaps the two squares exactly
    // and the same sample points serve both exports.
    scene().flipCenterX = 0;

    auto exportView = [&](const QString& name) {
        onPanel = [](BoardExportOptionsView& view, SavePanel&) {
            choose(view.formatPopup(), int(ExportImageFormat::png));
            choose(view.scopePopup(), int(BoardExportScope::currentView));
        };
        savePath = name;
        controller->execute(QStringLiteral("exportBoard"));
        return QImage(dir.filePath(name));
    };
    const QImage plain = exportView(QStringLiteral("plain.png"));
    ASSERT_FALSE(plain.isNull());
    const QSizeF canvas = controller->board()->bounds().size();
    // At zoom 1 and scale 1 a canvas point is one pixel, and a fractional canvas size is rounded
    // up.
    EXPECT_EQ(plain.size(), QSize(int(std::ceil(canvas.width())), int(std::ceil(canvas.height()))));
    const int cx = plain.width() / 2, cy = plain.height() / 2;
    EXPECT_EQ(plain.pixelColor(cx - 30, cy), QColor(Qt::red));
    EXPECT_EQ(plain.pixelColor(cx + 30, cy), QColor(Qt::blue));

    scene().boardFlipped = true;
    const QImage flipped = exportView(QStringLiteral("flipped.png"));
    EXPECT_EQ(flipped.pixelColor(cx - 30, cy), QColor(Qt::blue));
    EXPECT_EQ(flipped.pixelColor(cx + 30, cy), QColor(Qt::red));
}

TEST_F(ExportTest, OversizedExportAlertsAndWritesNothing)
{
    image(QStringLiteral("a"), Qt::red, {0, 0});
    // The two pictures reach from x = -20 to 30020, which with the margins makes an export 30056
    // pixels wide and only 36 high. The width alone is enough to have it refused.
    image(QStringLiteral("far"), Qt::red, {30000, 0});
    savePath = QStringLiteral("huge.jpg");
    controller->execute(QStringLiteral("exportBoard"));
    ASSERT_EQ(alerts, QStringList{QStringLiteral("Export failed")});
    EXPECT_TRUE(alertTexts[0].startsWith(QStringLiteral("The export would be ")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("huge.jpg"))));
    EXPECT_NE(toast(), QStringLiteral("Exported huge.jpg"));
}

TEST_F(ExportTest, ImagesGoOutUnderUniqueNamesWithoutOverwriting)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QFile existing(QDir(out.path()).filePath(QStringLiteral("cat.png")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();

    // Two items and a file already in the folder all want cat.png. The file keeps the name, and
    // the items take the numbers 2 and 3, so names used earlier in the same export count as well
    // as those on disk.
    image(QStringLiteral("cat.png"), Qt::red, {0, 0});
    image(QStringLiteral("cat.png"), Qt::blue, {100, 0});
    image(QStringLiteral("photo"), Qt::green, {200, 0}, {10, 10}, "jpeg");
    note({300, 0});
    folder = out.path();
    controller->execute(QStringLiteral("exportImages"));
    // The note is left out of the count, which covers the two cats and the photo.
    EXPECT_EQ(folderMessages, QStringList{QStringLiteral("Choose a folder for 3 images.")});
    EXPECT_EQ(toast(), QStringLiteral("Exported 3 images"));
    QFile kept(existing.fileName());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
    EXPECT_TRUE(QFile::exists(QDir(out.path()).filePath(QStringLiteral("cat (2).png"))));
    EXPECT_TRUE(QFile::exists(QDir(out.path()).filePath(QStringLiteral("cat (3).png"))));
    // The imported bytes go out as they are, under their own type's extension.
    EXPECT_EQ(QDir(out.path()).entryList({QStringLiteral("photo.*")}),
        QStringList{
            "photo." + BoardExport::preferredExtension(scene().items[2]->originalData().value(), {}, {})});
    // The comparison above takes its expected extension from preferredExtension() itself, so this
    // separately rules out that JPEG bytes are given a PNG name.
    EXPECT_NE(QDir(out.path()).entryList({QStringLiteral("photo.*")}).value(0), QStringLiteral("photo.png"));

    // The active items alone when some are selected, counted in the singular.
    scene().selection.insert(scene().items[0]->id());
    controller->execute(QStringLiteral("exportImages"));
    EXPECT_EQ(folderMessages.last(), QStringLiteral("Choose a folder for 1 image."));
    EXPECT_EQ(toast(), QStringLiteral("Exported 1 image"));
}

TEST_F(ExportTest, FailedImagesAreSummarisedInOneAlert)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // Pictures without bytes or pixels cannot be written.
    for (int i = 0; i < 9; ++i) {
        // Made by hand because image() would give the item pixels. The first one has no name, so
        // the alert has to find other words for it.
        auto empty = BoardItem::make(ItemKind::image);
        empty->setName(i == 0 ? QString() : QStringLiteral("broken %1").arg(i));
        empty->setSize({10, 10});
        scene().items.push_back(empty);
    }
    folder = out.path();
    controller->execute(QStringLiteral("exportImages"));
    ASSERT_EQ(alerts, QStringList{QStringLiteral("Export failed")});
    const QStringList lines = alertTexts[0].split(QLatin1Char('\n'));
    // The alert lists at most eight names and then counts the rest: nine failures give eight name
    // lines and a ninth that says 1 more.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0], QStringLiteral("An image"));
    EXPECT_EQ(lines[7], QStringLiteral("broken 7"));
    EXPECT_EQ(lines[8], QStringLiteral("\u2026 and 1 more."));

    image(QStringLiteral("good"), Qt::red, {0, 0});
    controller->execute(QStringLiteral("exportImages"));
    // With ten images and one written, the title changes from a plain failure to a partial one,
    // and the number exported comes before the same list of names.
    EXPECT_EQ(alerts.last(), QStringLiteral("Some images were not exported"));
    EXPECT_TRUE(alertTexts.last().startsWith(QStringLiteral("Exported 1.\nAn image\n")));
}

// A disk that takes part of a file and refuses the rest: the export says why, removes what it
// wrote and never reports success. Small files matter most: they fit a file class's buffer and
// are refused only when it is flushed.
TEST_F(ExportTest, AWriteTheDiskRefusesIsToldAndLeavesNoFile)
{
    image(QStringLiteral("a"), Qt::red, {0, 0});
    struct Case
    {
        const char* name;
        const char* command;
        std::optional<faults::Fault> fault; // none: the folder is gone
        int reason;
    };
    // The last field is the errno value whose system text the user must be shown, so a general
    // message such as "could not write" would not pass.
    const Case cases[] = {
        {"board over the size limit", "exportBoard", faults::Fault::fileSizeLimit, EFBIG},
        {"board on a full disk", "exportBoard", faults::Fault::fullDisk, ENOSPC},
        {"board into a vanished folder", "exportBoard", std::nullopt, ENOENT},
        {"images over the size limit", "exportImages", faults::Fault::fileSizeLimit, EFBIG},
        {"images on a full disk", "exportImages", faults::Fault::fullDisk, ENOSPC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir out;
        ASSERT_TRUE(out.isValid());
        // The subfolder is never created, so the write fails with ENOENT without any simulated
        // fault.
        const QString target = c.fault ? out.path() : out.filePath(QStringLiteral("gone"));
        savePath = QDir(target).filePath(QStringLiteral("board.jpg"));
        folder = target;
        alerts.clear();
        alertTexts.clear();
        // Clears the message of the case before, so that the toast checked below belongs to this
        // export.
        controller->toast(QString());
        {
            // The fault lasts only for this block. It has ended by the time the folder is listed
            // and the temporary directory cleans up.
            std::optional<faults::FaultyDisk> disk;
            if (c.fault)
                disk.emplace(*c.fault, 100);
            controller->execute(QString::fromLatin1(c.command));
        }
        const QString reason = QString::fromLocal8Bit(std::strerror(c.reason));
        ASSERT_EQ(alerts, QStringList{QStringLiteral("Export failed")});
        // A board export writes one file and gives the reason alone; an image export can fail on
        // several, so each line starts with the file's name.
        EXPECT_EQ(
            alertTexts[0], QString::fromLatin1(c.command) == "exportImages" ? "a.png: " + reason : reason);
        EXPECT_FALSE(toast().startsWith(QStringLiteral("Exported")));
        // Hidden entries are listed too, so a partly written temporary file with a dotted name
        // would also count as left behind.
        const QStringList left
            = QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    }
}

TEST_F(ExportTest, UnwritableFolderReportsEachFile)
{
    image(QStringLiteral("a"), Qt::red, {0, 0});
    // Neither level of this path exists, and the export does not create them: it fails for the
    // file and names it.
    folder = dir.filePath(QStringLiteral("missing/folder"));
    controller->execute(QStringLiteral("exportImages"));
    ASSERT_EQ(alerts, QStringList{QStringLiteral("Export failed")});
    EXPECT_TRUE(alertTexts[0].startsWith(QStringLiteral("a.png: ")));
}

TEST_F(ExportTest, PanelsOpenInTheDocumentsFolderElseTheLastExportElsePictures)
{
    image(QStringLiteral("cat.png"), Qt::red, {0, 0});
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // A machine without a Pictures folder, as a bare test machine may be, falls back to the home
    // folder.
    const QString fallback = QFileInfo(pictures).isDir() ? pictures : QDir::homePath();

    // Nothing cancelled counts: the first panel opens in Pictures until something is exported.
    controller->execute(QStringLiteral("exportBoard"));
    controller->execute(QStringLiteral("exportImages"));
    EXPECT_EQ(panelFolders, (QStringList{fallback, fallback}));

    savePath = QStringLiteral("board.png");
    controller->execute(QStringLiteral("exportBoard"));
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    folder = out.path();
    controller->execute(QStringLiteral("exportImages"));
    controller->execute(QStringLiteral("exportBoard"));
    // Entry 2 belongs to the first export that was carried out. Entry 3 then opens where that one
    // wrote, and entry 4 where the images went, so both commands share one last folder.
    EXPECT_EQ(panelFolders.mid(3), (QStringList{dir.path(), out.path()}));

    // A saved document's folder comes first.
    QTemporaryDir documents;
    ASSERT_TRUE(documents.isValid());
    FilePanel::setSaveAnswerForTesting([&](const FilePanel::SaveRequest&) -> std::optional<QUrl> {
        return QUrl::fromLocalFile(QDir(documents.path()).filePath(QStringLiteral("board.mosaro")));
    });
    controller->execute(QStringLiteral("saveAs"));
    // TearDown does not clear this answer, and it refers to a local folder, so it is removed as
    // soon as the document is saved.
    FilePanel::setSaveAnswerForTesting({});
    ASSERT_TRUE(controller->document().fileURL());
    controller->execute(QStringLiteral("exportImages"));
    controller->execute(QStringLiteral("exportBoard"));
    // The export just before the save went to dir, so these two entries show that the document's
    // folder outranks the last one used.
    EXPECT_EQ(panelFolders.mid(5), (QStringList{documents.path(), documents.path()}));
}
