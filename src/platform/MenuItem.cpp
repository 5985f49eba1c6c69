/*
 * Holds the state of a menu entry and mirrors its enabled and check flags into the Qt actions
 * registered with it. Triggering does not look at the enabled flag, so that test is left to the
 * caller.
 */
#include "platform/MenuItem.h"

#include "platform/Menu.h"

#include <QAction>
#include <algorithm>

namespace mosaro {

MenuItem::MenuItem(QString title)
    : m_title(std::move(title))
{
}

MenuItemPtr MenuItem::separator()
{
    auto item = make();
    item->m_separator = true;
    return item;
}

void MenuItem::setTitle(const QString& title)
{
    m_title = title;
    syncActions();
}

void MenuItem::setKeyEquivalent(KeyEquivalent equivalent)
{
    m_keyEquivalent = std::move(equivalent);
}

void MenuItem::setTarget(QObject* target)
{
    m_target = target;
    // Kept apart from the weak pointer, which turns null when the target dies, to tell a lost
    // target from one never set.
    m_hasTarget = target != nullptr;
}

void MenuItem::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    syncActions();
}

void MenuItem::setChecked(bool checked)
{
    if (m_checked == checked)
        return;
    m_checked = checked;
    syncActions();
}

bool MenuItem::trigger()
{
    if (!m_action || targetIsGone())
        return false;
    // The action may rebuild the menu that holds this item; keep the item alive while it runs.
    Action action = m_action;
    // Running a copy lets the action replace or clear the item's stored function meanwhile.
    action(*this);
    return true;
}

void MenuItem::attachAction(QAction* action)
{
    std::erase_if(m_actions, [](const QPointer<QAction>& a) { return a.isNull(); });
    if (std::find(m_actions.begin(), m_actions.end(), action) == m_actions.end())
        m_actions.emplace_back(action);
}

void MenuItem::detachAction(QAction* action)
{
    std::erase_if(m_actions, [action](const QPointer<QAction>& a) { return a.isNull() || a == action; });
}

void MenuItem::syncActions()
{
    for (const auto& action : m_actions) {
        if (!action)
            continue;
        action->setEnabled(m_enabled);
        // Checkable follows the check state, so an unchecked item shows as a plain entry.
        action->setCheckable(m_checked);
        action->setChecked(m_checked);
    }
}

} // namespace mosaro
