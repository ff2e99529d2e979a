/*
 * Stacks an app bar over a body inside a consumer of the scaffold model, and paints the page
 * background behind them. The members serve the getters, while the builder works with guarded
 * copies of the same pointers.
 */
#include "qv_scaffold_accessibility_p.h"

#include <pkg_application_scaffold/qv_app_bar.h>
#include <pkg_application_scaffold/qv_scaffold.h>
#include <pkg_application_scaffold/qv_scaffold_model.h>
#include <pkg_state_management/qv_consumer.h>
#include <pkg_themes/qv_theme_scope.h>

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace qv {

QVScaffold::QVScaffold(QVAppBar *appBar, QWidget *body, QWidget *parent)
    : QWidget(parent)
    , m_appBar(appBar)
    , m_body(body)
{
    installScaffoldAccessibility();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A QPointer becomes null when its widget is destroyed, so a later build skips that widget
    // instead of using a dangling pointer.
    QPointer<QVAppBar> bar = appBar;
    QPointer<QWidget> content = body;
    // The page is rebuilt with the scaffold model; a rebuild moves the same app bar and body into
    // the new page before the old one goes.
    auto *consumer = new QVConsumer<QVScaffoldModel>(
        [bar, content](QWidget *context, const std::shared_ptr<QVScaffoldModel> &, QWidget *) {
            auto *page = new QWidget(context);
            auto *column = new QVBoxLayout(page);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            if (bar) {
                column->addWidget(bar);
            }
            if (content) {
                // The stretch factor gives the body all the height the bar leaves.
                column->addWidget(content, 1);
            } else {
                // Without a body, the stretch keeps the bar at the top.
                column->addStretch(1);
            }
            return page;
        },
        this);
    layout->addWidget(consumer);
}

void QVScaffold::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Shows wherever the bar and the body paint nothing themselves.
    painter.fillRect(rect(), QVThemeScope::of(this)->scaffoldBackgroundColor);
}

} // namespace qv
