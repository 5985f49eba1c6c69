#include "board/PlaybackEngine.h"
#include "board/AnimatedImage.h"
#include "board/Scene.h"
#include "platform/GifWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <gtest/gtest.h>
#include <memory>

using namespace mosaro;

namespace {

BoardItemPtr animatedItem(int frames, double delay = 0.1)
{
    std::vector<QColor> colors;
    for (int i = 0; i < frames; ++i)
        colors.push_back(QColor::fromHsv(i * 60 % 360, 200, 200));
    const auto bytes = GifWriter::solidFrames(QSize(4, 4), colors, delay);
    auto item = BoardItem::make(ItemKind::image);
    if (bytes)
        item->setAnimation(AnimatedImage::make(*bytes));
    return item;
}

// The board controller's part, recording what the engine reports.
class TestOwner : public PlaybackEngineOwner
{
public:
    Scene scene;
    std::vector<ItemID> advanced;
    int stateChanges = 0;

    const Scene* playbackScene() const override { return &scene; }
    void playbackDidAdvance(const BoardItemPtr& item) override { advanced.push_back(item->id()); }
    void playbackStateDidChange() override { ++stateChanges; }
};

class QObjectOwner : public QObject, public TestOwner
{
};

struct Fixture
{
    double now = 100;
    PlaybackEngine engine{[this] { return now; }};
    TestOwner owner;
    Fixture() { engine.setController(&owner); }
};

} // namespace

TEST(PlaybackEngine, PlayStartsOnlyAnimationsThatAreNotPlaying)
{
    Fixture f;
    const auto still = BoardItem::make(ItemKind::image);
    const auto anim = animatedItem(5, 0.1);
    ASSERT_TRUE(PlaybackEngine::isPlayable(*anim));
    ASSERT_FALSE(PlaybackEngine::isPlayable(*still));
    f.owner.scene.items = {still, anim};

    f.engine.play({still, anim});
    EXPECT_TRUE(f.engine.isRunning());
    EXPECT_TRUE(f.engine.isPlaying(anim));
    EXPECT_FALSE(f.engine.isPlaying(still));
    EXPECT_EQ(f.owner.stateChanges, 1);
    EXPECT_NEAR(*f.engine.deadline(anim->id()), 100.1, 1e-9);
    EXPECT_TRUE(f.engine.hasPendingTimer());
    EXPECT_EQ(f.engine.timerInterval(), 100);

    f.engine.play({anim, still});
    EXPECT_EQ(f.owner.stateChanges, 1) << "nothing new started, nothing reported";

    // A mixed list is paused whole; pausing what does not play reports nothing.
    const auto other = animatedItem(3);
    f.engine.toggle({other, anim});
    EXPECT_FALSE(f.engine.isRunning());
    EXPECT_FALSE(f.engine.hasPendingTimer());
    EXPECT_EQ(f.owner.stateChanges, 2);
    f.engine.pause({other, anim});
    EXPECT_EQ(f.owner.stateChanges, 2);
    f.engine.toggle({other, anim});
    EXPECT_TRUE(f.engine.isPlaying(other) && f.engine.isPlaying(anim));
}

TEST(PlaybackEngine, StepMovesAndPauses)
{
    Fixture f;
    const auto anim = animatedItem(5);
    const auto still = BoardItem::make(ItemKind::image);
    f.engine.play({anim});
    const int before = f.owner.stateChanges;

    f.engine.step(-1, {anim, still});
    EXPECT_EQ(anim->frameIndex(), 4);
    EXPECT_FALSE(f.engine.isPlaying(anim));
    EXPECT_EQ(f.owner.advanced, std::vector<ItemID>{anim->id()});
    EXPECT_EQ(f.owner.stateChanges, before + 2) << "the pause and the step";

    f.engine.step(3, {anim});
    EXPECT_EQ(anim->frameIndex(), 2);
    f.engine.step(1, {still});
    EXPECT_EQ(f.owner.advanced.size(), 2u) << "a still image is not stepped";
}

TEST(PlaybackEngine, IntervalsAndSpeed)
{
    struct Case
    {
        double delay;
        double speed;
        double interval;
    };
    const Case cases[]
        = {{0.1, 1, 0.1}, {0.1, 2, 0.05}, {0.1, 0.1, 1.0}, {0.01, 4, 0.0025}, {0.5, 0.001, 50}};
    for (const Case& c : cases) {
        const auto item = animatedItem(2, c.delay);
        item->setPlaybackSpeed(c.speed);
        EXPECT_NEAR(PlaybackEngine::interval(*item), c.interval, 1e-9) << c.delay << " " << c.speed;
    }

    Fixture f;
    const auto anim = animatedItem(3, 0.1);
    const auto still = BoardItem::make(ItemKind::image);
    f.engine.play({anim});
    f.now += 0.02; // 0.08 s of the frame left
    f.engine.setSpeed(2, {anim, still});
    EXPECT_DOUBLE_EQ(anim->playbackSpeed(), 2);
    EXPECT_DOUBLE_EQ(still->playbackSpeed(), 1);
    EXPECT_NEAR(*f.engine.deadline(anim->id()) - f.now, 0.04, 1e-9);

    const std::pair<double, double> clamps[]
        = {{10, 4}, {100, PlaybackEngine::speedRange.upperBound}, {0.01, 0.1}, {-1, 0.1}};
    for (const auto& [asked, stored] : clamps) {
        f.engine.setSpeed(asked, {anim});
        EXPECT_DOUBLE_EQ(anim->playbackSpeed(), stored) << asked;
    }
    const int before = f.owner.stateChanges;
    f.engine.setSpeed(2, {});
    EXPECT_EQ(f.owner.stateChanges, before + 1) << "an empty list still reports";
}

TEST(PlaybackEngine, TickAdvancesDueItemsByOneFrame)
{
    Fixture f;
    const auto fast = animatedItem(3, 0.05);
    const auto slow = animatedItem(4, 0.5);
    f.owner.scene.items = {fast, slow};
    f.engine.play({fast, slow});
    EXPECT_EQ(f.engine.timerInterval(), 50) << "the timer is set for the earliest deadline";

    f.now += 0.0496; // within the slack of the deadline
    f.engine.tick();
    EXPECT_EQ(fast->frameIndex(), 1);
    EXPECT_EQ(slow->frameIndex(), 0);
    EXPECT_NEAR(*f.engine.deadline(fast->id()), 100.1, 1e-9)
        << "the next frame follows the deadline, not the tick";

    // A tick late by less than a frame keeps the pace: the next deadline follows the one missed.
    f.now = 100.13;
    f.engine.tick();
    EXPECT_EQ(fast->frameIndex(), 2);
    EXPECT_NEAR(*f.engine.deadline(fast->id()), 100.15, 1e-9);
    f.now = 100.15;
    f.engine.tick();
    EXPECT_EQ(fast->frameIndex(), 0);
    EXPECT_EQ(slow->frameIndex(), 0);

    // A very late tick still moves each due item by exactly one frame, counted from now.
    f.now += 30;
    f.owner.advanced.clear();
    const int before = f.owner.stateChanges;
    f.engine.tick();
    EXPECT_EQ(fast->frameIndex(), 1);
    EXPECT_EQ(slow->frameIndex(), 1);
    EXPECT_EQ(f.owner.advanced.size(), 2u);
    EXPECT_EQ(f.owner.stateChanges, before + 1);
    EXPECT_NEAR(*f.engine.deadline(slow->id()), f.now + 0.5, 1e-9);

    f.now += 0.05;
    f.engine.tick();
    EXPECT_EQ(fast->frameIndex(), 2);
    f.now += 0.05;
    f.engine.tick();
    EXPECT_EQ(fast->frameIndex(), 0) << "after the last frame comes frame 0";

    // A tick with nothing due moves nothing and reports nothing.
    const int quiet = f.owner.stateChanges;
    f.engine.tick();
    EXPECT_EQ(f.owner.stateChanges, quiet);
    EXPECT_TRUE(f.engine.hasPendingTimer());
}

TEST(PlaybackEngine, ItemsLeavingTheBoard)
{
    Fixture f;
    const auto a = animatedItem(3, 0.1);
    const auto b = animatedItem(3, 0.1);
    f.owner.scene.items = {a, b};
    f.engine.play({a, b});

    // Pruned: the other keeps playing, and the prune itself reports nothing.
    f.owner.scene.items = {b};
    const int before = f.owner.stateChanges;
    f.engine.prune({b->id()});
    EXPECT_FALSE(f.engine.isPlaying(a));
    EXPECT_TRUE(f.engine.isPlaying(b));
    EXPECT_EQ(f.owner.stateChanges, before);

    // Not pruned: the id goes at its next tick.
    f.owner.scene.items = {};
    f.now += 0.2;
    f.engine.tick();
    EXPECT_FALSE(f.engine.isRunning());
    EXPECT_FALSE(f.engine.hasPendingTimer());
    EXPECT_EQ(b->frameIndex(), 0);

    // An item whose animation was taken away is dropped too.
    f.owner.scene.items = {a};
    f.engine.play({a});
    a->setAnimation(nullptr);
    f.now += 0.2;
    f.engine.tick();
    EXPECT_FALSE(f.engine.isRunning());
}

TEST(PlaybackEngine, ItemsThatComeBackPlayAgain)
{
    Fixture f;
    const auto pruned = animatedItem(3, 0.1);
    const auto ticked = animatedItem(3, 0.1);
    const auto paused = animatedItem(3, 0.1);
    f.owner.scene.items = {pruned, ticked, paused};
    f.engine.play({pruned, ticked});

    // One leaves by a prune, one is found missing at a tick; the paused one leaves too.
    f.owner.scene.items = {ticked};
    f.engine.prune({ticked->id()});
    f.owner.scene.items = {};
    f.now += 0.2;
    f.engine.tick();
    ASSERT_FALSE(f.engine.isRunning());

    // They come back as copies with the same ids, as undo and redo restore them.
    const auto prunedBack = pruned->copy();
    const auto tickedBack = ticked->copy();
    const auto pausedBack = paused->copy();
    f.owner.scene.items = {prunedBack, tickedBack, pausedBack};
    f.engine.resumeReturned(f.owner.scene.items);
    EXPECT_TRUE(f.engine.isPlaying(prunedBack));
    EXPECT_TRUE(f.engine.isPlaying(tickedBack));
    EXPECT_FALSE(f.engine.isPlaying(pausedBack)) << "an item paused when it left stays paused";
    EXPECT_TRUE(f.engine.hasPendingTimer());
    f.now += 0.2;
    f.engine.tick();
    EXPECT_EQ(prunedBack->frameIndex(), 1);

    // Stopping everything (a new document) forgets what left while playing.
    f.owner.scene.items = {};
    f.engine.prune({});
    f.engine.stopAll();
    f.owner.scene.items = {prunedBack};
    f.engine.resumeReturned(f.owner.scene.items);
    EXPECT_FALSE(f.engine.isRunning());
}

TEST(PlaybackEngine, OwnerGoneAndStopAll)
{
    double now = 0;
    PlaybackEngine engine([&] { return now; });
    const auto anim = animatedItem(3, 0.1);
    {
        auto owner = std::make_unique<QObjectOwner>();
        owner->scene.items = {anim};
        engine.setController(owner.get());
        engine.play({anim});
        EXPECT_EQ(owner->stateChanges, 1);
    }
    // The owner was destroyed: no calls reach it, and its items are dropped at the tick.
    EXPECT_EQ(engine.controller(), nullptr);
    now += 1;
    engine.tick();
    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(anim->frameIndex(), 0);

    TestOwner owner;
    engine.setController(&owner);
    engine.play({anim});
    const int before = owner.stateChanges;
    engine.stopAll();
    EXPECT_FALSE(engine.isRunning());
    EXPECT_FALSE(engine.hasPendingTimer());
    EXPECT_EQ(owner.stateChanges, before) << "stopping reports nothing";
}

TEST(PlaybackEngine, TimerFiresOnTheMediaClock)
{
    PlaybackEngine engine;
    TestOwner owner;
    engine.setController(&owner);
    const auto anim = animatedItem(4, 0.02);
    owner.scene.items = {anim};
    // Started before the engine reads its clock, so a pause between the two cannot shorten it.
    QElapsedTimer elapsed;
    elapsed.start();
    engine.play({anim});
    while (anim->frameIndex() < 3 && elapsed.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_GE(anim->frameIndex(), 3);
    // Three frames of 20 ms each cannot have passed sooner than 60 ms.
    EXPECT_GE(elapsed.elapsed(), 55);
    engine.stopAll();
}
