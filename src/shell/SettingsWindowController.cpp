/*
 * Builds the settings controls and keeps them in step with AppSettings. An edit to a control runs
 * changed(), which stores all the values together and then has the board controller apply them. In
 * the other direction load() copies the stored values into the controls, with m_loading set so
 * that the signals this raises do not write back. A reset goes through the store first, then
 * load(), then the controller.
 */
#include "shell/SettingsWindowController.h"

#include "platform/Appearance.h"
#include "platform/Fonts.h"
#include "platform/SettingsStore.h"
#include "shell/BoardController.h"
#include "stores/AppSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace mosaro {

namespace {

// The item order is a contract with pivotAt() and load(): index 0 is the cursor and index 1 the
// center.
QComboBox* makePivotPopup()
{
    auto* popup = new QComboBox();
    popup->addItem(QStringLiteral("Cursor"));
    popup->addItem(QStringLiteral("Center"));
    return popup;
}

// The layouts take care of ownership: the label and control become children of the holder, and the
// holder a child of the window once it is added to the stack. The fixed label width lines the
// controls up in a column, and the stretch keeps them at the left.
QWidget* row(const QString& title, QWidget* control)
{
    auto* holder = new QWidget();
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* label = new QLabel(title);
    label->setFont(Fonts::system(SettingsWindowController::labelFontSize));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Appearance::color(Appearance::NamedColor::secondaryLabel));
    label->setPalette(palette);
    label->setFixedWidth(SettingsWindowController::labelWidth);
    layout->addWidget(label);
    layout->addWidget(control);
    layout->addStretch(1);
    return holder;
}

// Any index but 0 gives center, including the -1 of a combo box without a selection.
FlipPivot pivotAt(int index)
{
    return index == 0 ? FlipPivot::cursor : FlipPivot::center;
}

} // namespace

SettingsWindowController::SettingsWindowController(BoardController* owner, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , controller(owner)
{
    setWindowTitle(QStringLiteral("Settings"));
    setProperty(BoardController::ownerBoardControllerProperty, QVariant::fromValue<QObject*>(owner));
    // Closing only hides the window; the controller keeps it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_opacitySlider = new QSlider(Qt::Horizontal);
    // With 1000 steps the range is 200 to 1000. Rounding matters because a product such as 0.2 *
    // 1000 need not be exact in floating point, and a plain cast would cut it down.
    m_opacitySlider->setRange(
        int(std::lround(minimumOpacity * sliderSteps)), int(std::lround(maximumOpacity * sliderSteps)));
    m_opacitySlider->setFixedWidth(sliderWidth);
    m_opacitySlider->setToolTip(QStringLiteral("Overall opacity of the Mosaro window."));

    m_pivotPopup = makePivotPopup();
    m_pivotPopup->setToolTip(QStringLiteral("Anchor used by Flip Board: the cursor or the view center."));
    m_focusPivotPopup = makePivotPopup();
    m_focusPivotPopup->setToolTip(QStringLiteral(
        "Anchor used by the Focus image flip: the cursor when it is over the image, or the image center."));

    m_keepAspectCheck = new QCheckBox(QStringLiteral("Keep aspect ratio when resizing"));
    m_keepAspectCheck->setToolTip(
        QStringLiteral("Keep the image's aspect ratio when resizing. Hold Shift to invert."));
    m_tooltipsCheck = new QCheckBox(QStringLiteral("Show tooltips"));
    m_tooltipsCheck->setToolTip(
        QStringLiteral("Show explanations when hovering controls and toolbar icons."));

    m_resetButton = new QPushButton(QStringLiteral("Reset to Defaults"));
    m_resetButton->setToolTip(QStringLiteral("Restore all Mosaro settings to their defaults."));
    m_shortcutsButton = new QPushButton(QStringLiteral("Edit Keyboard Shortcuts\u2026"));
    m_shortcutsButton->setToolTip(QStringLiteral("Open the keyboard shortcut editor."));

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(12);
    stack->addWidget(row(QStringLiteral("Window opacity"), m_opacitySlider));
    stack->addWidget(row(QStringLiteral("Board flip pivot"), m_pivotPopup));
    stack->addWidget(row(QStringLiteral("Focus flip pivot"), m_focusPivotPopup));
    stack->addWidget(m_keepAspectCheck, 0, Qt::AlignLeft);
    stack->addWidget(m_tooltipsCheck, 0, Qt::AlignLeft);
    stack->addWidget(m_resetButton, 0, Qt::AlignLeft);
    stack->addWidget(m_shortcutsButton, 0, Qt::AlignLeft);
    stack->addStretch(1);

    // Connected only after the controls are filled: setRange moves the slider from 0 to 200 and
    // the first addItem moves a popup's index from -1 to 0, and both emit signals. Connected
    // earlier, they would run changed() and store these initial values over the user's settings.
    connect(m_opacitySlider, &QSlider::valueChanged, this, [this] { changed(); });
    for (QComboBox* popup : {m_pivotPopup, m_focusPivotPopup})
        connect(popup, &QComboBox::currentIndexChanged, this, [this] { changed(); });
    for (QCheckBox* check : {m_keepAspectCheck, m_tooltipsCheck})
        connect(check, &QCheckBox::toggled, this, [this] { changed(); });
    connect(m_resetButton, &QPushButton::clicked, this, [this] { resetDefaults(); });
    connect(m_shortcutsButton, &QPushButton::clicked, this, [this] { editShortcutsPressed(); });

    // Takes the larger of contentSize and the layout's own hint in each direction, so a wider font
    // does not cut controls off; a hint of 420 by 280 gives 420 by 292. The size is then fixed.
    resize(contentSize.expandedTo(sizeHint()));
    setFixedSize(size());
    load();
}

// The cast avoids integer division: 850 steps give 0.85, where 850 / 1000 in integers would give
// 0.
double SettingsWindowController::opacityValue() const
{
    return double(m_opacitySlider->value()) / sliderSteps;
}

void SettingsWindowController::load()
{
    const AppSettings& settings = AppSettings::shared();
    // Each setter below can emit a signal that runs changed(). Without the flag, the first one
    // would store the controls not yet loaded, replacing the saved pivots and checks with stale
    // values.
    m_loading = true;
    // The slider clamps to its range, so a stored opacity below 0.2 shows as 200 steps; the stored
    // value itself stays until the next edit.
    m_opacitySlider->setValue(int(std::lround(settings.windowOpacity() * sliderSteps)));
    m_pivotPopup->setCurrentIndex(settings.flipPivot() == FlipPivot::cursor ? 0 : 1);
    m_focusPivotPopup->setCurrentIndex(settings.focusFlipPivot() == FlipPivot::cursor ? 0 : 1);
    m_keepAspectCheck->setChecked(settings.keepAspectRatio());
    m_tooltipsCheck->setChecked(settings.showTooltips());
    m_loading = false;
}

void SettingsWindowController::changed()
{
    if (m_loading)
        return;
    AppSettings& settings = AppSettings::shared();
    // Every control's value is stored, and the file written once.
    {
        // The inner block ends the batch before the controller is asked to apply the settings.
        const SettingsStore::Batch oneWrite(SettingsStore::shared());
        settings.setWindowOpacity(opacityValue());
        settings.setFlipPivot(pivotAt(m_pivotPopup->currentIndex()));
        settings.setFocusFlipPivot(pivotAt(m_focusPivotPopup->currentIndex()));
        settings.setKeepAspectRatio(m_keepAspectCheck->isChecked());
        settings.setShowTooltips(m_tooltipsCheck->isChecked());
    }
    if (controller)
        controller->applySettingsFromUI();
}

void SettingsWindowController::resetDefaults()
{
    AppSettings::shared().resetToDefaults();
    // load() suppresses changed(), so the controller has to be told separately below.
    load();
    if (controller)
        controller->applySettingsFromUI();
}

void SettingsWindowController::editShortcutsPressed()
{
    if (controller)
        controller->showShortcutsEditor();
}

} // namespace mosaro
