#include "interaction_checks/InteractionContext.h"

#include "platform/ApplicationMenu.h"
#include "platform/Menu.h"
#include "selfcheck/UITestLookups.h"
#include "shell/AboutTitleField.h"
#include "shell/BoardController.h"
#include "shell/ShortcutEditorController.h"
#include "stores/Commands.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <map>

namespace mosaro::InteractionGroups {

namespace {

// The order of the menu bar by command category; ranks may repeat but never fall.
const std::map<QString, int>& menuBarRanks()
{
    // Built on the first call and then shared, so the returned reference stays valid.
    static const std::map<QString, int> ranks{
        {QStringLiteral("App"), 0},
        {QStringLiteral("File"), 1},
        {QStringLiteral("Edit"), 2},
        {QStringLiteral("Images"), 3},
        {QStringLiteral("Board"), 4},
        {QStringLiteral("Playback"), 5},
        {QStringLiteral("Window"), 6},
    };
    return ranks;
}

// No main menu gives an empty list, so the caller can search the result without a null test.
std::vector<MenuItemPtr> mainMenuItems()
{
    const MenuPtr main = ApplicationMenu::mainMenu();
    return main ? main->items() : std::vector<MenuItemPtr>{};
}

// A label counts only when it holds a pixmap; text labels and other kinds of object do not.
bool isImageView(QObject* child)
{
    auto* label = qobject_cast<QLabel*>(child);
    return label && !label->pixmap().isNull();
}

} // namespace

void menuBar(InteractionContext& context)
{
    BoardController& controller = context.controller;
    // Owned by the shared state, so the editor lives on after this function returns.
    context.state.shortcutEditor = std::make_unique<ShortcutEditorController>(&controller);
    const QStringList rowIDs = context.state.shortcutEditor->commandIDsForTesting();

    // One rank for each command that has both a known spec and a ranked category; others are left
    // out and cannot break the order.
    std::vector<int> ranks;
    for (const QString& id : rowIDs) {
        const auto spec = Commands::spec(id);
        if (!spec)
            continue;
        const auto rank = menuBarRanks().find(spec->category);
        if (rank != menuBarRanks().end())
            ranks.push_back(rank->second);
    }
    // Rows from File, File, Edit and Board give 1, 1, 2, 4 and pass; Edit before File gives 2, 1
    // and fails. An empty list would also count as sorted.
    context.check([&] { return std::is_sorted(ranks.begin(), ranks.end()); },
        QStringLiteral("shortcut editor follows the menu-bar order"));

    context.check(
        [&] {
            // The item has to exist and also be aimed at this controller; a matching title with
            // another target fails.
            const MenuPtr help = ApplicationMenu::helpMenu();
            const MenuItemPtr feedback
                = help ? UITestLookups::itemTitled(help->items(), QStringLiteral("Send Feedback…")) : nullptr;
            return feedback && feedback->target() == &controller;
        },
        QStringLiteral("Help menu offers feedback"));

    // Found once for both checks below, and each of them fails if it is missing.
    const MenuItemPtr appMenu = UITestLookups::applicationMenuItem(mainMenuItems());
    context.check(
        [&] {
            const MenuItemPtr update = appMenu
                ? UITestLookups::itemTitled(appMenu->submenu()->items(), QStringLiteral("Check for Updates…"))
                : nullptr;
            return update && update->target() == &controller;
        },
        QStringLiteral("app menu offers a manual update check"));
    context.check(
        [&] {
            // Testing the menu first keeps a missing application menu from passing as one without
            // a shortcuts item.
            return appMenu
                && !UITestLookups::itemWithCommand(appMenu->submenu()->items(), QStringLiteral("shortcuts"));
        },
        QStringLiteral("app menu keeps shortcuts in Settings"));
}

void aboutWindow(InteractionContext& context)
{
    BoardController& controller = context.controller;
    controller.showAboutForTesting();
    QWidget* about = controller.aboutWindowForTesting();
    // Everything after this reads through the pointer, so a window that did not open is reported
    // and the group stops.
    if (!about) {
        context.fail(QStringLiteral("About window opens"));
        return;
    }
    // The window is its own content view: its layout holds the labels directly.
    QWidget* content = about;

    context.check([&] { return about->windowTitle() == QStringLiteral("About Mosaro"); },
        QStringLiteral("About window opens"));
    context.check(
        [&] {
            // Lists direct children only, which is enough because the labels sit directly in the
            // window. The local copy gives begin and end the same list.
            const auto children = content->children();
            return std::none_of(children.begin(), children.end(), isImageView);
        },
        QStringLiteral("About window has no icon"));
    // The frame geometry includes the title bar, so the limit of 260 applies to the whole window.
    context.check(
        [&] { return about->frameGeometry().height() <= 260; }, QStringLiteral("About window is compact"));

    const std::vector<QWidget*> fields = UITestLookups::textFields(content);
    const QStringList strings = UITestLookups::stringsOf(fields);
    // Compares whole strings: a longer text that merely includes the name does not satisfy this.
    context.check(
        [&] { return strings.contains(QStringLiteral("Mosaro")); }, QStringLiteral("About shows the title"));
    context.check(
        [&] {
            // Matches the opening words alone, so the rest of the description can change without
            // failing the check.
            return std::any_of(strings.begin(), strings.end(), [](const QString& text) {
                return text.startsWith(QStringLiteral("Mosaro is a reference board"));
            });
        },
        QStringLiteral("About shows the description"));
    context.check([&] { return strings.contains(BoardController::copyrightLine()); },
        QStringLiteral("About shows the copyright"));
    // The prefix and number must form one label: a version of 1.2 has to appear as "v1.2".
    context.check([&] { return strings.contains(QStringLiteral("v") + BoardController::marketingVersion()); },
        QStringLiteral("About shows the version"));

    AboutTitleField* link = nullptr;
    for (QWidget* field : fields) {
        // The assignment inside the condition is intended. A failed cast stores null, so the
        // pointer is null after the loop when no field is a link.
        if ((link = qobject_cast<AboutTitleField*>(field)))
            break;
    }
    context.check([&] { return link != nullptr; }, QStringLiteral("About title is a link"));
    if (link) {
        // Pressed with an action that only notes the press, so nothing is opened.
        const auto kept = link->onClick;
        bool pressed = false;
        link->onClick = [&pressed] { pressed = true; };
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 0), link->mapToGlobal(QPointF(0, 0)),
            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        press.setTimestamp(0);
        // sendEvent delivers before it returns, so the flag is already settled on the next line.
        QCoreApplication::sendEvent(link, &press);
        // The temporary action refers to a local variable, so the original must be put back before
        // that variable goes away.
        link->onClick = kept;
        context.check([&] { return pressed; }, QStringLiteral("About title opens the website"));
    }
    about->close();
}

} // namespace mosaro::InteractionGroups
