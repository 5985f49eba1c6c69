#pragma once

#include "platform/MenuItem.h"

namespace mosaro {

// A menu of our own: a title and its items in order. Validation asks each item's target whether
// the item is available; key equivalents are looked up through the whole tree.
class Menu
{
public:
    explicit Menu(QString title = {})
        : m_title(std::move(title))
    {
    }
    static MenuPtr make(QString title = {}) { return std::make_shared<Menu>(std::move(title)); }

    const QString& title() const { return m_title; }
    const std::vector<MenuItemPtr>& items() const { return m_items; }
    MenuItemPtr addItem(MenuItemPtr item);
    MenuItemPtr addSeparator() { return addItem(MenuItem::separator()); }
    // The first item with this title, searched in this menu only.
    MenuItemPtr itemWithTitle(const QString& title) const;
    // The first item whose submenu has this title, searched in this menu only.
    MenuItemPtr itemWithSubmenuTitled(const QString& title) const;

    // When on (the default), validation decides the enabled state of items with an action; when
    // off, every item keeps the state its builder gave it.
    bool autoenablesItems() const { return m_autoenables; }
    void setAutoenablesItems(bool on) { m_autoenables = on; }

    // Validates the items of this menu (not of its submenus). Items that only hold a submenu keep
    // their own enabled flag; items without a target are enabled; items whose target is a
    // MenuTarget ask it.
    void update();
    static void validate(MenuItem& item);

    // Finds the item bound to this key equivalent anywhere in the tree, validates it and runs it
    // when enabled. True means the key was used; a disabled item leaves the key to others. An
    // auto-repeated press of an item that does not repeat is used up without running it.
    bool performKeyEquivalent(const KeyEquivalent& pressed, bool isAutoRepeat = false);
    MenuItemPtr itemForKeyEquivalent(const KeyEquivalent& pressed) const;

private:
    QString m_title;
    std::vector<MenuItemPtr> m_items;
    bool m_autoenables = true;
};

} // namespace mosaro
