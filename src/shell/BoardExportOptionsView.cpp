/*
 * Builds the export controls and turns their state into BoardExportOptions. The popups hold the
 * state themselves: options() reads it from their current rows, so the order of the rows must
 * agree with the enum values and indexes used here. A user's choice goes to controlChanged, which
 * resolves a clash between format and background and then reports the format.
 */
#include "shell/BoardExportOptionsView.h"

#include "platform/Fonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <algorithm>

namespace mosaro {

namespace {

QLabel* rowLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setFont(Fonts::system(BoardExportOptionsView::labelFontSize));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

BoardExportOptionsView::BoardExportOptionsView(int selectionCount, ExportImageFormat format, QWidget* parent)
    : QWidget(parent)
{
    m_formatPopup = new QComboBox(this);
    for (auto f : ExportFormats::allCases)
        m_formatPopup->addItem(ExportFormats::title(f));
    m_formatPopup->setCurrentIndex(format == ExportImageFormat::jpeg ? 1 : 0);

    m_scopePopup = new QComboBox(this);
    for (auto scope : ExportScopes::allCases)
        m_scopePopup->addItem(ExportScopes::title(scope));

    // Row 0 is factor 1, so the third row reads "3× (300%)" and options() adds 1 to the index to
    // get the factor back.
    m_scalePopup = new QComboBox(this);
    for (int factor = 1; factor <= maxScale; ++factor)
        m_scalePopup->addItem(QString::number(factor) + QStringLiteral("\u00D7 (")
            + QString::number(factor * 100) + QStringLiteral("%)"));

    m_backgroundPopup = new QComboBox(this);
    for (auto background : ExportBackgrounds::allCases)
        m_backgroundPopup->addItem(ExportBackgrounds::title(background));

    m_selectionCheckbox = new QCheckBox(selectionCount >= 1
            ? QStringLiteral("Selection only (") + QString::number(selectionCount) + QLatin1Char(')')
            : QStringLiteral("Selection only (no selection)"),
        this);
    m_selectionCheckbox->setEnabled(selectionCount > 0);

    // activated is sent for the user's choices only, not for setCurrentIndex, so the corrections
    // in controlChanged don't call it again. The popup is captured to tell which control was used
    // last.
    for (QComboBox* popup : {m_formatPopup, m_scopePopup, m_scalePopup, m_backgroundPopup})
        connect(popup, &QComboBox::activated, this, [this, popup] { controlChanged(popup); });
    connect(m_selectionCheckbox, &QCheckBox::toggled, this, [this] { controlChanged(m_selectionCheckbox); });

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(margin, margin, margin, margin);
    grid->setVerticalSpacing(rowSpacing);
    grid->setHorizontalSpacing(columnSpacing);
    const std::pair<const char*, QComboBox*> rows[] = {
        {"Format", m_formatPopup},
        {"Scope", m_scopePopup},
        {"Scale", m_scalePopup},
        {"Background", m_backgroundPopup},
    };
    int row = 0;
    for (const auto& [title, popup] : rows) {
        grid->addWidget(rowLabel(QString::fromLatin1(title)), row, 0, Qt::AlignRight);
        grid->addWidget(popup, row, 1);
        ++row;
    }
    // The loop leaves row at 4, so the checkbox gets the fifth row, with an empty widget in the
    // label column.
    grid->addWidget(new QWidget(this), row, 0);
    grid->addWidget(m_selectionCheckbox, row, 1);
    grid->setColumnStretch(1, 1);
    // Must come after all rows are in place, since the size hint is taken from the filled layout.
    setFixedSize(sizeHint());
}

BoardExportOptions BoardExportOptionsView::options() const
{
    BoardExportOptions options;
    options.format = m_formatPopup->currentIndex() == 1 ? ExportImageFormat::jpeg : ExportImageFormat::png;
    options.scope
        = m_scopePopup->currentIndex() == 1 ? BoardExportScope::currentView : BoardExportScope::entireBoard;
    // A popup with no current row has index -1, which the clamp turns into scale 1; the last row,
    // index 3, gives 4.
    options.scale = std::clamp(m_scalePopup->currentIndex(), 0, maxScale - 1) + 1;
    options.background = ExportBackgrounds::fromRaw(m_backgroundPopup->currentIndex())
                             .value_or(BoardExportBackground::board);
    // A disabled checkbox can still be checked, so it counts only while there is a selection.
    options.selectionOnly = m_selectionCheckbox->isChecked() && m_selectionCheckbox->isEnabled();
    return options;
}

void BoardExportOptionsView::controlChanged(QObject* sender)
{
    const BoardExportOptions now = options();
    const bool clash
        = now.format == ExportImageFormat::jpeg && now.background == BoardExportBackground::transparent;
    // JPEG has no alpha: whichever of the two was chosen last wins and the other gives way.
    if (clash && sender == m_formatPopup)
        m_backgroundPopup->setCurrentIndex(int(BoardExportBackground::board));
    if (clash && sender == m_backgroundPopup)
        m_formatPopup->setCurrentIndex(int(ExportImageFormat::png));
    // The options are read again because `now` predates the correction: choosing a transparent
    // background under JPEG switches the format to PNG, and PNG is what the owner must hear.
    if (onFormatChange)
        onFormatChange(options().format);
}

} // namespace mosaro
