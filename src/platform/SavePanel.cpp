/*
 * Runs a modal save dialog built from stored settings. The setters keep their values in the panel
 * and, while a dialog is up, also pass name, filter and suffix on to it, which is how the
 * accessory changes them live. After the dialog ends, the panel copies the name back and takes the
 * accessory out again.
 */
#include "platform/SavePanel.h"

#include "platform/CheckMode.h"
#include "platform/DialogFit.h"
#include "platform/ModalFocus.h"
#include "platform/ModalLevel.h"
#include "platform/NestedEventLoop.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <algorithm>

namespace mosaro {

namespace {

constexpr int accessoryPanelWidth = 820;
constexpr int accessoryListRoom = 220;

// One answer shared by all panels; an empty function means none is installed.
std::function<std::optional<QUrl>(SavePanel&)>& testAnswer()
{
    static std::function<std::optional<QUrl>(SavePanel&)> answer;
    return answer;
}

// Finds the field by the object name it has in Qt's own dialog. Null without a dialog or such a
// field, and callers then fall back on the stored name.
QLineEdit* nameField(QFileDialog* dialog)
{
    return dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
}

} // namespace

SavePanel::SavePanel(QWidget* parent)
    : m_parent(parent)
{
}

SavePanel::~SavePanel()
{
    // The accessory belongs to whoever made it once the panel is gone.
    if (m_accessory && m_dialog && m_accessory->parent() == m_dialog)
        m_accessory->setParent(nullptr);
}

void SavePanel::setAccessoryView(QWidget* view)
{
    m_accessory = view;
}

QString SavePanel::nameFieldStringValue() const
{
    if (QLineEdit* field = nameField(m_dialog))
        return field->text();
    return m_name;
}

void SavePanel::setNameFieldStringValue(const QString& name)
{
    m_name = name;
    if (QLineEdit* field = nameField(m_dialog))
        field->setText(name);
    else if (m_dialog)
        m_dialog->selectFile(name);
}

void SavePanel::setNameFilter(const QString& filter)
{
    m_nameFilter = filter;
    if (m_dialog) {
        // Changing the filter clears the name field in some dialogs; keep what the user typed.
        const QString name = nameFieldStringValue();
        m_dialog->setNameFilter(filter);
        setNameFieldStringValue(name);
    }
}

void SavePanel::setDefaultSuffix(const QString& suffix)
{
    m_defaultSuffix = suffix;
    if (m_dialog)
        m_dialog->setDefaultSuffix(suffix);
}

// Works from the stored fields alone and leaves m_dialog unset, so setters do not reach the new
// dialog until run() records it. Adding the accessory to the layout makes it a child of the
// dialog, which would delete it on destruction unless it is taken out first.
std::unique_ptr<QFileDialog> SavePanel::makeDialog(QSize room)
{
    auto dialog = std::make_unique<QFileDialog>(m_parent, m_title);
    // The accessory needs the toolkit's own dialog; a desktop's native one cannot hold a widget.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!m_directory.isEmpty())
        dialog->setDirectory(m_directory);
    if (!m_nameFilter.isEmpty())
        dialog->setNameFilter(m_nameFilter);
    dialog->setDefaultSuffix(m_defaultSuffix);
    dialog->selectFile(m_name);
    // Measured before the accessory joins the layout, so its height is counted only once below.
    QSize wanted = dialog->sizeHint();
    if (m_accessory) {
        if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
            grid->addWidget(m_accessory, grid->rowCount(), 0, 1, grid->columnCount(), Qt::AlignLeft);
        // The accessory takes its height from the file list; the panel grows so the list keeps
        // room for a useful number of rows where the screen has it.
        wanted = QSize(std::max(wanted.width(), accessoryPanelWidth),
            wanted.height() + m_accessory->sizeHint().height() + accessoryListRoom);
    }
    // The room caps the wanted size, but the dialog's own minimum wins over both. A hint of 640 x
    // 400 with an accessory 100 high wants 820 x 720; a room of 1000 x 600 cuts that to 820 x 600.
    if (room.isValid())
        wanted = wanted.boundedTo(room);
    dialog->resize(wanted.expandedTo(dialog->minimumSizeHint()));
    return dialog;
}

std::optional<QUrl> SavePanel::run()
{
    if (testAnswer())
        return testAnswer()(*this);
    if (CheckMode::isActive())
        return std::nullopt;

    const std::unique_ptr<QFileDialog> dialog = makeDialog(DialogFit::room(m_parent));
    ModalLevel::keepAboveWindowsOnTop(dialog.get());
    m_dialog = dialog.get();
    bool accepted = false;
    {
        const ModalFocus keys(dialog.get());
        const NestedEventLoop::Scope nested;
        accepted = dialog->exec() == QDialog::Accepted;
    }
    // Read while m_dialog is still set, so it takes what was typed last. It is kept after a cancel
    // too, and the next run opens with it.
    m_name = nameFieldStringValue();
    // Must happen before the dialog is destroyed on return, since a widget deletes its children.
    if (m_accessory && m_accessory->parent() == dialog.get()) {
        m_accessory->hide();
        m_accessory->setParent(nullptr);
    }
    m_dialog = nullptr;
    if (!accepted || dialog->selectedUrls().isEmpty())
        return std::nullopt;
    return dialog->selectedUrls().constFirst();
}

// An installed answer comes before the check mode test in run() and is called with no dialog made,
// so the setters it uses change only the stored values. An empty function clears it.
void SavePanel::setAnswerForTesting(std::function<std::optional<QUrl>(SavePanel&)> answer)
{
    testAnswer() = std::move(answer);
}

} // namespace mosaro
