#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace mosaro {

// A save panel with an accessory view below its controls, whose name field and file type the
// accessory can change while the panel runs. Runs modally; in the check modes it answers at once
// as if cancelled, unless a test installed an answer.
class SavePanel : public QObject
{
    Q_OBJECT
public:
    explicit SavePanel(QWidget* parent = nullptr);
    ~SavePanel() override;

    void setTitle(const QString& title) { m_title = title; }
    // The folder the panel opens in; empty leaves the toolkit's choice.
    void setDirectory(const QString& folder) { m_directory = folder; }
    QString directory() const { return m_directory; }
    // Shown below the panel's own controls; the panel takes it over while it runs.
    void setAccessoryView(QWidget* view);
    QWidget* accessoryView() const { return m_accessory; }

    // The file name the name field shows (with its extension), now or when the panel opens.
    QString nameFieldStringValue() const;
    void setNameFieldStringValue(const QString& name);
    // The one file type offered: "PNG image (*.png)".
    QString nameFilter() const { return m_nameFilter; }
    void setNameFilter(const QString& filter);
    // The extension (without its dot) given to a name typed without one, before the panel asks
    // whether to replace an existing file, so the question is about the file that is written.
    QString defaultSuffix() const { return m_defaultSuffix; }
    void setDefaultSuffix(const QString& suffix);

    // The chosen file; nothing when cancelled.
    std::optional<QUrl> run();
    // The dialog that run() shows, with the accessory below its controls, sized for a screen
    // that leaves `room` for it: the file list gets a few more rows where there is room and gives
    // way where there is not, so the accessory is always whole in view.
    std::unique_ptr<QFileDialog> makeDialog(QSize room);

    // Answers every panel with this function (which may use the accessory and the fields first)
    // until it is cleared.
    static void setAnswerForTesting(std::function<std::optional<QUrl>(SavePanel&)> answer);

private:
    QPointer<QWidget> m_parent;
    QPointer<QWidget> m_accessory;
    QString m_title;
    QString m_directory;
    QString m_name;
    QString m_nameFilter;
    QString m_defaultSuffix;
    // The dialog while it runs.
    QPointer<QFileDialog> m_dialog;
};

} // namespace mosaro
