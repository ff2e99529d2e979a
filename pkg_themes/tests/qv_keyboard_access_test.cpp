#include <pkg_themes/qv_keyboard_access.h>
#include <pkg_themes/qv_theme_data.h>
#include <pkg_themes/qv_theme_scope.h>
#include <test_support/qv_test_support.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace qv {
namespace {

// A bare button that counts its clicks.
class Button : public QAbstractButton
{
public:
    explicit Button(QWidget *parent)
        : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(60, 30);
    }

protected:
    void paintEvent(QPaintEvent *) override { }
};

// The ring is drawn in the theme's on-surface colour around a line of its surface colour, so it
// reads on either brightness: dark outside and light inside in a light theme, and the other way
// round in a dark one.
TEST(FocusRing, PaintsTheThemesOnSurfaceAroundItsSurfaceColour)
{
    for (const bool dark : { false, true }) {
        QVThemeData theme;
        theme.colorScheme.onSurface = dark ? QColor(0xe6, 0xe1, 0xe5) : QColor(0x1c, 0x1b, 0x1f);
        theme.colorScheme.surface = dark ? QColor(0x1c, 0x1b, 0x1f) : QColor(0xff, 0xfb, 0xfe);
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            qvPaintFocusRing(painter, QRectF(0, 0, 40, 40), theme);
        }
        EXPECT_EQ(image.pixelColor(1, 20).rgb(), theme.colorScheme.onSurface.rgb()) << dark;
        EXPECT_EQ(
            image.pixelColor(2, 20).rgb() & 0xffffff, theme.colorScheme.surface.rgb() & 0xffffff)
            << dark;
        EXPECT_EQ(image.pixelColor(20, 20).alpha(), 0) << "the middle stays clear";
    }
}

// Focus from Tab puts the ring on a control, a mouse click takes it away; Enter presses a
// focused button; Tab stops skip hidden and disabled controls and stay inside a focus trap;
// an unnamed scroll bar gets a name in its language.
TEST(KeyboardFocus, RingsKeyboardFocusPressesOnEnterAndWalksTabStops)
{
    QVThemeScope scope(std::make_shared<const QVThemeData>());
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    auto *first = new Button(row);
    auto *hidden = new Button(row);
    auto *disabled = new Button(row);
    auto *second = new Button(row);
    for (QWidget *w : { static_cast<QWidget *>(first), static_cast<QWidget *>(hidden),
             static_cast<QWidget *>(disabled), static_cast<QWidget *>(second) }) {
        layout->addWidget(w);
    }
    hidden->hide();
    disabled->setEnabled(false);
    auto *bar = new QScrollBar(Qt::Vertical, row);
    layout->addWidget(bar);
    scope.setChild(row);
    scope.setLocale(QLocale(QLocale::Dutch, QLocale::Netherlands));
    scope.show();
    scope.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&scope, qv::test::kReadyWaitMs));

    EXPECT_EQ(qvTabStops(&scope), (QList<QWidget *> { first, second }));
    EXPECT_EQ(bar->accessibleName(), QStringLiteral("Verticale schuifbalk"));

    second->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(qvFocusRingWidget(), second);
    first->setFocus(Qt::BacktabFocusReason);
    EXPECT_EQ(qvFocusRingWidget(), first);
    int clicks = 0;
    QObject::connect(first, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::keyClick(first, Qt::Key_Return);
    QTest::keyClick(first, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicks, 2);

    second->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(qvFocusRingWidget(), nullptr);

    // A trap (an open panel) keeps the walk inside it.
    auto *panel = new QWidget(row);
    auto *inside = new Button(panel);
    panel->show();
    qvSetFocusTrap(panel, true);
    EXPECT_EQ(qvTabStops(&scope), QList<QWidget *> { inside });
    panel->hide();
    EXPECT_EQ(qvTabStops(&scope), (QList<QWidget *> { first, second }));
}

// A dialog opened from the keyboard and closed again gives the ring back to the control that
// wore it, whatever the dialog's own controls did with the ring meanwhile and whatever reason Qt
// gives for their focus (it depends on when the dialog became active, so the focus changes are
// sent here as the platform sends them, step by step); a control focused by the mouse in the
// window meanwhile gets no ring when the window comes back.
TEST(KeyboardFocus, TheRingComesBackWithTheWindowThatGaveTheKeyboardAway)
{
    QVThemeScope scope(std::make_shared<const QVThemeData>());
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    auto *first = new Button(row);
    auto *second = new Button(row);
    layout->addWidget(first);
    layout->addWidget(second);
    scope.setChild(row);
    scope.show();
    QWidget dialog;
    auto *inside = new Button(&dialog);
    dialog.show();
    const auto focus = [](QWidget *widget, QEvent::Type type, Qt::FocusReason reason) {
        QFocusEvent event(type, reason);
        QCoreApplication::sendEvent(widget, &event);
    };
    const auto roundTrip = [&](QWidget *from, Qt::FocusReason inDialog) {
        focus(from, QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        focus(inside, QEvent::FocusIn, inDialog);
        focus(inside, QEvent::FocusOut, Qt::OtherFocusReason);
        focus(from, QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    };

    for (const Qt::FocusReason reason : { Qt::ActiveWindowFocusReason, Qt::TabFocusReason,
             Qt::OtherFocusReason, Qt::MouseFocusReason }) {
        focus(second, QEvent::FocusIn, Qt::TabFocusReason);
        ASSERT_EQ(qvFocusRingWidget(), second);
        roundTrip(second, reason);
        EXPECT_EQ(qvFocusRingWidget(), second) << reason;
    }

    focus(second, QEvent::FocusOut, Qt::MouseFocusReason);
    focus(first, QEvent::FocusIn, Qt::MouseFocusReason);
    ASSERT_EQ(qvFocusRingWidget(), nullptr);
    roundTrip(first, Qt::TabFocusReason);
    EXPECT_EQ(qvFocusRingWidget(), nullptr);
}

// A control edge to edge in a window of its own (the feedback overlay's column of controls,
// which a graphics view shows) leaves the ring no room outside it: the ring comes inside the
// window, where all of it can be seen, rather than being cut to a line.
TEST(KeyboardFocus, TheRingStaysWholeWhereNoAncestorHasRoom)
{
    QVThemeScope scope(std::make_shared<const QVThemeData>());
    auto *column = new QWidget;
    auto *layout = new QHBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *button = new Button(column);
    layout->addWidget(button);
    scope.setChild(column);
    scope.setContentsMargins(0, 0, 0, 0);
    scope.resize(40, 40);
    scope.show();
    qvShowFocusRing(button);
    QFocusFrame *ring = nullptr;
    for (auto *frame : scope.findChildren<QFocusFrame *>()) {
        if (frame->isVisible()) {
            ring = frame;
        }
    }
    ASSERT_TRUE(ring);
    const QRect placed(ring->mapTo(&scope, QPoint(0, 0)), ring->size());
    EXPECT_TRUE(scope.rect().contains(placed))
        << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
    EXPECT_GE(placed.width(), button->width() - 1);
}

// The names of controls without a text of their own, in English and Dutch.
TEST(AccessibleTexts, NameControlsInEnglishAndDutch)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale dutch(QLocale::Dutch, QLocale::Netherlands);
    EXPECT_EQ(qvAccessibleText(QVAccessibleText::darkMode, english), QStringLiteral("Dark mode"));
    EXPECT_EQ(qvAccessibleText(QVAccessibleText::darkMode, dutch), QStringLiteral("Donkere modus"));
    EXPECT_EQ(qvAccessibleText(QVAccessibleText::darkMode, QLocale(QLocale::German)),
        QStringLiteral("Dark mode"));
    EXPECT_EQ(qvPenColorName(QColor(0xf4, 0x43, 0x36), dutch), QStringLiteral("Rode pen"));
    EXPECT_EQ(qvPenColorName(QColor(0xff, 0xeb, 0x3b), english), QStringLiteral("Yellow pen"));
    EXPECT_EQ(qvPenColorName(QColor(0x12, 0x34, 0x56), english), QStringLiteral("Pen #123456"));
}

} // namespace
} // namespace qv
