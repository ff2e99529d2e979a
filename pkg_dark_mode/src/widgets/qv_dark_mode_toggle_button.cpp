#include <pkg_dark_mode/qv_dark_mode_model.h>
#include <pkg_dark_mode/qv_dark_mode_toggle_button.h>
#include <pkg_icons/qv_icon.h>
#include <pkg_state_management/qv_consumer.h>
#include <pkg_state_management/qv_provider.h>
#include <pkg_themes/qv_keyboard_access.h>
#include <pkg_themes/qv_theme_scope.h>

#include <QAbstractButton>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace qv {

namespace {

// The tap area: the icon with a rectangular highlight while hovered or pressed and no focus
// colour of its own. To accessibility a toggle named "Dark mode", checked while the mode is
// dark, so a screen reader can tell the state and press it.
class ToggleTapArea : public QAbstractButton
{
public:
    ToggleTapArea(QVIcons icon, double size, QWidget *parent)
        : QAbstractButton(parent)
        , m_icon(icon)
        , m_size(size)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
        setCheckable(true);
        setChecked(icon == QVIcons::lightMode);
        setAccessibleName(qvAccessibleText(QVAccessibleText::darkMode, locale()));
        const int side = static_cast<int>(std::ceil(size));
        setFixedSize(side, side);
    }

    QVIcons icon() const { return m_icon; }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LocaleChange) {
            setAccessibleName(qvAccessibleText(QVAccessibleText::darkMode, locale()));
        }
        QAbstractButton::changeEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const auto theme = QVThemeScope::of(this);
        if (isDown()) {
            painter.fillRect(rect(), theme->highlightColor);
        } else if (underMouse()) {
            painter.fillRect(rect(), theme->hoverColor);
        }
        const QColor color = theme->iconTheme.color.value_or(QColor(Qt::black));
        QVIcon::paint(&painter, QRectF(0, 0, m_size, m_size), m_icon, color);
    }

private:
    QVIcons m_icon;
    double m_size;
};

} // namespace

QVDarkModeToggleButton::QVDarkModeToggleButton(QWidget *parent, double size, QVEdgeInsets padding)
    : QWidget(parent)
    , m_size(size)
    , m_padding(padding)
{
    auto *layout = new QVBoxLayout(this);
    const QMarginsF margins = padding.toMargins();
    layout->setContentsMargins(qRound(margins.left()), qRound(margins.top()),
        qRound(margins.right()), qRound(margins.bottom()));
    layout->setSpacing(0);
    attach();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void QVDarkModeToggleButton::attach()
{
    // The consumer looks the model up in the parent chain; a button made before it is placed
    // waits until it sits below the model's provider.
    if (m_attached || !QVProvider<QVDarkModeModel>::nearest(this)) {
        return;
    }
    m_attached = true;
    const double size = m_size;
    auto *consumer = new QVConsumer<QVDarkModeModel>(
        [size](QWidget *context, const std::shared_ptr<QVDarkModeModel> &model, QWidget *) {
            const QVIcons icon =
                model->themeMode() == QVThemeMode::light ? QVIcons::darkMode : QVIcons::lightMode;
            auto *tap = new ToggleTapArea(icon, size, context);
            std::weak_ptr<QVDarkModeModel> weak = model;
            // On every change of its state: a click, a key, and a screen reader's toggle
            // (which changes the state without a click).
            QObject::connect(tap, &QAbstractButton::toggled, tap, [weak] {
                if (auto m = weak.lock()) {
                    m->toggleMode();
                }
            });
            return tap;
        },
        this);
    layout()->addWidget(consumer);
}

bool QVDarkModeToggleButton::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Polish) {
        attach();
    }
    return QWidget::event(event);
}

QSize QVDarkModeToggleButton::sizeHint() const
{
    const QMarginsF margins = m_padding.toMargins();
    return QSize(qRound(m_size + margins.left() + margins.right()),
        qRound(m_size + margins.top() + margins.bottom()));
}

} // namespace qv
