#pragma once

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSlider;

namespace mosaro {

class BoardController;

// The "Settings" window of one board window: window opacity, the two flip pivots, keeping the
// aspect ratio and tooltips. Every change is stored at once and applied to the board window that
// owns it; it also restores the defaults and opens the shortcut editor.
class SettingsWindowController : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsWindowController(BoardController* controller, QWidget* parent = nullptr);

    static constexpr QSize contentSize{400, 292};
    static constexpr double minimumOpacity = 0.2;
    static constexpr double maximumOpacity = 1.0;
    // The slider counts in thousandths of full opacity.
    static constexpr int sliderSteps = 1000;
    static constexpr int sliderWidth = 200;
    static constexpr int labelWidth = 120;
    static constexpr double labelFontSize = 12;

    QPointer<BoardController> controller;

    // Shows the stored settings in the controls.
    void load();
    // Stores every control's value and applies them to the owning window.
    void changed();
    void resetDefaults();
    void editShortcutsPressed();

    double opacityValue() const;
    QSlider* opacitySlider() const { return m_opacitySlider; }
    QCheckBox* keepAspectCheck() const { return m_keepAspectCheck; }
    QComboBox* pivotPopup() const { return m_pivotPopup; }
    QComboBox* focusPivotPopup() const { return m_focusPivotPopup; }
    QCheckBox* tooltipsCheck() const { return m_tooltipsCheck; }
    QPushButton* resetButton() const { return m_resetButton; }
    QPushButton* shortcutsButton() const { return m_shortcutsButton; }

private:
    QSlider* m_opacitySlider = nullptr;
    QCheckBox* m_keepAspectCheck = nullptr;
    QComboBox* m_pivotPopup = nullptr;
    QComboBox* m_focusPivotPopup = nullptr;
    QCheckBox* m_tooltipsCheck = nullptr;
    QPushButton* m_resetButton = nullptr;
    QPushButton* m_shortcutsButton = nullptr;
    // Loading sets the controls without storing them back.
    bool m_loading = false;
};

} // namespace mosaro
