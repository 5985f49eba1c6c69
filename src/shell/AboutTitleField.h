#pragma once

#include <QLabel>
#include <functional>

namespace mosaro {

// A label that works as a link: the pointing hand over its whole area, and a press runs its
// callback and nothing else.
class AboutTitleField : public QLabel
{
    Q_OBJECT
public:
    explicit AboutTitleField(const QString& text, QWidget* parent = nullptr);

    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace mosaro
