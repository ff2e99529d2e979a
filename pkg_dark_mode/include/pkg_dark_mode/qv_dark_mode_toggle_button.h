#pragma once

#include <pkg_themes/qv_theme_data.h>

#include <QWidget>

namespace qv {

class QVDarkModeModel;

// The app bar's switch between light and dark: shows the dark-mode icon while the mode is light
// and the light-mode icon otherwise; a click (or Space/Enter when focused) toggles the
// QVDarkModeModel provided above it. It finds the model once it sits below the model's provider
// (at construction, or when it is placed there later).
class QVDarkModeToggleButton : public QWidget
{
    Q_OBJECT

public:
    explicit QVDarkModeToggleButton(QWidget *parent = nullptr, double size = 24,
        QVEdgeInsets padding = QVEdgeInsets::only(0, 0, 12, 0));

    double iconSize() const { return m_size; }

    const QVEdgeInsets &padding() const { return m_padding; }

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;

private:
    void attach();

    double m_size;
    QVEdgeInsets m_padding;
    bool m_attached = false;
};

} // namespace qv
