// The kit's small controls in the gallery: buttons, tooltips, value labels and texts,
// decorations, animations, overlays and the kit's own texts.

#include <kit_gallery/qv_gallery.h>
#include <pkg_themes/qv_theme_scope.h>
#include <pkg_widgets/blink_text.h>
#include <pkg_widgets/pkg_widgets_text.h>
#include <pkg_widgets/qv_animations.h>
#include <pkg_widgets/qv_border_decoration.h>
#include <pkg_widgets/qv_disabled.h>
#include <pkg_widgets/qv_filled_button.h>
#include <pkg_widgets/qv_label.h>
#include <pkg_widgets/qv_modal.h>
#include <pkg_widgets/qv_text.h>
#include <pkg_widgets/qv_tooltip.h>

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

using namespace qv;

// Sample texts of the shell that uses these controls, in the page's language.
struct Samples
{
    QString add, start, abort, tasks;
};

// The braces fill the four fields by position: add, start, abort, tasks. All four are QString, so
// two texts swapped in one language would still compile and show up on the wrong control; keep
// both returns in the declared order.
Samples samples(const gallery::Context &context)
{
    if (context.isDutch()) {
        return { "Taak toevoegen", "Start verwerking", "Stop verwerking", "Taken: 2" };
    }
    return { "Add to queue", "Start processing", "Abort processing", "Tasks: 2" };
}

// Wraps a fixed text in the callable the button options take for labels and tooltips. The lambda
// keeps its own copy, because the callers' strings end before the button does: `s` in buttonsPage
// is a local, and overlayPage passes a field of a temporary.
QVFilledButton::TextFunction text(const QString &value)
{
    return [value] { return value; };
}

// Takes a copy of the label's font, shrinks it and sets it back, since QWidget::font() gives
// read-only access. Placing the label in a layout is left to the caller.
QLabel *caption(const QString &value, QWidget *parent)
{
    auto *label = new QLabel(value, parent);
    QFont small = label->font();
    small.setPixelSize(11);
    label->setFont(small);
    return label;
}

QWidget *buttonsPage(QWidget *parent, const gallery::Context &context)
{
    const Samples s = samples(context);
    auto *page = new QWidget(parent);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    int row = 0;
    // Captures by reference so that `row` counts on from call to call. The caption has to read
    // `row` before the second statement increments it; otherwise name and widget would land in
    // different rows.
    auto add = [&](const QString &name, QWidget *widget) {
        grid->addWidget(caption(name, page), row, 0);
        grid->addWidget(widget, row++, 1, Qt::AlignLeft | Qt::AlignVCenter);
    };
    add("icon and label",
        new QVFilledButton(
            { .onPressed = [] {}, .icon = QVIcons::add, .label = text(s.add) }, page));
    add("label only", new QVFilledButton({ .onPressed = [] {}, .label = text(s.start) }, page));
    add("icon only, tooltip",
        new QVFilledButton(
            { .onPressed = [] {}, .icon = QVIcons::queue, .tooltip = text(s.tasks) }, page));
    add("own colour",
        new QVFilledButton({ .onPressed = [] {},
                               .icon = QVIcons::close,
                               .label = text(s.abort),
                               .color = QColor(0xDC, 0x35, 0x45) },
            page));
    add("light colour",
        new QVFilledButton({ .onPressed = [] {},
                               .icon = QVIcons::check,
                               .label = text("OK"),
                               .color = QColor(0xCC, 0xF1, 0xFF) },
            page));
    add("disabled",
        new QVFilledButton(
            { .onPressed = [] {}, .icon = QVIcons::add, .label = text(s.add), .disabled = true },
            page));
    // Wrapper and button are both disabled here on purpose. Dimming is applied once however many
    // switches lie above one another, so the button should look the same as the plain disabled one
    // at opacity 0.5, not 0.5 * 0.5 = 0.25.
    add("disabled, in a disabled wrapper",
        new QVDisabled(true,
            new QVFilledButton({ .onPressed = [] {},
                .icon = QVIcons::play,
                .label = text(s.start),
                .disabled = true }),
            page));

    auto *icons = new QWidget(page);
    auto *iconRow = new QHBoxLayout(icons);
    iconRow->setContentsMargins(0, 0, 0, 0);
    iconRow->setSpacing(12);
    // These buttons are created without a parent; adding them to the layout installed on `icons`
    // makes that widget their parent.
    iconRow->addWidget(new QVIconButton([] {}, QVIcons::trash));
    iconRow->addWidget(new QVIconButton([] {}, QVIcons::darkMode));
    iconRow->addWidget(new QVIconButton([] {}, QVIcons::bugReport));
    iconRow->addWidget(new QVIconButton([] {}, QVIcons::error, QColor(0xDC, 0x35, 0x45)));
    auto *hovered = new QVIconButton([] {}, QVIcons::packageServer);
    // Sets by hand the flag Qt sets when the pointer enters a widget, so that underMouse() is true
    // without a real pointer. A real enter and leave would clear it again.
    hovered->setAttribute(Qt::WA_UnderMouse);
    iconRow->addWidget(hovered);
    iconRow->addWidget(caption("(under the pointer)", icons));
    add("icon buttons", icons);
    add("tooltip", QVTooltip::tipBox(s.tasks, page, page));
    return page;
}

QWidget *labelsPage(QWidget *parent, const gallery::Context &)
{
    auto *page = new QWidget(parent);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    int row = 0;
    // Both cells are aligned to the top because the values differ in height: a caption stays level
    // with the first line of a value that runs over several.
    auto add = [&](const QString &name, QWidget *widget) {
        grid->addWidget(caption(name, page), row, 0, Qt::AlignTop);
        grid->addWidget(widget, row++, 1, Qt::AlignLeft | Qt::AlignTop);
    };
    // `value` refers to a temporary made from the literal at each call, so the inner lambda copies
    // it; a reference would dangle as soon as the label asked for its text later.
    auto label = [&](const QString &value, ViewType type) {
        return new QVLabel(
            {}, [value] { return value; }, type, page);
    };
    // The form samples go from a plain word through two colour codes to bracketed texts: "{bad}"
    // looks like JSON but does not parse, "[1,2]" parses but is an array, and the last one is a
    // real object.
    add("form: queue", label("queue", ViewType::form));
    add("form: #ff0000", label("#ff0000", ViewType::form));
    add("form: #00ADF0", label("#00ADF0", ViewType::form));
    add("form: {bad}", label("{bad}", ViewType::form));
    add("form: [1,2]", label("[1,2]", ViewType::form));
    add("form: object",
        label(R"({"file":"briefing.xlsx","rows":12,"sheets":["Blad1"]})", ViewType::form));
    add("tile",
        label(R"({"file":"briefing_week_12.xlsx","rows":12,"sheets":["Blad1","Blad2"]})",
            ViewType::tile));
    add("table: soft hyphens", label("media--manager", ViewType::table));
    QVTextStyle bold;
    bold.fontWeight = 700;
    add("text, bold",
        new QVText(
            "KORV - briefing omzetten naar VYR briefing", QVText::Options { .style = bold }, page));
    auto *faded = new QVText("A text that does not fit in its box fades out at the end",
        QVText::Options { .fade = true }, page);
    // A left-aligned grid cell gives a widget its size hint if there is room, which could hold the
    // whole text and leave nothing to fade. The fixed width prevents that.
    faded->setFixedWidth(220);
    add("text, faded", faded);
    auto *wrapped =
        new QVText("A text that wraps onto a second line and is then cut off at two lines of text, "
                   "however long it goes on",
            QVText::Options { .maxLines = 2 }, page);
    wrapped->setFixedWidth(260);
    // The height is worked out for the same 260 pixels as the fixed width above; change the two
    // numbers together, or the box will not match its wrapped lines.
    wrapped->setFixedHeight(wrapped->heightForWidth(260));
    add("text, two lines", wrapped);
    // Narrow and wide letters stand side by side in the sample, so a fallback to a proportional
    // font is visible at once.
    add("monospace", new QVMonospaceFont(new QVText("0123456789 ilmw"), page));
    return page;
}

// A box painted with a decoration, with room around it for its shadow.
class DecoratedBox : public QWidget
{
public:
    DecoratedBox(QVBoxDecoration decoration, QWidget *parent)
        : QWidget(parent)
        , m_decoration(std::move(decoration))
    {
        setFixedSize(140, 90);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Leaves a 100 x 50 box inside the 140 x 90 widget, because painting is clipped at the
        // widget's edge. A fully rounded box has a shadow of spread 5 and blur 13, moved 3 down:
        // at most 18 pixels at the sides, 15 above and 21 below, within the margins of 20, 16 and
        // 24.
        m_decoration.paint(&painter, QRectF(rect()).adjusted(20, 16, -20, -24));
    }

private:
    // A copy of its own, since the list in decorationsPage is gone by the time the box paints.
    QVBoxDecoration m_decoration;
};

QWidget *decorationsPage(QWidget *parent, const gallery::Context &context)
{
    using namespace QVBorderDecoration;
    auto *page = new QWidget(parent);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setSpacing(8);
    const auto theme = QVThemeScope::of(parent);
    const QColor primary = theme->primaryColor;
    const QColor surface = theme->colorScheme.surface;
    // The order here decides the place in the grid. Six entries fill rows 0 and 1; a seventh would
    // get index 6, so row 2, column 0, where the first bordered container already sits. Move the
    // containers down before adding one.
    const std::vector<std::pair<QString, QVBoxDecoration>> boxes {
        { "all, top corners", all(surface, primary, 10, { .topLeft = true, .topRight = true }) },
        { "all, 2 wide, square", all(surface, primary, 0, { .borderWidth = 2 }) },
        { "all, shadow, top",
            all(surface, primary, 10, { .topLeft = true, .topRight = true, .shadow = true }) },
        { "allRound", allRound(primary) },
        { "shadowRound(10)", shadowRound(10) },
        { "shadowRound(0)", shadowRound(0) },
    };
    int index = 0;
    for (const auto &[name, decoration] : boxes) {
        auto *cell = new QWidget(page);
        auto *column = new QVBoxLayout(cell);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new DecoratedBox(decoration, cell));
        column->addWidget(caption(name, cell), 0, Qt::AlignHCenter);
        // Fills three columns row by row: index 4 gives row 1, column 1.
        grid->addWidget(cell, index / 3, index % 3);
        ++index;
    }
    const QString label = context.isDutch() ? QStringLiteral("Bestand") : QStringLiteral("File");
    auto *enabled = new QVBorderContainer(label, new QVText("briefing_week_12.xlsx"), false, page);
    auto *disabled = new QVBorderContainer(
        label + " (disabled)", new QVText("briefing_week_12.xlsx"), true, page);
    grid->addWidget(enabled, 2, 0, 1, 3);
    grid->addWidget(disabled, 3, 0, 1, 3);
    return page;
}

QWidget *animationsPage(QWidget *parent, const gallery::Context &context)
{
    auto *page = new QWidget(parent);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(8);
    // The captures are of one moment: each animation is set to its own and goes on from there
    // when shown.
    auto freeze = [](QVariantAnimation *animation, int time) {
        // The order matters: start() rewinds a stopped animation to 0, so the time is set after
        // it, and pause() has no effect on an animation that is not running. Paused, it keeps its
        // time and can resume from there.
        animation->start();
        animation->setCurrentTime(time);
        animation->pause();
    };
    auto *processing = new QVProcessingAnimation(page);
    // At one turn in 3600 ms, 300 ms is a twelfth of a turn, 30 degrees at an even pace.
    freeze(processing->controller(), 300);
    auto *spinner = new QVSpinner(QVIcons::gear, 3600, 48, QColor(0xED, 0x2E, 0x1C), page);
    auto *tetris = new QVTetrisAnimation(page);
    // This is 3080 ms, inside the first cycle of 4200 ms.
    freeze(tetris->controller(), 6 * 480 + 200);
    grid->addWidget(processing, 0, 0, Qt::AlignCenter);
    grid->addWidget(spinner, 0, 1, Qt::AlignCenter);
    grid->addWidget(tetris, 0, 2, Qt::AlignCenter);
    grid->addWidget(caption("QVProcessingAnimation", page), 1, 0, Qt::AlignHCenter);
    grid->addWidget(caption("QVSpinner 48", page), 1, 1, Qt::AlignHCenter);
    grid->addWidget(caption("QVTetrisAnimation", page), 1, 2, Qt::AlignHCenter);

    const QString message =
        context.isDutch() ? "Nieuwe versie beschikbaar" : "New version available";
    QVTextStyle grey;
    grey.fontSize = 12;
    auto *start = new BlinkText(message, { .style = grey }, page);
    auto *middle = new BlinkText(message, { .style = grey }, page);
    auto *end = new BlinkText(message, { .style = grey }, page);
    grid->addWidget(start, 2, 0, Qt::AlignCenter);
    grid->addWidget(middle, 2, 1, Qt::AlignCenter);
    grid->addWidget(end, 2, 2, Qt::AlignCenter);
    grid->addWidget(caption("BlinkText 0 ms", page), 3, 0, Qt::AlignHCenter);
    grid->addWidget(caption("250 ms", page), 3, 1, Qt::AlignHCenter);
    grid->addWidget(caption("500 ms", page), 3, 2, Qt::AlignHCenter);
    // The first element spells out std::pair so that the list's type can be deduced. The
    // half-period is 500 ms by default, so 250 is halfway to the end colour. The last time is 499
    // because an animation without loops stops on reaching its full duration, and pause() could
    // then no longer hold it.
    for (auto [blink, time] : { std::pair { start, 0 }, { middle, 250 }, { end, 499 } }) {
        freeze(blink->controller(), time);
    }
    return page;
}

QWidget *textsPage(QWidget *parent, const gallery::Context &)
{
    auto *page = new QWidget(parent);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    // The language comes from the parent widget's locale, not from the gallery context. The title
    // reads "About KORV" in English and "Over KORV" in Dutch; a locale in another language makes
    // this call throw.
    const auto texts = PkgWidgetsText::of(parent);
    column->addWidget(new QVText(texts->aboutTitle("KORV"), page));
    column->addWidget(new QVText(texts->versionInfoFailed(), page));
    return page;
}

QWidget *overlayPage(QWidget *parent, const gallery::Context &context)
{
    auto *page = new QWidget(parent);
    // There is no layout on this page: the anchor is placed by hand below. setFixedSize() resizes
    // at once, so width() and height() already give 520 and 320 there.
    page->setFixedSize(520, 320);
    auto *button = new QVFilledButton(
        { .onPressed = [] {}, .icon = QVIcons::queue, .label = text(samples(context).tasks) });
    // The tag is what the entry's `anchorTag` below refers to; the two strings must stay equal.
    auto *anchor = new ModalAnchor("galleryQueueButton", button, page);
    // Gives the anchor its real size before the corner position is worked out from it; a child
    // widget otherwise starts at Qt's default size. An anchor of 120 x 40 would go to x = 520 -
    // 120 - 16 = 384 and y = 320 - 40 - 16 = 264.
    anchor->adjustSize();
    anchor->move(page->width() - anchor->width() - 16, page->height() - anchor->height() - 16);

    // The panel as the runner shows its queue list: a rounded, shadowed box above the button.
    class Panel : public QWidget
    {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QVBorderDecoration::shadowRound(10).paint(
                &painter, QRectF(rect()).adjusted(12, 8, -12, -16));
        }
    };

    auto *panel = new Panel;
    panel->setFixedSize(260, 160);
    auto *list = new QVBoxLayout(panel);
    // Measured from the widget's edge, not the painted box. The box is inset by 12, 8, 12 and 16,
    // so the texts stand 16 pixels inside it at the sides and 12 at top and bottom.
    list->setContentsMargins(28, 20, 28, 28);
    for (const char *file : { "briefing_week_11.xlsx", "briefing_week_12.xlsx" }) {
        QVTextStyle dark;
        // The panel is painted white whatever the theme, so the text colour is fixed too; a dark
        // theme's light text would be hard to read on it.
        dark.color = Qt::black;
        list->addWidget(new QVText(file, QVText::Options { .style = dark }));
    }
    // Puts the panel's bottom right corner on the button's top right corner, then moves it up 20.
    // With the button's top at 264, the panel runs from 84 to 244; its painted box ends 16 higher,
    // so the visible gap is 36.
    auto *entry = new ModalEntryState({ .context = page,
                                          .tag = "galleryQueueList",
                                          .child = panel,
                                          .offset = { 0, -20 },
                                          .anchorTag = "galleryQueueButton",
                                          .targetAnchor = Qt::AlignTop | Qt::AlignRight,
                                          .followerAnchor = Qt::AlignBottom | Qt::AlignRight },
        page);
    entry->show();
    return page;
}

// Only hands over names and builder functions; no page is built here. The builders share one
// signature, which is why some take a context they leave unnamed.
void registerWidgetPages()
{
    gallery::addPage({ QStringLiteral("widgets-buttons"), {}, buttonsPage });
    gallery::addPage({ QStringLiteral("widgets-labels_and_texts"), {}, labelsPage });
    gallery::addPage({ QStringLiteral("widgets-decorations"), {}, decorationsPage });
    gallery::addPage({ QStringLiteral("widgets-animations"), {}, animationsPage });
    gallery::addPage({ QStringLiteral("widgets-kit_texts"), {}, textsPage });
    gallery::addPage({ QStringLiteral("widgets-overlay"), {}, overlayPage });
}

} // namespace

// The function is local to this file through the unnamed namespace, so the macro that passes it on
// has to stand in this file as well.
QV_GALLERY_PAGES(registerWidgetPages);
