/*
 * Turns a text into a widget that suits it: a tree for JSON, a swatch for a hex colour, or else
 * plain text, as far as the view type allows. QVLabel's constructor evaluates the text function
 * and puts the one resulting widget into its layout. In the form view, transformToJsonObject()
 * checks JSON with QJsonDocument and then has OrderedJsonReader walk the same string into nodes,
 * from which jsonTree() makes its items. The table and tile views keep JSON on one shortened line
 * instead.
 */
#include "qv_kit_accessible_p.h"

#include <pkg_colors/qv_color_extension.h>
#include <pkg_colors/qv_rgb.h>
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_string_extension.h>
#include <pkg_widgets/qv_border_decoration.h>
#include <pkg_widgets/qv_label.h>
#include <pkg_widgets/qv_text.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPainterPath>
#include <QTreeWidget>

namespace qv {

namespace {

// Reads a JSON text that QJsonDocument has accepted, keeping the order of object keys, which
// QJsonObject does not.
class OrderedJsonReader
{
public:
    explicit OrderedJsonReader(const QString &text)
        : m_text(text)
    { }

    // Reads one value from the current position and stops just past it, calling itself for nested
    // values. It does no checking of its own, so the text must have been validated before. For
    // {"b":1,"a":2} the members come out as b, then a; a repeated key is kept as a second member.
    QVJsonNode read()
    {
        skipSpace();
        QVJsonNode node;
        const QChar c = peek();
        if (c == QLatin1Char('{')) {
            node.kind = QVJsonNode::Kind::object;
            ++m_pos;
            skipSpace();
            while (peek() != QLatin1Char('}') && m_pos < m_text.size()) {
                const QString key = readScalar().toString();
                skipSpace();
                ++m_pos; // ':'
                node.members.emplace_back(key, read());
                skipSpace();
                if (peek() == QLatin1Char(',')) {
                    ++m_pos;
                    skipSpace();
                }
            }
            ++m_pos;
        } else if (c == QLatin1Char('[')) {
            node.kind = QVJsonNode::Kind::array;
            ++m_pos;
            skipSpace();
            // At the end of the text peek() gives a null character, which never equals the
            // bracket, so the size test is what ends the loop there.
            while (peek() != QLatin1Char(']') && m_pos < m_text.size()) {
                node.elements.push_back(read());
                skipSpace();
                if (peek() == QLatin1Char(',')) {
                    ++m_pos;
                    skipSpace();
                }
            }
            ++m_pos;
        } else {
            node.value = readScalar();
        }
        return node;
    }

private:
    QChar peek() const { return m_pos < m_text.size() ? m_text[m_pos] : QChar(); }

    void skipSpace()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace()) {
            ++m_pos;
        }
    }

    // A string, number, true, false or null, decoded by QJsonDocument inside a one-element array.
    QJsonValue readScalar()
    {
        const qsizetype start = m_pos;
        if (peek() == QLatin1Char('"')) {
            ++m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] != QLatin1Char('"')) {
                // A backslash takes the next character with it, so the escaped quote in "a\"b"
                // does not end the string.
                m_pos += m_text[m_pos] == QLatin1Char('\\') ? 2 : 1;
            }
            ++m_pos;
        } else {
            // A bare token ends before its separator: in [12,3] the token is 12, and the comma is
            // left for read() to skip.
            while (m_pos < m_text.size() && !QStringView(u",]} \t\r\n:").contains(m_text[m_pos])) {
                ++m_pos;
            }
        }
        const QString token = m_text.mid(start, m_pos - start);
        const QJsonDocument doc =
            QJsonDocument::fromJson((QLatin1Char('[') + token + QLatin1Char(']')).toUtf8());
        // An empty token leaves the array empty; the value is then undefined, and scalarText()
        // shows it as an empty text.
        return doc.array().at(0);
    }

    // Only a reference, so the string has to outlive the reader.
    const QString &m_text;
    qsizetype m_pos = 0;
};

QString scalarText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // 17 significant digits are enough to tell any two doubles apart.
        return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::String:
        return value.toString();
    default:
        return {};
    }
}

// Adds one item for the node and, below it, one for each member or element. For key "a" and the
// array [5,6] this gives "a: [2]" with the children "0: 5" and "1: 6". A null parent makes a
// top-level item; either way the new item is owned by what it is added to.
void addTreeItems(
    QTreeWidgetItem *parent, QTreeWidget *tree, const QString &key, const QVJsonNode &node)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    switch (node.kind) {
    case QVJsonNode::Kind::object:
        item->setText(0,
            key + QStringLiteral(": {") + QString::number(node.members.size()) + QLatin1Char('}'));
        for (const auto &[name, member] : node.members) {
            addTreeItems(item, tree, name, member);
        }
        break;
    case QVJsonNode::Kind::array:
        item->setText(0,
            key + QStringLiteral(": [") + QString::number(node.elements.size()) + QLatin1Char(']'));
        for (std::size_t i = 0; i < node.elements.size(); ++i) {
            addTreeItems(item, tree, QString::number(i), node.elements[i]);
        }
        break;
    case QVJsonNode::Kind::value:
        item->setText(0, key + QStringLiteral(": ") + scalarText(node.value));
        break;
    }
}

// The tree of a JSON object, every level open.
QWidget *jsonTree(const QVJsonNode &object)
{
    auto *tree = new QTreeWidget;
    tree->setObjectName(QStringLiteral("jsonTree"));
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setFrameShape(QFrame::NoFrame);
    tree->setSelectionMode(QAbstractItemView::NoSelection);
    tree->setFocusPolicy(Qt::NoFocus);
    for (const auto &[key, member] : object.members) {
        addTreeItems(nullptr, tree, key, member);
    }
    // Opens only the items that exist already, so it has to follow the loop.
    tree->expandAll();
    tree->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree->setAccessibleName(QStringLiteral("JSON"));
    return tree;
}

} // namespace

QVColorSwatch::QVColorSwatch(const QColor &color, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    // The accessible role is looked up by class name in a factory that must be registered first;
    // repeated calls do nothing.
    installKitAccessibility();
    setFixedSize(sizeHint());
    setAccessibleName(text);
}

void QVColorSwatch::paintEvent(QPaintEvent *)
{
    // 18 x 18 after 3 pixels of space, with a black border 2 wide and corners of 2.5.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QVBorderDecoration::allRound(
        Qt::black, { .backgroundColor = m_color, .borderRadius = 2.5, .borderWidth = 2 })
        .paint(&painter, QRectF(3, 0, 18, 18));
}

// The content is made once, from what the text function returns now. QVFilledButton therefore
// replaces its label when the text differs.
QVLabel::QVLabel(const QVTextStyle &style, TextFunction text, ViewType viewType, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_text(std::move(text))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = renderForViewtype(viewType);
    layout->addWidget(m_content);
    // An outer layout then stretches or fixes the label just as it would the content itself.
    setSizePolicy(m_content->sizePolicy());
}

QWidget *QVLabel::renderForViewtype(ViewType viewType)
{
    switch (viewType) {
    case ViewType::form:
        return renderAsForm();
    case ViewType::tile:
        return renderAsTile();
    case ViewType::table:
        return renderAsTable();
    }
    // Reached only by a value that is none of the cases above.
    throw NotImplementedException(toString(viewType));
}

// JSON is tested before the hex colour and keeps its letter case in the tree; only plain text is
// put in capitals.
QWidget *QVLabel::renderAsForm()
{
    const QString text = m_text ? m_text() : QString();
    if (looksLikeJson(text)) {
        return new QVMonospaceFont(jsonTree(transformToJsonObject(text)));
    }
    if (looksLikeHexColor(text)) {
        return renderColor(text);
    }
    return new QVText(text.toUpper(), QVText::Options { .style = m_style });
}

QWidget *QVLabel::renderAsTile()
{
    QWidget *content = renderAsTable();
    // This also overrides the width the swatch has fixed for itself, but the swatch paints at
    // constant coordinates and looks the same.
    content->setFixedWidth(220);
    return content;
}

// There is no tree here: JSON is put in capitals like other text and goes through transformText()
// to fit a single line.
QWidget *QVLabel::renderAsTable()
{
    const QString text = m_text ? m_text() : QString();
    if (looksLikeHexColor(text)) {
        return renderColor(text);
    }
    return new QVText(transformText(text.toUpper()),
        QVText::Options { .style = m_style, .fade = true, .softWrap = false, .maxLines = 1 });
}

// The callers test the text with looksLikeHexColor() first. It is also passed on as the swatch's
// accessible name, since a colour alone tells a screen reader nothing.
QWidget *QVLabel::renderColor(const QString &text)
{
    return new QVColorSwatch(RgbExtension::toColor(RGB::fromString(text)), text);
}

QVJsonNode QVLabel::transformToJsonObject(const QString &text)
{
    // The tree needs an object at the top, so [1,2] is wrapped as {"array":[1,2]} and appears
    // under the key "array".
    const QString json =
        looksLikeJsonArray(text) ? QStringLiteral("{\"array\":") + text + QLatin1Char('}') : text;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error == QJsonParseError::NoError && doc.isObject()) {
        return OrderedJsonReader(json).read();
    }
    // A text that only looked like JSON still gives a tree, with the single entry "error" holding
    // the text as it came.
    QVJsonNode failed;
    failed.kind = QVJsonNode::Kind::object;
    QVJsonNode message;
    message.value = text;
    failed.members.emplace_back(QStringLiteral("error"), message);
    return failed;
}

// Other text only has its soft hyphens resolved. JSON gets spaces after some separators and is
// then cut.
QString QVLabel::transformText(const QString &text)
{
    if (!looksLikeJson(text)) {
        return StringExtension::resolveSoftHyphen(text);
    }
    QString spaced;
    spaced.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        spaced += c;
        const bool afterQuote = i > 0 && text[i - 1] == QLatin1Char('"');
        // In {"A":1,"B":2} the colon follows a quote and the comma precedes one, which gives {"A":
        // 1, "B": 2}. A comma between two quotes meets both conditions but gets one space, because
        // the second is tested only when the first fails.
        if ((c == QLatin1Char(':') || c == QLatin1Char(',')) && afterQuote) {
            spaced += QLatin1Char(' ');
        } else if (c == QLatin1Char(',') && i + 1 < text.size()
            && text[i + 1] == QLatin1Char('"')) {
            spaced += QLatin1Char(' ');
        }
    }
    // The limit counts the added spaces but not the dots, so a shortened text is 67 characters
    // long.
    if (spaced.size() > 64) {
        return spaced.left(64) + QStringLiteral("...");
    }
    return spaced;
}

} // namespace qv
