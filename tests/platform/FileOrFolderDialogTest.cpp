/*
 * Checks what a panel that opens files and folders alike does when accepted: selected entries come
 * back as the result, while a folder path typed into the name field moves the panel there and
 * leaves it open. Each check builds a fixture over a fresh temporary folder, sets the selection,
 * accepts, then compares paths.
 */
#include "platform/FileOrFolderDialog.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// A folder holding two pictures and a sub-folder, shown in a panel once its listing has loaded
// (the panel's model lists folders on a thread of its own).
struct PanelFixture
{
    // Declared before the dialog so that it is destroyed after it: the folder outlives the panel
    // showing it.
    QTemporaryDir dir;
    FileOrFolderDialog dialog{nullptr, QStringLiteral("Open")};

    PanelFixture()
    {
        QDir root(dir.path());
        root.mkdir(QStringLiteral("sub"));
        for (const char* name : {"a.png", "b.png"}) {
            QFile file(root.filePath(QString::fromLatin1(name)));
            file.open(QIODevice::WriteOnly);
            file.write("x");
        }
        auto* model = dialog.findChild<QFileSystemModel*>();
        // Listens before the directory is set, so a listing that finishes quickly is not missed.
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        dialog.setDirectory(dir.path());
        dialog.show();
        // Three rows are a.png, b.png and sub; once they are there, waiting could use up the full
        // five seconds for a signal already sent.
        if (model->rowCount(model->index(dir.path())) < 3)
            loaded.wait(5000);
    }

    QString path(const char* name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)); }

    void select(std::initializer_list<const char*> names)
    {
        auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
        auto* model = dialog.findChild<QFileSystemModel*>();
        view->selectionModel()->clear();
        for (const char* name : names)
            view->selectionModel()->select(
                model->index(path(name)), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    QStringList chosen() const
    {
        QStringList paths;
        for (const QUrl& url : dialog.selectedUrls())
            paths.append(url.toLocalFile());
        // Sorted so that the order of selection does not matter; expected lists must therefore be
        // written in path order.
        paths.sort();
        return paths;
    }
};

} // namespace

TEST(FileOrFolderDialog, OpenChoosesWhatIsSelectedFoldersIncluded)
{
    struct Case
    {
        std::initializer_list<const char*> selected;
        std::initializer_list<const char*> chosen;
    } cases[] = {
        {{"a.png", "sub"}, {"a.png", "sub"}},
        {{"sub"}, {"sub"}},
        {{"a.png", "b.png"}, {"a.png", "b.png"}},
    };
    for (const Case& c : cases) {
        PanelFixture panel;
        panel.select(c.selected);
        panel.dialog.accept();
        EXPECT_EQ(panel.dialog.result(), QDialog::Accepted);
        QStringList expected;
        for (const char* name : c.chosen)
            expected.append(panel.path(name));
        EXPECT_EQ(panel.chosen(), expected);
    }
}

TEST(FileOrFolderDialog, ATypedFolderPathIsEnteredNotChosen)
{
    PanelFixture panel;
    panel.select({});
    panel.dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(panel.path("sub") + u'/');
    panel.dialog.accept();
    EXPECT_NE(panel.dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(panel.dialog.isVisible());
    // Canonical paths make a trailing slash or a symbolic link in the temporary path irrelevant.
    EXPECT_EQ(QDir(panel.dialog.directory()).canonicalPath(), QDir(panel.path("sub")).canonicalPath());
}
