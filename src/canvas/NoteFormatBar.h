#pragma once

#include "canvas/NoteFormatAction.h"
#include "platform/Menu.h"
#include "platform/View.h"

#include <QString>
#include <functional>
#include <vector>

namespace mosaro {

class BoardItem;
class NoteFormatButton;

// The small floating bar at the top of the canvas that shows the font size and alignment of the
// note being edited and offers both in pop-up menus. It never changes a note: each choice goes out
// as one NoteFormatAction, and the bar shows new values only when its owner calls update(note)
// again, so it always shows what the note holds.
class NoteFormatBar : public View
{
    Q_OBJECT
public:
    static constexpr double spacing = 4;
    static constexpr double verticalInset = 5;
    static constexpr double horizontalInset = 8;
    static constexpr double cornerRadius = 8;
    static constexpr double sizeButtonMinimumWidth = 46;
    static constexpr double alignmentButtonMinimumWidth = 58;
    // The gap between a button and the menu it opens.
    static constexpr double menuGap = 4;

    struct AlignmentRow
    {
        const char* title;
        qint64 alignment;
        const char* symbol;
    };
    static const std::vector<AlignmentRow>& alignmentRows();
    // The symbol shown for an alignment; one outside the table shows left's.
    static QString symbolFor(qint64 alignment);
    // "24" for a size within 0.01 of a whole number, else one decimal ("24.5").
    static QString sizeText(double size);
    // The presets, with a size that matches none of them added in order.
    static std::vector<double> menuSizes(double displayed);

    explicit NoteFormatBar(QWidget* parent = nullptr);
    ~NoteFormatBar() override;

    bool isFlipped() const override { return true; }

    std::function<void(const NoteFormatAction&)> onAction;
    // Called when a menu of the bar closes, chosen from or not.
    std::function<void()> onMenuClosed;

    // Shows a note's font size and alignment; with no note nothing changes.
    void update(const BoardItem* note);
    using View::update;
    double displayedFontSize() const { return m_displayedFontSize; }
    qint64 displayedAlignment() const { return m_displayedAlignment; }
    NoteFormatButton* sizeButton() const { return m_sizeButton; }
    NoteFormatButton* alignmentControl() const { return m_alignmentControl; }

    // The bar's size around its two buttons.
    QSizeF fittingSize() const;

    // The two menus as the buttons open them.
    MenuPtr sizeMenu();
    MenuPtr alignmentMenu();
    void sizePressed();
    void alignmentPressed();
    void pickFontSize(double size);
    void pickAlignment(qint64 alignment);

    void layout() override;

private:
    void anchor(const MenuPtr& menu, NoteFormatButton* button);

    NoteFormatButton* m_sizeButton = nullptr;
    double m_displayedFontSize = 16;
    qint64 m_displayedAlignment = NoteAlignment::left;
    NoteFormatButton* m_alignmentControl = nullptr;
};

} // namespace mosaro
