#pragma once

#include <QColor>
#include <QWidget>

namespace qv {

struct QVThemeData;

// The thin vertical line between app-bar actions: 20 wide, a 1-pixel line kept 10 away from the
// top and the bottom; the theme's divider colour in a light theme, its most contrasting black
// or white in a dark one.
class QVAppBarActionsDivider : public QWidget
{
    Q_OBJECT

public:
    explicit QVAppBarActionsDivider(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // The line's colour under `theme`.
    static QColor lineColor(const QVThemeData &theme);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace qv
