#pragma once

#include "platform/KeyEvent.h"
#include "stores/CommandSpec.h"
#include "stores/GestureSpec.h"

#include <QPointer>
#include <QWidget>
#include <optional>
#include <variant>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace mosaro {

class BoardController;

// The "Keyboard Shortcuts" window of one board window: every command and the four drag gestures
// with their bindings. The user records a new combination or key for the selected row, clears it
// or restores every default; each change is stored at once and the menus are rebuilt. While it
// records, an application-wide filter reads the key presses and modifier changes first.
class ShortcutEditorController : public QWidget
{
    Q_OBJECT
public:
    explicit ShortcutEditorController(BoardController* controller, QWidget* parent = nullptr);
    ~ShortcutEditorController() override;

    // One row: a command of the table or a drag gesture.
    using ShortcutRow = std::variant<CommandSpec, GestureSpec>;
    static QString rowID(const ShortcutRow& row);
    // The rows in category order, commands by table order and "Modifier Keys" for the gestures.
    static std::vector<ShortcutRow> rows();
    static const QStringList& menuCategoryOrder();

    static constexpr QSize contentSize{640, 520};
    static constexpr int actionColumnWidth = 420;
    static constexpr int shortcutColumnWidth = 150;
    static constexpr int rowHeight = 26;

    QPointer<BoardController> controller;

    // Reloads the table, brings the window to the front and selects the first row when none is.
    void show();
    void reloadTable();
    void armRecording();
    void clearShortcut();
    void resetShortcuts();

    // A key press or modifier change while recording; true when it was taken (swallowed).
    bool handleRecordedEvent(const KeyEvent& event);

    // Inspection members for the check modes and tests.
    QStringList commandIDsForTesting() const;
    bool isRecordingForTesting() const { return m_monitorInstalled; }
    void armRecordingForTesting() { armRecording(); }
    void clearShortcutForTesting() { clearShortcut(); }
    void resetShortcutsForTesting() { resetShortcuts(); }
    QString statusTextForTesting() const;
    QString setButtonTitleForTesting() const;
    // The text of a cell: column 0 the action, column 1 the binding.
    QString cellTextForTesting(int row, int column) const;
    void selectRowForTesting(int row);
    int selectedRow() const;
    // Counts the beeps that refused a key, for tests.
    int beepCountForTesting() const { return m_beeps; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void stopRecording();
    void selectionChanged();
    void applyGestureBinding(const QString& binding);
    void setStatus(const QString& text);
    void beep();
    void bindingsDidChange();

    QTableWidget* m_table = nullptr;
    QPushButton* m_setButton = nullptr;
    QPushButton* m_clearButton = nullptr;
    QPushButton* m_resetButton = nullptr;
    QLabel* m_statusLabel = nullptr;
    std::optional<QString> m_recordingID;
    bool m_recordingIsGesture = false;
    bool m_monitorInstalled = false;
    bool m_reloading = false;
    int m_beeps = 0;
};

} // namespace mosaro
