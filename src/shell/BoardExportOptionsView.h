#pragma once

#include "board/BoardExportOptions.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;

namespace mosaro {

// The options below the Export Board save panel: format, area, scale, background and whether only
// the selection goes out. It keeps JPEG and a transparent background from being chosen together
// and tells its owner the chosen format after every change, so the panel can follow with its file
// type and name.
class BoardExportOptionsView : public QWidget
{
    Q_OBJECT
public:
    // `selectionCount` is the number of selected exportable items; `format` is shown first.
    BoardExportOptionsView(int selectionCount, ExportImageFormat format, QWidget* parent = nullptr);

    static constexpr int maxScale = 4;
    static constexpr int margin = 16;
    static constexpr int rowSpacing = 8;
    static constexpr int columnSpacing = 10;
    static constexpr double labelFontSize = 13;

    // The options the controls show now.
    BoardExportOptions options() const;
    // Called with the chosen format after every change of any control.
    std::function<void(ExportImageFormat)> onFormatChange;

    QComboBox* formatPopup() const { return m_formatPopup; }
    QComboBox* scopePopup() const { return m_scopePopup; }
    QComboBox* scalePopup() const { return m_scalePopup; }
    QComboBox* backgroundPopup() const { return m_backgroundPopup; }
    QCheckBox* selectionCheckbox() const { return m_selectionCheckbox; }

private:
    void controlChanged(QObject* sender);

    QComboBox* m_formatPopup = nullptr;
    QComboBox* m_scopePopup = nullptr;
    QComboBox* m_scalePopup = nullptr;
    QComboBox* m_backgroundPopup = nullptr;
    QCheckBox* m_selectionCheckbox = nullptr;
};

} // namespace mosaro
