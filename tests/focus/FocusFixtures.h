#pragma once

#include "board/BoardItem.h"
#include "board/Scene.h"
#include "focus/FocusView.h"
#include "platform/Image.h"
#include "platform/ModifierState.h"
#include "platform/SettingsStore.h"
#include "shell/BoardController.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>

namespace mosaro::FocusFixtures {

// An image item holding a plain picture of that pixel size.
inline BoardItemPtr image(int width = 400, int height = 300, QColor color = QColor(60, 120, 200))
{
    QImage pixels(width, height, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(color);
    auto item = BoardItem::make(ItemKind::image);
    item->setImage(Image::fromPixels(pixels));
    item->setSize(QSizeF(width, height));
    return item;
}

// A board window in Focus mode over images A, B, C and D (stacking order) with a note on top;
// the settings are a fresh private store and the pointer is inside the window.
class FocusWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SettingsStore::shared().usePrivateStore();
        ModifierState::setForTesting(ModifierFlags());
        controller = std::make_unique<BoardController>();
        for (int i = 0; i < 4; ++i) {
            images.push_back(image(400, 300, QColor::fromHsv(i * 80, 200, 220)));
            controller->scene()->items.push_back(images.back());
        }
        note = BoardItem::make(ItemKind::note);
        note->setText(QStringLiteral("note"));
        controller->scene()->items.push_back(note);
        controller->setMode(2);
        view = controller->focusView();
    }
    void TearDown() override
    {
        ModifierState::setForTesting(std::nullopt);
        controller.reset();
    }

    BoardItemPtr current() const { return view->currentItem(); }
    int currentIndex() const
    {
        for (size_t i = 0; i < images.size(); ++i)
            if (current() == images[i])
                return int(i);
        return -1;
    }

    std::unique_ptr<BoardController> controller;
    FocusView* view = nullptr;
    std::vector<BoardItemPtr> images;
    BoardItemPtr note;
};

} // namespace mosaro::FocusFixtures
