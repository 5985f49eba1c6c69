/*
 * Sets up a Qt widget panel for picking several existing entries and decides on accept whether to
 * close with the selection or leave it to QFileDialog.
 */
#include "platform/FileOrFolderDialog.h"

#include <QFileInfo>
#include <QLineEdit>

namespace mosaro {

FileOrFolderDialog::FileOrFolderDialog(QWidget* parent, const QString& title)
    : QFileDialog(parent, title)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFiles);
}

void FileOrFolderDialog::accept()
{
    const QStringList chosen = selectedFiles();
    if (chosen.isEmpty())
        return;
    // The field is looked up by the object name it has in Qt's widget panel; if it is not found,
    // nothing counts as typed.
    const auto* nameField = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString typed = nameField ? nameField->text() : QString();
    const bool typedPath = typed.contains(QLatin1Char('/')) || typed.startsWith(QLatin1Char('~'));
    bool allExist = true;
    bool anyFolder = false;
    for (const QString& path : chosen) {
        const QFileInfo info(path);
        allExist = allExist && info.exists();
        anyFolder = anyFolder || info.isDir();
    }
    // Files alone, a missing name and a typed path go the usual way: checked, or navigated to.
    if (!anyFolder || !allExist || (typedPath && chosen.size() == 1)) {
        QFileDialog::accept();
        return;
    }
    // Skips QFileDialog's accept, which would enter a selected folder, and closes the panel with
    // the selection intact.
    QDialog::accept();
}

} // namespace mosaro
