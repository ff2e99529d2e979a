#pragma once

#include <pkg_themes/qv_theme_data.h>

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace qv {

// A text in the surrounding text style (the theme's medium body style) with `style` merged over
// it. With `fade` the text keeps to one line and fades out at the end when it does not fit;
// with `elide` it keeps to one line, may be narrower than the text, and then ends in "…" with
// the whole text in its tooltip (a screen reader always hears the whole text); otherwise it
// wraps when `softWrap` is set, up to `maxLines` lines.
class QVText : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        QVTextStyle style {};
        bool fade = false;
        bool softWrap = true;
        bool elide = false;
        std::optional<int> maxLines {};
        // A colour worked out from the theme in force where the text stands, each time it is
        // painted (it follows the theme however the text was built); overrides style.color.
        std::function<QColor(const QVThemeData &)> themeColor {};
    };

    explicit QVText(const QString &text, QWidget *parent = nullptr);
    QVText(const QString &text, Options options, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }

    // With `elide`: the text as it is drawn at the present width.
    QString shownText() const;

    void setText(const QString &text);

    const Options &options() const { return m_options; }

    // The surrounding style with the text's own style merged over it.
    QVTextStyle effectiveStyle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    bool hasHeightForWidth() const override
    {
        return !m_options.fade && !m_options.elide && m_options.softWrap;
    }

    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QFont effectiveFont() const;
    int lineLimit() const;

    QString m_text;
    Options m_options;
    bool m_tipAttached = false;
};

// Shows its subtree in the kit's monospace font, Roboto Mono (loaded with the package).
class QVMonospaceFont : public QWidget
{
    Q_OBJECT

public:
    explicit QVMonospaceFont(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }

    // The family name under which the monospace font is loaded.
    static QString family();

private:
    QWidget *m_child = nullptr;
};

} // namespace qv
