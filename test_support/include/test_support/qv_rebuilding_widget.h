#pragma once

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace qv::test {

// Answers one kind of event as the kit's buttons answer the theme news: it deletes its children
// and builds new ones (two levels deep), and deletes the widgets named in `alsoDelete`, for
// example siblings that come after it in a walk over the tree. A walk that holds raw pointers
// across the events it sends touches freed widgets.
class RebuildingWidget : public QWidget
{
public:
    explicit RebuildingWidget(QEvent::Type answers, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_answers(answers)
    {
        build();
    }

    std::vector<QPointer<QWidget>> alsoDelete;
    int rebuilds = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == m_answers) {
            ++rebuilds;
            build();
            for (const QPointer<QWidget> &widget : alsoDelete) {
                delete widget.data();
            }
            alsoDelete.clear();
        }
        return QWidget::event(event);
    }

private:
    void build()
    {
        while (QWidget *child = findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            delete child;
        }
        for (int i = 0; i < 4; ++i) {
            new QWidget(new QWidget(this));
        }
    }

    QEvent::Type m_answers;
};

} // namespace qv::test
