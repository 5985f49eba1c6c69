#pragma once

#include <QFileDialog>

namespace mosaro {

// An Open panel that chooses files and folders together, as an import of "these photos and that
// folder" needs. Qt's own panel only chooses one kind, and opens a selected folder on Open
// instead of choosing it; here Open chooses what is selected, folders included. A path typed
// into the name field (it holds a separator) still navigates there, as in any Open panel, and
// double-clicking a folder still opens it. Uses Qt's widget panel, since native panels cannot
// do this.
class FileOrFolderDialog final : public QFileDialog
{
public:
    FileOrFolderDialog(QWidget* parent, const QString& title);

    void accept() override;
};

} // namespace mosaro
