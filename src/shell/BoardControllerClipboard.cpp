// Item copy and paste, and what a drop on the board brings.
#include "shell/BoardController.h"

#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "platform/Pasteboard.h"
#include "shell/ItemClipboard.h"
#include "shell/PasteboardReading.h"

namespace mosaro {

namespace {

// Every paste of board items lands here, past the centre of the visible board.
constexpr double pasteOffset = 24;

} // namespace

std::shared_ptr<Pasteboard> BoardController::pasteboard() const
{
    return m_pasteboard ? m_pasteboard : Pasteboard::general();
}

void BoardController::copySelection()
{
    const std::vector<BoardItemPtr> items = activeItems();
    if (items.empty())
        return;
    // Both representations are made before the clipboard is touched, so a copy that cannot make
    // either leaves what the user copied before.
    const std::vector<Pasteboard::Representation> representations = ItemClipboard::representations(items);
    if (representations.empty()) {
        toast(QStringLiteral("Nothing was copied"));
        return;
    }
    pasteboard()->setContents(representations);
    toast(ItemClipboard::copiedMessage(items));
}

void BoardController::paste()
{
    const std::shared_ptr<Pasteboard> board = pasteboard();
    std::optional<std::vector<BoardItemPtr>> items
        = ItemClipboard::read(*board, m_document.scene().background);
    // Records that make no item add nothing, and a paste of nothing keeps the redo list.
    if (items && !items->empty()) {
        const QPointF point = visibleBoardCenter() + QPointF(pasteOffset, pasteOffset);
        std::vector<BoardItemPtr> images;
        m_document.edit([&] {
            Scene& scene = m_document.scene();
            scene.selection.clear();
            for (const BoardItemPtr& item : *items) {
                item->setCenter(point);
                scene.items.push_back(item);
                scene.selection.insert(item->id());
                if (item->kind() == ItemKind::image)
                    images.push_back(item);
            }
        });
        autoplayAnimated(*items);
        revealInFocus(images);
        return;
    }
    const PasteboardReading::Actions actions{
        [this](const QList<QUrl>& urls, bool notify, std::vector<ImageRef> otherwise) {
            return load(urls, notify, std::move(otherwise));
        },
        [this](const std::vector<ImageRef>& images) { add(images); }};
    if (!PasteboardReading::pasteForeign(*board, actions))
        toast(QStringLiteral("Nothing to paste"));
}

bool BoardController::acceptDrop(const Pasteboard& pasteboard, QPointF)
{
    // The point is where the drop landed; imports gather at the centre of the visible board.
    const PasteboardReading::Actions actions{
        [this](const QList<QUrl>& urls, bool notify, std::vector<ImageRef> otherwise) {
            return load(urls, notify, std::move(otherwise));
        },
        [this](const std::vector<ImageRef>& images) { add(images); }};
    return PasteboardReading::acceptDrop(pasteboard, actions);
}

} // namespace mosaro
