#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class QWidget;

namespace mosaro {

// The Open and Save panels, run modally. In the check modes they answer at once as if cancelled,
// unless a test installed an answer.
namespace FilePanel {

struct OpenRequest
{
    QString title;
    QStringList nameFilters; // "Images (*.png *.jpg)", ...
    // Folders can be chosen beside files.
    bool allowsFolders = false;
};

struct FolderRequest
{
    QString title;
    QString prompt; // the accept button's title
    QString message; // shown above the folder list
    QString directory; // where the panel opens; empty leaves the toolkit's choice
};

struct SaveRequest
{
    QString title;
    QString proposedName; // with its extension
    QString nameFilter;
};

// The chosen files and folders; empty when cancelled.
QList<QUrl> runOpen(const OpenRequest& request, QWidget* parent);
// The chosen file; nothing when cancelled.
std::optional<QUrl> runSave(const SaveRequest& request, QWidget* parent);
// One chosen folder (folders can be made in the panel); nothing when cancelled.
std::optional<QUrl> runChooseFolder(const FolderRequest& request, QWidget* parent);

// Answers for the check modes and tests; an empty function restores the default.
void setOpenAnswerForTesting(std::function<QList<QUrl>(const OpenRequest&)> answer);
void setSaveAnswerForTesting(std::function<std::optional<QUrl>(const SaveRequest&)> answer);
void setFolderAnswerForTesting(std::function<std::optional<QUrl>(const FolderRequest&)> answer);

} // namespace FilePanel
} // namespace mosaro
