/*
 * Shows the Open, Save and folder panels and hands back what was chosen. Each run function first
 * asks the answer a test may have installed, then gives an empty result in the check modes, and
 * only otherwise builds a Qt file dialog and blocks in its event loop until it closes. The answers
 * live in process-wide function objects, so an installed one stays in force until it is replaced.
 */
#include "platform/FilePanel.h"

#include "platform/CheckMode.h"
#include "platform/FileOrFolderDialog.h"
#include "platform/ModalFocus.h"
#include "platform/ModalLevel.h"
#include "platform/NestedEventLoop.h"

#include <QFileDialog>
#include <memory>

namespace mosaro::FilePanel {

namespace {

// Returns a reference so that the setter can assign through it. The static starts out empty, which
// the run function takes as no answer installed.
std::function<QList<QUrl>(const OpenRequest&)>& openAnswer()
{
    static std::function<QList<QUrl>(const OpenRequest&)> answer;
    return answer;
}

std::function<std::optional<QUrl>(const SaveRequest&)>& saveAnswer()
{
    static std::function<std::optional<QUrl>(const SaveRequest&)> answer;
    return answer;
}

std::function<std::optional<QUrl>(const FolderRequest&)>& folderAnswer()
{
    static std::function<std::optional<QUrl>(const FolderRequest&)> answer;
    return answer;
}

} // namespace

QList<QUrl> runOpen(const OpenRequest& request, QWidget* parent)
{
    // Asked before the check mode test, or an installed answer would never be reached in the check
    // modes.
    if (openAnswer())
        return openAnswer()(request);
    if (CheckMode::isActive())
        return {};
    std::unique_ptr<QFileDialog> dialog;
    if (request.allowsFolders) {
        // FileOrFolderDialog sets its accept and file modes itself, so only the plain dialog is
        // given them here.
        dialog = std::make_unique<FileOrFolderDialog>(parent, request.title);
    } else {
        dialog = std::make_unique<QFileDialog>(parent, request.title);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFiles);
    }
    dialog->setNameFilters(request.nameFilters);
    ModalLevel::keepAboveWindowsOnTop(dialog.get());
    // Both guards are declared after the dialog, so they cover exec() and end before the dialog is
    // destroyed.
    const ModalFocus keys(dialog.get());
    const NestedEventLoop::Scope nested;
    if (dialog->exec() != QDialog::Accepted)
        return {};
    return dialog->selectedUrls();
}

std::optional<QUrl> runSave(const SaveRequest& request, QWidget* parent)
{
    if (saveAnswer())
        return saveAnswer()(request);
    if (CheckMode::isActive())
        return std::nullopt;
    QFileDialog dialog(parent, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(request.nameFilter);
    dialog.selectFile(request.proposedName);
    ModalLevel::keepAboveWindowsOnTop(&dialog);
    const ModalFocus keys(&dialog);
    const NestedEventLoop::Scope nested;
    // Acceptance without a URL counts as cancelled too, so constFirst() is not called on an empty
    // list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty())
        return std::nullopt;
    return dialog.selectedUrls().constFirst();
}

std::optional<QUrl> runChooseFolder(const FolderRequest& request, QWidget* parent)
{
    if (folderAnswer())
        return folderAnswer()(request);
    if (CheckMode::isActive())
        return std::nullopt;
    QFileDialog dialog(parent, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (!request.directory.isEmpty())
        dialog.setDirectory(request.directory);
    if (!request.prompt.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.prompt);
    // The message is shown as the window title, and only when the request has no title of its own
    // to lose.
    if (!request.message.isEmpty() && request.title.isEmpty())
        dialog.setWindowTitle(request.message);
    ModalLevel::keepAboveWindowsOnTop(&dialog);
    const ModalFocus keys(&dialog);
    const NestedEventLoop::Scope nested;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty())
        return std::nullopt;
    return dialog.selectedUrls().constFirst();
}

void setOpenAnswerForTesting(std::function<QList<QUrl>(const OpenRequest&)> answer)
{
    openAnswer() = std::move(answer);
}

void setSaveAnswerForTesting(std::function<std::optional<QUrl>(const SaveRequest&)> answer)
{
    saveAnswer() = std::move(answer);
}

void setFolderAnswerForTesting(std::function<std::optional<QUrl>(const FolderRequest&)> answer)
{
    folderAnswer() = std::move(answer);
}

} // namespace mosaro::FilePanel
