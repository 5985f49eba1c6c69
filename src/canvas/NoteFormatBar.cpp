/*
 * Each of two buttons, when pressed, builds a fresh menu from the displayed size or alignment, and
 * anchor() turns it into a QMenu that pops up under that button. A chosen row goes through
 * pickFontSize or pickAlignment to onAction; the displayed values and the button faces stay as
 * they are until update() is called. The table in alignmentRows() supplies the button's symbol,
 * the menu's rows and the icons anchor() adds, so all three depend on it.
 */
#include "canvas/NoteFormatBar.h"

#include "board/BoardItem.h"
#include "board/NoteStyle.h"
#include "canvas/NoteFormatButton.h"
#include "canvas/ToolbarIcons.h"
#include "platform/CheckMode.h"
#include "platform/Fonts.h"
#include "platform/MenuRenderer.h"

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <algorithm>
#include <cmath>

namespace mosaro {

namespace {

// Shared by the size text, the preset search and the check mark, so a size that counts as a preset
// is also the one checked and is not listed twice.
constexpr double sizeMatch = 0.01;
const QString downTriangle = QStringLiteral("▾");

// alignmentMenu() and anchor() both ask this, so a row loses its title only where anchor() can
// give it an icon.
bool symbolExists(const QString& name)
{
    return QFile::exists(ToolbarIcons::resourcePath(name));
}

} // namespace

const std::vector<NoteFormatBar::AlignmentRow>& NoteFormatBar::alignmentRows()
{
    // This is the menu's order, not that of the raw values: centre, raw value 2, comes second.
    // anchor() pairs rows with menu actions by index.
    static const std::vector<AlignmentRow> rows{
        {"Align Left", NoteAlignment::left, "text.alignleft"},
        {"Align Center", NoteAlignment::center, "text.aligncenter"},
        {"Align Right", NoteAlignment::right, "text.alignright"},
        {"Justify", NoteAlignment::justified, "text.justify"},
    };
    return rows;
}

QString NoteFormatBar::symbolFor(qint64 alignment)
{
    for (const AlignmentRow& row : alignmentRows())
        if (row.alignment == alignment)
            return QString::fromLatin1(row.symbol);
    return QStringLiteral("text.alignleft");
}

QString NoteFormatBar::sizeText(double size)
{
    // 23.995 is 0.005 from 24 and reads "24"; 24.04 is outside the tolerance and reads "24.0".
    const double whole = std::round(size);
    if (std::abs(size - whole) <= sizeMatch)
        return QString::number(qint64(whole));
    return QString::number(size, 'f', 1);
}

std::vector<double> NoteFormatBar::menuSizes(double displayed)
{
    std::vector<double> sizes(NoteStyle::fontSizes.begin(), NoteStyle::fontSizes.end());
    const bool matched = std::any_of(
        sizes.begin(), sizes.end(), [displayed](double s) { return std::abs(s - displayed) <= sizeMatch; });
    // With 24.5 displayed and no preset within 0.01 of it, 24.5 is appended and sorted into place,
    // so the menu has a row to check.
    if (!matched) {
        sizes.push_back(displayed);
        std::sort(sizes.begin(), sizes.end());
    }
    return sizes;
}

NoteFormatBar::NoteFormatBar(QWidget* parent)
    : View(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setBackgroundColor(QColor::fromRgbF(0.12, 0.12, 0.12, 0.94));
    setCornerRadius(cornerRadius);
    setBorder(1, QColor::fromRgbF(1, 1, 1, 0.1));

    m_sizeButton = new NoteFormatButton(this);
    m_sizeButton->setTitle(sizeText(m_displayedFontSize) + QLatin1Char(' ') + downTriangle);
    m_sizeButton->setToolTip(QStringLiteral("Choose font size"));
    m_sizeButton->setAccessibleName(QStringLiteral("Font size"));
    m_sizeButton->setMinimumWidth(sizeButtonMinimumWidth);
    m_sizeButton->setAction([this] { sizePressed(); });
    addSubview(m_sizeButton);

    m_alignmentControl = new NoteFormatButton(this);
    m_alignmentControl->setTitle(downTriangle);
    m_alignmentControl->setToolTip(QStringLiteral("Text alignment"));
    m_alignmentControl->setImage(ToolbarIcons::image(symbolFor(m_displayedAlignment)));
    m_alignmentControl->setTitleFont(Fonts::system(11, QFont::DemiBold));
    m_alignmentControl->setMinimumWidth(alignmentButtonMinimumWidth);
    m_alignmentControl->setAction([this] { alignmentPressed(); });
    addSubview(m_alignmentControl);

    // Comes last because the fitting size is measured from both buttons, with their titles and
    // minimum widths already set.
    setFrameSize(fittingSize());
}

NoteFormatBar::~NoteFormatBar() = default;

void NoteFormatBar::update(const BoardItem* note)
{
    if (!note)
        return;
    m_displayedFontSize = note->fontSize();
    m_displayedAlignment = note->noteAlignment();
    m_alignmentControl->setImage(ToolbarIcons::image(symbolFor(m_displayedAlignment)));
    m_alignmentControl->setAccessibleDescription(QStringLiteral("Text alignment"));
    m_sizeButton->setTitle(sizeText(m_displayedFontSize) + QLatin1Char(' ') + downTriangle);
    // A new title can change the size button's width and so move the button after it. The bar's
    // own frame is not changed here; fittingSize() gives the size that suits the new title.
    setNeedsLayout();
}

QSizeF NoteFormatBar::fittingSize() const
{
    // Must add up the same way as layout(). Button widths of 46 and 58 give 8 + 46 + 4 + 58 + 8 =
    // 124.
    const double width = horizontalInset + m_sizeButton->fittingWidth() + spacing
        + m_alignmentControl->fittingWidth() + horizontalInset;
    return QSizeF(width, verticalInset + NoteFormatButton::height + verticalInset);
}

void NoteFormatBar::layout()
{
    double x = horizontalInset;
    for (NoteFormatButton* button : {m_sizeButton, m_alignmentControl}) {
        const double w = button->fittingWidth();
        button->setFrame(QRectF(x, verticalInset, w, NoteFormatButton::height));
        x += w + spacing;
    }
}

MenuPtr NoteFormatBar::sizeMenu()
{
    auto menu = Menu::make();
    menu->setAutoenablesItems(false);
    for (double size : menuSizes(m_displayedFontSize)) {
        auto item = MenuItem::make(sizeText(size));
        item->setChecked(std::abs(size - m_displayedFontSize) <= sizeMatch);
        // The action carries the exact size, not the rounded text of its title.
        item->setAction([this, size](MenuItem&) { pickFontSize(size); });
        menu->addItem(item);
    }
    return menu;
}

MenuPtr NoteFormatBar::alignmentMenu()
{
    auto menu = Menu::make();
    menu->setAutoenablesItems(false);
    for (const AlignmentRow& row : alignmentRows()) {
        const QString title = QString::fromLatin1(row.title);
        // The symbol stands for the row; without one the row is named.
        auto item = MenuItem::make(symbolExists(QString::fromLatin1(row.symbol)) ? QString() : title);
        // An alignment outside the table leaves every row unchecked, although the button then
        // shows the left symbol.
        item->setChecked(row.alignment == m_displayedAlignment);
        item->setToolTip(title);
        const qint64 alignment = row.alignment;
        item->setAction([this, alignment](MenuItem&) { pickAlignment(alignment); });
        menu->addItem(item);
    }
    return menu;
}

void NoteFormatBar::sizePressed()
{
    anchor(sizeMenu(), m_sizeButton);
}

void NoteFormatBar::alignmentPressed()
{
    const MenuPtr menu = alignmentMenu();
    anchor(menu, m_alignmentControl);
}

void NoteFormatBar::pickFontSize(double size)
{
    if (onAction)
        onAction(NoteFormatAction::size(size));
}

void NoteFormatBar::pickAlignment(qint64 alignment)
{
    if (onAction)
        onAction(NoteFormatAction::align(alignment));
}

void NoteFormatBar::anchor(const MenuPtr& menu, NoteFormatButton* button)
{
    // The check modes never wait for a person: the menu is built but not shown.
    if (CheckMode::isActive())
        return;
    // The menu is placed from the button's frame below, which would be out of date if a layout
    // were still pending.
    layoutIfNeeded();
    QMenu* qmenu = MenuRenderer::makeMenu(menu, this);
    // Each press makes a new menu with the bar as its parent; without this, closed menus would
    // pile up until the bar is destroyed.
    qmenu->setAttribute(Qt::WA_DeleteOnClose);
    connect(qmenu, &QMenu::aboutToHide, this, [this] {
        if (onMenuClosed)
            onMenuClosed();
    });
    // The alignment rows carry their symbols as icons, in the menu's own text colour.
    const QColor ink = qmenu->palette().color(QPalette::WindowText);
    const auto actions = qmenu->actions();
    // Equal counts keep the index valid in both lists. They do not prove which menu this is, as a
    // size menu could have as many rows, so the loop also checks the button.
    if (menu->items().size() == alignmentRows().size()
        && actions.size() == qsizetype(alignmentRows().size())) {
        for (size_t i = 0; i < alignmentRows().size(); ++i) {
            const QString symbol = QString::fromLatin1(alignmentRows()[i].symbol);
            if (!symbolExists(symbol) || button != m_alignmentControl)
                continue;
            const double dpr = devicePixelRatioF();
            // The symbol is rendered in device pixels and then marked with the ratio: at 2 it has
            // twice symbolSide pixels a side but still shows at symbolSide.
            const int side = int(std::ceil(ToolbarIcons::symbolSide * dpr));
            QPixmap pixmap = QPixmap::fromImage(ToolbarIcons::image(symbol)->render(QSize(side, side), ink));
            pixmap.setDevicePixelRatio(dpr);
            actions[qsizetype(i)]->setIcon(QIcon(pixmap));
            actions[qsizetype(i)]->setIconText(QString::fromLatin1(alignmentRows()[i].title));
        }
    }
    const QRectF r = button->frame();
    // Measured after the icons are set, since they can widen the menu.
    const double menuWidth = qmenu->sizeHint().width();
    // Centres the menu under the button: a button from 8 to 54 and a menu 100 wide give 31 - 50 =
    // -19, which lies left of the bar's own edge.
    const double x = menuWidth > 0 ? r.center().x() - menuWidth / 2 : r.left();
    const double y = r.bottom() + menuGap;
    // popup() returns at once; the choice and the closing arrive later through the item's action
    // and aboutToHide.
    qmenu->popup(mapToGlobal(QPointF(x, y).toPoint()));
}

} // namespace mosaro
