/*
 * Finds menu items, decides whether they are enabled and runs them from the keyboard. An update
 * checks a whole menu between a begin and an end call to the targets, while a key press checks
 * just the item it found, without those calls. Both use the same static check, which writes its
 * answer into the item's enabled flag.
 */
#include "platform/Menu.h"

#include "platform/MenuTarget.h"

#include <QPointer>
#include <algorithm>
#include <vector>

namespace mosaro {

MenuItemPtr Menu::addItem(MenuItemPtr item)
{
    m_items.push_back(item);
    return item;
}

MenuItemPtr Menu::itemWithTitle(const QString& title) const
{
    for (const auto& item : m_items)
        if (!item->isSeparator() && item->title() == title)
            return item;
    return nullptr;
}

MenuItemPtr Menu::itemWithSubmenuTitled(const QString& title) const
{
    for (const auto& item : m_items)
        if (item->submenu() && item->submenu()->title() == title)
            return item;
    return nullptr;
}

void Menu::validate(MenuItem& item)
{
    if (item.isSeparator())
        return;
    if (!item.hasAction()) {
        // A submenu holder keeps the flag its owner set; a plain label can never be chosen.
        if (!item.submenu())
            item.setEnabled(false);
        return;
    }
    if (!item.hasTarget()) {
        item.setEnabled(true);
        return;
    }
    auto* target = dynamic_cast<MenuTarget*>(item.target());
    if (!target) {
        // A destroyed target reads as null and ends here too, disabling the item; a living object
        // that is no MenuTarget enables it.
        item.setEnabled(!item.targetIsGone());
        return;
    }
    item.setEnabled(target->validateMenuItem(item));
}

void Menu::update()
{
    if (!m_autoenables)
        return;
    // Copy: a target may rebuild menus while it validates.
    const auto items = m_items;
    // Weak pointers, because a target may be destroyed during validation. Ten items sharing one
    // target give one entry, so one begin and one end call.
    std::vector<QPointer<QObject>> targets;
    for (const auto& item : items) {
        QObject* object = item->hasTarget() ? item->target() : nullptr;
        if (!object || !dynamic_cast<MenuTarget*>(object))
            continue;
        if (std::find(targets.begin(), targets.end(), object) == targets.end()) {
            targets.emplace_back(object);
            dynamic_cast<MenuTarget*>(object)->menuValidationWillBegin();
        }
    }
    for (const auto& item : items)
        validate(*item);
    for (const auto& target : targets)
        if (target)
            dynamic_cast<MenuTarget*>(target.data())->menuValidationDidEnd();
}

namespace {

struct Found
{
    Menu* menu = nullptr;
    MenuItemPtr item;
};

// Searches depth first, and the first match ends the search even when it is disabled and a later
// item has the same key.
Found find(Menu& menu, const KeyEquivalent& pressed)
{
    for (const auto& item : menu.items()) {
        if (item->isSeparator())
            continue;
        if (item->keyEquivalent().matches(pressed))
            return {&menu, item};
        if (item->submenu()) {
            Found inner = find(*item->submenu(), pressed);
            if (inner.item)
                return inner;
        }
    }
    return {};
}

} // namespace

MenuItemPtr Menu::itemForKeyEquivalent(const KeyEquivalent& pressed) const
{
    return find(const_cast<Menu&>(*this), pressed).item;
}

bool Menu::performKeyEquivalent(const KeyEquivalent& pressed, bool isAutoRepeat)
{
    Found found = find(*this, pressed);
    if (!found.item)
        return false;
    // The flag of the menu that directly holds the item counts, not that of the menu the search
    // began in.
    if (found.menu->autoenablesItems())
        validate(*found.item);
    if (!found.item->isEnabled())
        return false;
    // Tested after the enabled state, so a repeat on a disabled item is still left to others.
    if (isAutoRepeat && !found.item->repeatsWithKey())
        return true;
    return found.item->trigger();
}

} // namespace mosaro
