#pragma once

#include "platform/KeyEquivalent.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;

namespace mosaro {

class Menu;
class MenuItem;
using MenuItemPtr = std::shared_ptr<MenuItem>;
using MenuPtr = std::shared_ptr<Menu>;

// One entry of a menu of our own: its title, the command id it carries, its key equivalent, the
// object it targets (held weakly), its action, its enabled and check state and its submenu. The
// Qt actions that show it are kept up to date when its state changes.
class MenuItem
{
public:
    using Action = std::function<void(MenuItem&)>;

    explicit MenuItem(QString title = {});
    static MenuItemPtr make(QString title = {}) { return std::make_shared<MenuItem>(std::move(title)); }
    static MenuItemPtr separator();

    bool isSeparator() const { return m_separator; }

    const QString& title() const { return m_title; }
    void setTitle(const QString& title);

    // The command id ("represented object"); items that run no command carry none.
    const std::optional<QString>& commandID() const { return m_commandID; }
    void setCommandID(std::optional<QString> id) { m_commandID = std::move(id); }

    const KeyEquivalent& keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(KeyEquivalent equivalent);

    // The action runs with the item; when a target was set and is gone the item does nothing.
    void setAction(Action action) { m_action = std::move(action); }
    bool hasAction() const { return bool(m_action); }
    void setTarget(QObject* target);
    QObject* target() const { return m_target.data(); }
    bool hasTarget() const { return m_hasTarget; }
    bool targetIsGone() const { return m_hasTarget && m_target.isNull(); }

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);

    // Whether holding the key equivalent runs the item again on every auto-repeat; when not, the
    // repeats are swallowed.
    bool repeatsWithKey() const { return m_repeatsWithKey; }
    void setRepeatsWithKey(bool on) { m_repeatsWithKey = on; }

    const QString& toolTip() const { return m_toolTip; }
    void setToolTip(const QString& tip) { m_toolTip = tip; }

    const MenuPtr& submenu() const { return m_submenu; }
    void setSubmenu(MenuPtr submenu) { m_submenu = std::move(submenu); }

    // Runs the action unless the target is gone; reports whether anything ran.
    bool trigger();

    // The Qt actions that show this item (the renderer registers them, and takes one away when
    // it shows another item instead).
    void attachAction(QAction* action);
    void detachAction(QAction* action);

private:
    void syncActions();

    QString m_title;
    bool m_separator = false;
    std::optional<QString> m_commandID;
    KeyEquivalent m_keyEquivalent;
    Action m_action;
    QPointer<QObject> m_target;
    bool m_hasTarget = false;
    bool m_enabled = true;
    bool m_checked = false;
    bool m_repeatsWithKey = true;
    QString m_toolTip;
    MenuPtr m_submenu;
    std::vector<QPointer<QAction>> m_actions;
};

} // namespace mosaro
