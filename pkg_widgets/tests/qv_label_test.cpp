/*
 * Checks how a label turns a string into what it shows: a colour swatch, a JSON tree or upper-case
 * text, picked by the value itself. The widget tests build labels in a themed scope and cast
 * content() to the expected type, so a wrong choice appears as a null pointer. Parsing and
 * shortening are tested without a widget, through static functions. The last test covers the text
 * widget on its own, with its merged style and line limit.
 */
#include "qv_widgets_test_support.h"

#include <pkg_core/qv_exceptions.h>
#include <pkg_widgets/qv_label.h>
#include <pkg_widgets/qv_text.h>

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::ThemedWindow;

// Leaves `kind` at its default, so the comparison with a parsed tree also checks that numbers get
// that kind.
QVJsonNode scalar(const QJsonValue &value)
{
    QVJsonNode node;
    node.value = value;
    return node;
}

TEST(QVLabel, RendersAFormValueAsSwatchJsonTreeOrUpperCaseText)
{
    ThemedWindow themed;
    auto label = [&](const QString &text) {
        // The inner lambda holds its own copy of the text, so it stays valid when the label calls
        // it after this helper has returned.
        return new QVLabel(
            {}, [text] { return text; }, ViewType::form, themed.scope);
    };

    auto *red = label("#ff0000");
    auto *swatch = qobject_cast<QVColorSwatch *>(red->content());
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->color(), QColor(Qt::red));
    EXPECT_EQ(swatch->size(), QSize(21, 18));
    // The samples lie on the middle row: x = 1 is in the space (0 to 2), x = 4 in the border (3 to
    // 4) and x = 12 in the fill.
    const QImage image = test::renderAlone(swatch);
    EXPECT_EQ(image.pixelColor(1, 9).alpha(), 0) << "3 pixels of space on the left";
    EXPECT_EQ(image.pixelColor(4, 9), QColor(Qt::black)) << "2-pixel black border";
    EXPECT_EQ(image.pixelColor(12, 9), QColor(Qt::red));

    auto *array = label("[1,2]");
    auto *monospace = qobject_cast<QVMonospaceFont *>(array->content());
    ASSERT_NE(monospace, nullptr);
    auto *tree = monospace->findChild<QTreeWidget *>("jsonTree");
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    // A bare array hangs under an added "array" item that gives its length; each child reads
    // "index: value", so the second element is "1: 2".
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "array: [2]");
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), "1: 2");
    // QFontInfo reports the font really in use, not the one asked for, so a silent fallback to
    // another family fails here.
    EXPECT_EQ(QFontInfo(tree->font()).family(), QVMonospaceFont::family());

    // Near misses that must end up as plain text: "{bad}" has braces but does not parse, and "#12"
    // has too few digits for a colour.
    for (const auto &[input, shown] : std::vector<std::pair<QString, QString>> {
             { "{bad}", "{BAD}" }, { "queue", "QUEUE" }, { "#12", "#12" }, { "", "" } }) {
        SCOPED_TRACE(input.toStdString());
        auto *text = qobject_cast<QVText *>(label(input)->content());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), shown);
    }
}

TEST(QVLabel, TurnsJsonIntoAnObjectInDocumentOrder)
{
    QVJsonNode array;
    array.kind = QVJsonNode::Kind::array;
    array.elements = { scalar(1), scalar(2) };
    QVJsonNode wrapped;
    wrapped.kind = QVJsonNode::Kind::object;
    wrapped.members = { { "array", array } };
    EXPECT_EQ(QVLabel::transformToJsonObject("[1,2]"), wrapped);

    // QJsonObject would sort its keys and put "alpha" first; the members are checked by index to
    // prove that document order survives.
    const QVJsonNode ordered =
        QVLabel::transformToJsonObject(R"({"zeta": "a\"b", "alpha": {"x": null, "b": true}})");
    ASSERT_EQ(ordered.members.size(), 2u);
    EXPECT_EQ(ordered.members[0].first, "zeta");
    EXPECT_EQ(ordered.members[0].second.value, QJsonValue("a\"b"));
    EXPECT_EQ(ordered.members[1].first, "alpha");
    ASSERT_EQ(ordered.members[1].second.members.size(), 2u);
    EXPECT_EQ(ordered.members[1].second.members[0].first, "x");
    EXPECT_EQ(ordered.members[1].second.members[1].second.value, QJsonValue(true));

    // A lone string or number counts as an error too, though it is valid JSON. The whole input
    // comes back under "error".
    for (const char *bad : { "{bad}", "\"text\"", "12", "[1,", "" }) {
        SCOPED_TRACE(bad);
        const QVJsonNode error = QVLabel::transformToJsonObject(bad);
        ASSERT_EQ(error.members.size(), 1u);
        EXPECT_EQ(error.members[0].first, "error");
        EXPECT_EQ(error.members[0].second.value, QJsonValue(QString::fromUtf8(bad)));
    }
}

TEST(QVLabel, ShortensTheTextOfATileOrTable)
{
    // The cut text ends in three dots, without its closing quote and brace; the parenthesis after
    // them belongs to the raw string. A double hyphen inside a word becomes one soft hyphen, while
    // "--" alone stays as it is.
    static const struct
    {
        const char *input;
        const char *expected;
    } rows[] = {
        { R"({"A":1,"B":"C"})", R"({"A": 1, "B": "C"})" },
        { R"(["A","B",1])", R"(["A", "B", 1])" },
        { R"([1,"A"])", R"([1, "A"])" },
        { R"({"KEY":"0123456789012345678901234567890123456789012345678901234567890"})",
            R"({"KEY": "0123456789012345678901234567890123456789012345678901234...)" },
        { "NO--JSON", "NO\u00ADJSON" },
        { "--", "--" },
    };

    for (const auto &row : rows) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(
            QVLabel::transformText(QString::fromUtf8(row.input)), QString::fromUtf8(row.expected));
    }
}

TEST(QVLabel, ATileIs220WideAndFadesOnOneLine)
{
    ThemedWindow themed;
    QVLabel tile(
        {}, [] { return QStringLiteral("a long name that goes on"); }, ViewType::tile,
        themed.scope);
    auto *text = qobject_cast<QVText *>(tile.content());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->width(), 220);
    EXPECT_EQ(text->text(), "A LONG NAME THAT GOES ON");
    EXPECT_TRUE(text->options().fade);
    // Without wrapping, text wider than the 220 pixels stays on its line and fades out.
    EXPECT_FALSE(text->options().softWrap);
    QVLabel table(
        {}, [] { return QStringLiteral("#00FF00"); }, ViewType::table, themed.scope);
    EXPECT_NE(qobject_cast<QVColorSwatch *>(table.content()), nullptr);
}

TEST(QVText, MergesItsStyleOverTheSurroundingOneAndWrapsWithinItsLines)
{
    ThemedWindow themed;
    // Only the colour is set, so the font size has to come from the theme's bodyMedium.
    QVTextStyle red;
    red.color = QColor(Qt::red);
    auto *text = new QVText("one two three four five six seven eight nine ten",
        QVText::Options { .style = red, .maxLines = 2 }, themed.scope);
    const QVTextStyle style = text->effectiveStyle();
    EXPECT_EQ(style.color, QColor(Qt::red));
    EXPECT_EQ(style.fontSize, themed.scope->theme()->textTheme.bodyMedium.fontSize);
    // At 10000 pixels the ten words fit on one line, which gives the unit for the check at 40,
    // where maxLines stops the growth at two.
    const int oneLine = text->heightForWidth(10000);
    // With a height of 0 the doubled height below would match without proving anything.
    EXPECT_GT(oneLine, 0);
    EXPECT_EQ(text->heightForWidth(40), 2 * oneLine) << "wrapped, but no more than two lines";
}

} // namespace
} // namespace qv
