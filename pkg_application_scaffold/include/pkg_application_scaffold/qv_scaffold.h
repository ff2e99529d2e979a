#pragma once

#include <QWidget>

namespace qv {

class QVAppBar;

// A page: the app bar on top and the body below it, on the theme's page background. Rebuilds
// with the QVScaffoldModel provided above it, which never notifies.
class QVScaffold : public QWidget
{
    Q_OBJECT

public:
    // Takes ownership of both; `appBar` may be null for a page without one.
    QVScaffold(QVAppBar *appBar, QWidget *body, QWidget *parent = nullptr);

    QVAppBar *appBar() const { return m_appBar; }

    QWidget *body() const { return m_body; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVAppBar *m_appBar = nullptr;
    QWidget *m_body = nullptr;
};

} // namespace qv
