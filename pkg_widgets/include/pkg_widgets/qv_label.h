#pragma once

#include <pkg_core_ui/qv_view_type.h>
#include <pkg_themes/qv_theme_data.h>

#include <QJsonValue>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace qv {

// A JSON value with the keys of its objects in the order of the document.
struct QVJsonNode
{
    enum class Kind { object, array, value };

    Kind kind = Kind::value;
    QJsonValue value; // for Kind::value
    std::vector<std::pair<QString, QVJsonNode>> members; // for Kind::object, in document order
    std::vector<QVJsonNode> elements; // for Kind::array

    bool operator==(const QVJsonNode &) const = default;
};

// A filled square of a colour with a black border, 18 x 18, after 3 pixels of space.
class QVColorSwatch : public QWidget
{
    Q_OBJECT

public:
    QVColorSwatch(const QColor &color, const QString &text, QWidget *parent = nullptr);

    const QColor &color() const { return m_color; }

    QSize sizeHint() const override { return { 21, 18 }; }

    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

// A value as a form, tile or table shows it: JSON as a tree in the monospace font (form), a hex
// colour as a swatch, any other text in upper case.
class QVLabel : public QWidget
{
    Q_OBJECT

public:
    using TextFunction = std::function<QString()>;

    // Builds the rendering for `viewType` at once. Throws NotImplementedException for a view
    // type that has no rendering.
    QVLabel(
        const QVTextStyle &style, TextFunction text, ViewType viewType, QWidget *parent = nullptr);

    // The built rendering: a JSON tree (inside QVMonospaceFont), a QVColorSwatch or a QVText.
    QWidget *content() const { return m_content; }

    // The object a JSON text stands for: an array is wrapped as {"array": [...]}; a text that
    // does not decode to an object gives {"error": text}.
    static QVJsonNode transformToJsonObject(const QString &text);

    // The one-line text of a tile or a table: JSON gets blanks after its separators and is cut
    // to 64 characters and "..."; other texts have their soft hyphens resolved.
    static QString transformText(const QString &text);

private:
    QWidget *renderForViewtype(ViewType viewType);
    QWidget *renderAsForm();
    QWidget *renderAsTile();
    QWidget *renderAsTable();
    QWidget *renderColor(const QString &text);

    QVTextStyle m_style;
    TextFunction m_text;
    QWidget *m_content = nullptr;
};

} // namespace qv
