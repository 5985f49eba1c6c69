/*
 * Lists the commands and gestures with their current keys and records new ones. Arming stores the
 * selected row's id and installs an event filter on the application, which translates key events
 * and passes them to handleRecordedEvent. An accepted key is written to ShortcutStore or
 * GestureStore, then recording stops, the table is refilled and the menus are rebuilt. Table rows
 * are matched to rows() by index, so both must keep the same order. stopRecording is the common
 * way out of recording, whether by success, Escape, a new selection, closing or destruction.
 */
#include "shell/ShortcutEditorController.h"

#include "platform/Appearance.h"
#include "platform/Fonts.h"
#include "platform/KeyCodes.h"
#include "platform/KeyEventTranslation.h"
#include "shell/BoardController.h"
#include "stores/Commands.h"
#include "stores/GestureStore.h"
#include "stores/ShortcutStore.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace mosaro {

namespace {

// Serves both as the last entry of the category order and as the marker by which rows() switches
// from commands to gestures.
const QString modifierKeysCategory = QStringLiteral("Modifier Keys");

QString idleSetTitle()
{
    return QStringLiteral("Set Shortcut\u2026");
}

} // namespace

// Sets the order of the table. Commands of a category that is not listed here do not appear in the
// editor.
const QStringList& ShortcutEditorController::menuCategoryOrder()
{
    static const QStringList order{
        "App", "File", "Edit", "Images", "Board", "Playback", "Window", modifierKeysCategory};
    return order;
}

// The generic lambda works for either alternative because both specs have an id.
QString ShortcutEditorController::rowID(const ShortcutRow& row)
{
    return std::visit([](const auto& spec) { return spec.id; }, row);
}

// Built afresh on each call, and callers index it with a table row. It must therefore give the
// same order each time, or an edit would go to a different action than the one selected.
std::vector<ShortcutEditorController::ShortcutRow> ShortcutEditorController::rows()
{
    std::vector<ShortcutRow> list;
    for (const QString& category : menuCategoryOrder()) {
        if (category == modifierKeysCategory) {
            for (const GestureSpec& gesture : GestureStore::all())
                list.emplace_back(gesture);
        } else {
            for (const CommandSpec& command : Commands::inCategory(category))
                list.emplace_back(command);
        }
    }
    return list;
}

ShortcutEditorController::ShortcutEditorController(BoardController* owner, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , controller(owner)
{
    setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    setProperty(BoardController::ownerBoardControllerProperty, QVariant::fromValue<QObject*>(owner));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // A hidden widget gets its resize event only when it is shown, so resizeEvent does not run
    // before the table, buttons and label exist.
    resize(contentSize);
    setMinimumSize(420, 240);

    m_table = new QTableWidget(0, 2, this);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Action"), QStringLiteral("Shortcut")});
    m_table->setColumnWidth(0, actionColumnWidth);
    m_table->setColumnWidth(1, shortcutColumnWidth);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_table->setAlternatingRowColors(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this] { armRecording(); });

    // No layout manages these buttons, the table or the status label; resizeEvent places them.
    m_setButton = new QPushButton(idleSetTitle(), this);
    m_clearButton = new QPushButton(QStringLiteral("Clear"), this);
    m_resetButton = new QPushButton(QStringLiteral("Restore Defaults"), this);
    connect(m_setButton, &QPushButton::clicked, this, [this] { armRecording(); });
    connect(m_clearButton, &QPushButton::clicked, this, [this] { clearShortcut(); });
    connect(m_resetButton, &QPushButton::clicked, this, [this] { resetShortcuts(); });
    // The keys belong to recording, not to the buttons.
    for (QPushButton* button : {m_setButton, m_clearButton, m_resetButton})
        button->setFocusPolicy(Qt::NoFocus);

    m_statusLabel = new QLabel(QStringLiteral("Select an action, then set a shortcut."), this);
    m_statusLabel->setFont(Fonts::system(11));
    QPalette palette = m_statusLabel->palette();
    palette.setColor(QPalette::WindowText, Appearance::color(Appearance::NamedColor::secondaryLabel));
    m_statusLabel->setPalette(palette);

    reloadTable();
}

// The child widgets are still alive here, since the QWidget base destructor deletes them later, so
// stopRecording can still set the button's title.
ShortcutEditorController::~ShortcutEditorController()
{
    stopRecording();
}

void ShortcutEditorController::show()
{
    reloadTable();
    if (selectedRow() < 0 && m_table->rowCount() > 0)
        m_table->selectRow(0);
    QWidget::show();
    raise();
    activateWindow();
}

void ShortcutEditorController::reloadTable()
{
    // Read before the table is touched, so the same row can be selected again at the end.
    const int selected = selectedRow();
    // Changes to the selection during the refill would otherwise reach selectionChanged() and
    // cancel a recording, for instance when show() is called while one is armed.
    m_reloading = true;
    const auto list = rows();
    m_table->setRowCount(int(list.size()));
    for (int i = 0; i < int(list.size()); ++i) {
        QString action, binding;
        if (const auto* command = std::get_if<CommandSpec>(&list[size_t(i)])) {
            action = command->category + QStringLiteral(" \u2014 ") + command->title;
            binding = ShortcutStore::keyText(ShortcutStore::effectiveCombo(command->id));
        } else {
            const auto& gesture = std::get<GestureSpec>(list[size_t(i)]);
            action = modifierKeysCategory + QStringLiteral(" \u2014 ") + gesture.title;
            binding = GestureStore::keyText(GestureStore::effectiveBinding(gesture.id));
        }
        for (int column = 0; column < 2; ++column) {
            // Cells are created once per position and reused, so a later reload changes only their
            // text.
            auto* cell = m_table->item(i, column);
            if (!cell) {
                cell = new QTableWidgetItem();
                cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                m_table->setItem(i, column, cell);
            }
            cell->setText(column == 0 ? action : binding);
        }
    }
    if (selected >= 0 && selected < m_table->rowCount())
        m_table->selectRow(selected);
    m_reloading = false;
}

// Gives -1 when nothing is selected; the table allows a single row at most. Callers check the
// result before indexing rows().
int ShortcutEditorController::selectedRow() const
{
    const auto selected = m_table->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.constFirst().row();
}

void ShortcutEditorController::selectRowForTesting(int row)
{
    m_table->selectRow(row);
}

// A recording belongs to the row it was armed for, so moving to another row cancels it rather than
// carrying it over. Selection changes made by reloadTable() are ignored.
void ShortcutEditorController::selectionChanged()
{
    if (m_reloading || !m_recordingID)
        return;
    stopRecording();
    setStatus(QStringLiteral("Recording cancelled."));
}

void ShortcutEditorController::armRecording()
{
    const int row = selectedRow();
    const auto list = rows();
    if (row < 0 || row >= int(list.size())) {
        setStatus(QStringLiteral("Select an action first."));
        return;
    }
    // Must come before the id is set, because it clears the id. It also ends an earlier recording,
    // so arming twice starts over with one filter installed.
    stopRecording();
    // The id is kept rather than the row, and its presence is what marks recording as active.
    m_recordingID = rowID(list[size_t(row)]);
    m_recordingIsGesture = std::holds_alternative<GestureSpec>(list[size_t(row)]);
    m_setButton->setText(QStringLiteral("Press keys\u2026"));
    setStatus(m_recordingIsGesture
            ? QStringLiteral("Press a key or modifier. Esc cancels; Return, Tab and arrows are reserved; "
                             "Clear disables the gesture.")
            : QStringLiteral("Press a key combination. Esc cancels; Clear removes the shortcut."));
    // Installed on the application, the filter sees key events whichever widget has the focus.
    qApp->installEventFilter(this);
    m_monitorInstalled = true;
}

// May be called when nothing is being recorded: the filter is removed only if it was installed,
// and qApp is checked because the application object may already be gone.
void ShortcutEditorController::stopRecording()
{
    m_recordingID.reset();
    m_recordingIsGesture = false;
    if (m_setButton)
        m_setButton->setText(idleSetTitle());
    if (m_monitorInstalled && qApp)
        qApp->removeEventFilter(this);
    m_monitorInstalled = false;
}

// Returning true consumes the event; returning false lets it continue to its receiver.
bool ShortcutEditorController::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_recordingID)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Recording sees every combination before any shortcut or menu does.
        event->accept();
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    // A key event is offered to each widget on its way up; read it once, at the widget it reached first.
    if (!watched->isWidgetType())
        return false;
    // The cast relies on the type check above, which lets only key presses and releases through.
    const auto translated = KeyEventTranslation::translate(*static_cast<QKeyEvent*>(event));
    if (!translated)
        return false;
    return handleRecordedEvent(*translated);
}

// Returns true when the key is used up, even if it was refused, so that it does not act elsewhere
// while recording. A refused key leaves recording armed for another try.
bool ShortcutEditorController::handleRecordedEvent(const KeyEvent& event)
{
    if (!m_recordingID)
        return false;
    // A modifier alone can be a whole gesture binding. For a command it is only the start of a
    // combination, so it is passed on and recording waits for the key itself.
    if (event.type == KeyEvent::Type::flagsChanged) {
        if (!m_recordingIsGesture)
            return false;
        const auto modifier = GestureStore::modifierBinding(event);
        if (!modifier)
            return false;
        applyGestureBinding(*modifier);
        return true;
    }
    if (event.type != KeyEvent::Type::keyDown)
        return false;
    // Checked before both kinds of binding, so Escape cancels and cannot be recorded as a key.
    if (event.keyCode == KeyCodes::escape) {
        stopRecording();
        return true;
    }
    if (m_recordingIsGesture) {
        if (const auto binding = GestureStore::binding(event))
            applyGestureBinding(*binding);
        else
            beep();
        return true;
    }
    // A key that makes no combination is swallowed, and recording goes on.
    const auto combo = ShortcutStore::combo(event);
    if (!combo)
        return true;
    if (const auto error = ShortcutStore::validationError(*combo, *m_recordingID)) {
        setStatus(*error);
        beep();
        return true;
    }
    // Stored before stopRecording(), which clears m_recordingID. The table and menus follow, so
    // that they read the new combination.
    ShortcutStore::setCombo(*combo, *m_recordingID);
    stopRecording();
    reloadTable();
    bindingsDidChange();
    QString status = QStringLiteral("Shortcut set to ") + ShortcutStore::keyText(*combo) + QLatin1Char('.');
    if (ShortcutStore::isContextLocal(*combo))
        status += QStringLiteral(" Works while Board or Focus has focus.");
    setStatus(status);
    return true;
}

// Shared by modifier changes and ordinary keys. A binding that fails validation shows its error
// and leaves recording armed; a valid one is stored while the id is still set, as for commands.
void ShortcutEditorController::applyGestureBinding(const QString& binding)
{
    if (!m_recordingID)
        return;
    if (const auto error = GestureStore::validationError(binding, *m_recordingID)) {
        setStatus(*error);
        beep();
        return;
    }
    GestureStore::setBinding(binding, *m_recordingID);
    stopRecording();
    reloadTable();
    bindingsDidChange();
    setStatus(QStringLiteral("Drag gesture set to ") + GestureStore::keyText(binding) + QLatin1Char('.'));
}

void ShortcutEditorController::clearShortcut()
{
    // Stopped first, so the filter no longer takes keys for an action whose binding is being
    // removed.
    stopRecording();
    const int row = selectedRow();
    const auto list = rows();
    if (row < 0 || row >= int(list.size()))
        return;
    const QString id = rowID(list[size_t(row)]);
    if (std::holds_alternative<GestureSpec>(list[size_t(row)])) {
        // Passing nullopt stores the absence of a binding; restoring the defaults is a separate
        // operation in resetShortcuts().
        GestureStore::setBinding(std::nullopt, id);
        setStatus(QStringLiteral("Drag gesture disabled."));
    } else {
        ShortcutStore::setCombo(std::nullopt, id);
        setStatus(QStringLiteral("Shortcut cleared."));
    }
    reloadTable();
    bindingsDidChange();
}

// Resets both stores whatever row is selected, since the table shows commands and gestures
// together.
void ShortcutEditorController::resetShortcuts()
{
    stopRecording();
    ShortcutStore::resetDefaults();
    GestureStore::resetDefaults();
    reloadTable();
    bindingsDidChange();
    setStatus(QStringLiteral("All shortcuts and drag gestures restored to defaults."));
}

// Called after each write to either store, so that the menus are rebuilt with the current keys.
void ShortcutEditorController::bindingsDidChange()
{
    if (controller)
        controller->rebuildMenus();
}

void ShortcutEditorController::setStatus(const QString& text)
{
    m_statusLabel->setText(text);
}

void ShortcutEditorController::beep()
{
    ++m_beeps;
    QApplication::beep();
}

void ShortcutEditorController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The table stretches with the window; the buttons and the status line keep to the bottom left.
    const int W = width(), H = height();
    // At a height of 240 the table runs from 32 to 168, the buttons from 174 to 200 and the status
    // line from 208 to 226. The max calls keep the sizes from going negative in a very small
    // window.
    m_table->setGeometry(16, 32, std::max(0, W - 32), std::max(0, H - 104));
    m_setButton->setGeometry(16, H - 66, 120, 26);
    m_clearButton->setGeometry(144, H - 66, 70, 26);
    m_resetButton->setGeometry(222, H - 66, 130, 26);
    m_statusLabel->setGeometry(16, H - 32, std::max(0, W - 32), 18);
}

void ShortcutEditorController::closeEvent(QCloseEvent* event)
{
    // Closing only hides the window, so without this the application filter would stay and go on
    // taking keys for a window no longer on screen.
    stopRecording();
    QWidget::closeEvent(event);
}

QStringList ShortcutEditorController::commandIDsForTesting() const
{
    QStringList ids;
    for (const auto& row : rows())
        ids.append(rowID(row));
    return ids;
}

QString ShortcutEditorController::statusTextForTesting() const
{
    return m_statusLabel->text();
}

QString ShortcutEditorController::setButtonTitleForTesting() const
{
    return m_setButton->text();
}

// A position without a cell gives an empty string.
QString ShortcutEditorController::cellTextForTesting(int row, int column) const
{
    const auto* cell = m_table->item(row, column);
    return cell ? cell->text() : QString();
}

} // namespace mosaro
