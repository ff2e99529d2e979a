#pragma once

#include <pkg_themes/qv_theme_data.h>

#include <QColor>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

namespace qv {

// A text whose colour goes from `beginColor` to `endColor` in one half-period and back in the
// next; with 0 blinks for ever, otherwise it stops after that many. It only runs while shown.
// Narrower than its text, it ends in "…" and shows the whole text in its tooltip (a screen
// reader always hears the whole text).
class BlinkText : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        QVTextStyle style {};
        QColor beginColor = QColor(0x9E, 0x9E, 0x9E);
        QColor endColor = QColor(0xED, 0x2E, 0x1C);
        int blinks = 0;
        int halfPeriodMs = 500;
    };

    BlinkText(const QString &text, Options options, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }

    // The colour the text has now.
    QColor currentColor() const;

    // Forward runs completed so far.
    int completedForwardRuns() const { return m_forwardRuns; }

    // Drives the colour; runs forwards to the end colour and backwards to the begin colour.
    QVariantAnimation *controller() const { return m_controller; }

    // The text as it is drawn at the present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onFinished();
    QFont textFont() const;

    QString m_text;
    Options m_options;
    QVariantAnimation *m_controller = nullptr;
    int m_forwardRuns = 0;
    bool m_stopped = false;
    bool m_tipAttached = false;
};

} // namespace qv
