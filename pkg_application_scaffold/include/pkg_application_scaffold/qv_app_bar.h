#pragma once

#include <QWidget>

#include <vector>

namespace qv {

class QVThemeScope;

// The bar at the top of a page: 56 high, the full width, the title row at the start and the
// actions at the end, in the theme's app-bar colours. Each action sits in a theme of its own
// whose icon colour is the app bar's foreground and whose only extension is a button extension
// with its flags set and its sizes unset: filled buttons there show their icon next to their
// label, keep no minimum size and space icon and label by 15.
class QVAppBar : public QWidget
{
    Q_OBJECT

public:
    // Takes ownership of `title` and the actions (none, for a bar with only its title).
    explicit QVAppBar(
        QWidget *title, std::vector<QWidget *> actions = {}, QWidget *parent = nullptr);

    QWidget *title() const { return m_title; }

    const std::vector<QWidget *> &actions() const { return m_actions; }

    // The theme scope that wraps the action at `index`.
    QVThemeScope *actionScope(int index) const;

    // The preferred size: 56 high (the app-bar theme's toolbar height, else 56).
    static constexpr int kHeight = 56;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QWidget *m_title = nullptr;
    std::vector<QWidget *> m_actions;
    std::vector<QVThemeScope *> m_actionScopes;
};

} // namespace qv
