/*
 * Checks how theme extensions store, copy and blend their optional fields, and how a
 * QVThemeExtensions set blends its members class by class. Two entry points are exercised: lerp()
 * works through base pointers and answers with the receiver when the other side is null or of
 * another class, while lerpWith() takes the same concrete class and returns a value. Numbers and
 * colours follow one rule: a field absent on one side blends as zero or as full transparency, and
 * a field absent on both sides stays absent. The last test holds the shared lerp functions to that
 * rule directly.
 */
#include <pkg_themes/extensions/qv_application_scaffold_theme_extension.h>
#include <pkg_themes/extensions/qv_button_theme_extension.h>
#include <pkg_themes/extensions/qv_campaign_theme_extension.h>
#include <pkg_themes/extensions/qv_customer_storage_used_indicator_theme_extension.h>
#include <pkg_themes/extensions/qv_desktop_theme_extension.h>
#include <pkg_themes/extensions/qv_dialog_theme_extension.h>
#include <pkg_themes/extensions/qv_drawer_menu_item_theme_extension.h>
#include <pkg_themes/extensions/qv_drawer_menu_theme_extension.h>
#include <pkg_themes/extensions/qv_form_field_theme_extension.h>
#include <pkg_themes/qv_lerp.h>

#include <gtest/gtest.h>

namespace {

using namespace qv;

const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

// Leaves the flags out on purpose of the comparisons below: an absent flag must stay
// distinguishable from one set to false.
QVButtonThemeExtensionValues defaults()
{
    return { .minWidth = 50, .minHeight = 50, .extra = 10, .spacing = 5 };
}

// Differs from defaults() in minHeight, 37.5 against 50, and in giving the three flags a value, so
// a blend of the two shows numbers and flags behaving differently.
QVButtonThemeExtensionValues brand()
{
    return { .minWidth = 50,
        .minHeight = 37.5,
        .extra = 10,
        .spacing = 5,
        .extraFlag = false,
        .showIcon = false,
        .iconButtonShowIcon = false };
}

TEST(QVThemeExtensions, FieldsStayAbsentUnlessGiven)
{
    // No extension supplies defaults: the readers do.
    const QVButtonThemeExtension empty;
    // The cast narrows the extension to its values part, which is then compared as a whole with an
    // aggregate that was given nothing.
    EXPECT_EQ(
        static_cast<const QVButtonThemeExtensionValues &>(empty), QVButtonThemeExtensionValues {});
    EXPECT_FALSE(QVDialogThemeExtension().textStyle);
    EXPECT_FALSE(QVCampaignThemeExtension().color9);
    EXPECT_FALSE(QVFormFieldThemeExtension().padding1);
    // The size is a constructor argument and so is present from the start; the colours next to it
    // remain optional.
    EXPECT_EQ(QVDesktopThemeExtension(50).size, 50);
    EXPECT_FALSE(QVDesktopThemeExtension(50).color1);
}

TEST(QVThemeExtensions, CopyWithReplacesOnlyTheGivenFields)
{
    const QVButtonThemeExtension base(defaults());
    // A field missing from the argument means "keep the base's value", not "clear it": minWidth
    // stays 50 although it is not named here, while spacing goes from 5 to 15.
    const QVButtonThemeExtension copy = base.copyWith({ .spacing = 15, .showIcon = true });
    EXPECT_EQ(copy.minWidth, 50);
    EXPECT_EQ(copy.minHeight, 50);
    EXPECT_EQ(copy.extra, 10);
    EXPECT_EQ(copy.spacing, 15);
    EXPECT_EQ(copy.showIcon, true);
    // Neither the base nor the argument gives this flag, so the copy must hold no value for it,
    // not a false one.
    EXPECT_FALSE(copy.extraFlag);

    const QVDesktopThemeExtension desktop(50, kWhite);
    const QVDesktopThemeExtension moved = desktop.copyWith({ .color2 = kBlack });
    EXPECT_EQ(moved.size, 50);
    EXPECT_EQ(moved.color1, kWhite);
    EXPECT_EQ(moved.color2, kBlack);
}

TEST(QVThemeExtensions, ButtonNumbersBlendWhileItsFlagsAreTheTargets)
{
    const auto from = std::make_shared<QVButtonThemeExtension>(defaults());
    const auto to = std::make_shared<QVButtonThemeExtension>(brand());

    struct Row
    {
        double t;
        double minHeight;
    };

    // minHeight runs from 50 to 37.5, so halfway it is 50 - 0.5 * 12.5 = 43.75. The flags are
    // expected to be the target's in each row, even at t = 0, where the result therefore differs
    // from the source, which has no flags.
    for (const Row &row : { Row { 0.0, 50 }, Row { 0.5, 43.75 }, Row { 1.0, 37.5 } }) {
        SCOPED_TRACE(row.t);
        // lerp() answers with a base pointer; the cast proves that the blend kept the concrete
        // class, and the assertion after it guards the dereferences that follow.
        const auto mid =
            std::dynamic_pointer_cast<const QVButtonThemeExtension>(from->lerp(to, row.t));
        ASSERT_TRUE(mid);
        EXPECT_EQ(mid->minWidth, 50);
        EXPECT_DOUBLE_EQ(*mid->minHeight, row.minHeight);
        EXPECT_EQ(mid->spacing, 5);
        // An empty optional does not equal false, so this also fails if the flag was merely left
        // unset.
        EXPECT_EQ(mid->extraFlag, false);
        EXPECT_EQ(mid->showIcon, false);
        EXPECT_EQ(mid->iconButtonShowIcon, false);
    }
    // An unset number counts as 0; unset on both sides stays unset.
    const auto sparse =
        std::make_shared<QVButtonThemeExtension>(QVButtonThemeExtensionValues { .spacing = 10 });
    // Spacing goes from 10 towards an unset value counted as 0, giving 5 halfway.
    const auto blended = std::dynamic_pointer_cast<const QVButtonThemeExtension>(
        sparse->lerp(std::make_shared<QVButtonThemeExtension>(), 0.5));
    EXPECT_DOUBLE_EQ(*blended->spacing, 5);
    EXPECT_FALSE(blended->minWidth);
    EXPECT_FALSE(blended->showIcon);
}

TEST(QVThemeExtensions, LerpWithAnotherClassOrNoneReturnsTheReceiver)
{
    // Both are held as base pointers, and shared pointers compare by address, so the expectations
    // demand the very same object back, not an equal copy.
    const std::shared_ptr<const QVThemeExtension> buttons =
        std::make_shared<QVButtonThemeExtension>(defaults());
    const std::shared_ptr<const QVThemeExtension> scaffold =
        std::make_shared<QVApplicationScaffoldThemeExtension>(
            QVApplicationScaffoldThemeExtensionValues { kWhite, kBlack });
    EXPECT_EQ(buttons->lerp(scaffold, 0.5), buttons);
    EXPECT_EQ(buttons->lerp(nullptr, 0.5), buttons);
    // Even at t = 1, where a blend would have arrived at its target, a foreign class does not
    // replace the receiver.
    EXPECT_EQ(scaffold->lerp(buttons, 1.0), scaffold);
}

TEST(QVThemeExtensions, MidpointsOfEveryKindOfField)
{
    // Halfway between 0 and 255 is 127.5, which is expected to round up to 128, in a colour
    // channel as well as in the alpha of halfWhite.
    const QColor grey(128, 128, 128);
    const QColor halfWhite(255, 255, 255, 128);

    const auto scaffold =
        QVApplicationScaffoldThemeExtension({ kWhite, kBlack })
            .lerpWith(QVApplicationScaffoldThemeExtension({ kBlack, std::nullopt }), 0.5);
    EXPECT_EQ(scaffold.color1, grey);
    EXPECT_EQ(scaffold.color2, QColor(0, 0, 0, 128)); // black fading out

    const auto campaign =
        QVCampaignThemeExtension({ .color3 = kBlack })
            .lerpWith(QVCampaignThemeExtension({ .color3 = kWhite, .color9 = kWhite }), 0.5);
    EXPECT_EQ(campaign.color3, grey);
    EXPECT_EQ(campaign.color9, halfWhite); // white fading in
    EXPECT_FALSE(campaign.color1);

    const auto indicator =
        QVCustomerStorageUsedIndicatorThemeExtension({ kWhite, kWhite, kWhite })
            .lerpWith(
                QVCustomerStorageUsedIndicatorThemeExtension({ kBlack, kBlack, kBlack }), 0.25);
    // A quarter of the way from white to black is 255 * 0.75 = 191.25, rounded to 191. The uneven
    // t also shows that the receiver is the start of the blend; at 0.5 swapped sides would go
    // unnoticed.
    EXPECT_EQ(indicator.color2, QColor(191, 191, 191));

    const auto drawer = QVDrawerMenuThemeExtension({ kWhite, kWhite })
                            .lerpWith(QVDrawerMenuThemeExtension({ kBlack, kWhite }), 0.5);
    EXPECT_EQ(drawer.color1, grey);
    EXPECT_EQ(drawer.color2, kWhite);
    const auto item =
        QVDrawerMenuItemThemeExtension({ kWhite, kBlack, kWhite, kBlack })
            .lerpWith(QVDrawerMenuItemThemeExtension({ kBlack, kBlack, kWhite, kWhite }), 0.5);
    EXPECT_EQ(item.color1, grey);
    EXPECT_EQ(item.color4, grey);

    // The desktop's size stays a number.
    const auto desktop =
        QVDesktopThemeExtension(50, kWhite).lerpWith(QVDesktopThemeExtension(100), 0.5);
    EXPECT_DOUBLE_EQ(desktop.size, 75);
    // The target has no color1, so white keeps its channels and only its alpha drops to half.
    EXPECT_EQ(desktop.color1, halfWhite);
    EXPECT_FALSE(desktop.color2);

    // Paddings and decorations; an absent one takes part scaled to nothing.
    QVFormFieldThemeExtensionValues fieldValues;
    fieldValues.padding2 = QVEdgeInsets::symmetric(5, 0);
    QVBoxDecoration box;
    box.color = kWhite;
    box.border = QVBorderSide { kBlack, 2 };
    fieldValues.decoration2 = box;
    const auto field =
        QVFormFieldThemeExtension(fieldValues).lerpWith(QVFormFieldThemeExtension(), 0.5);
    EXPECT_EQ(*field.padding2, QVEdgeInsets::symmetric(2.5, 0));
    // A decoration blends part by part against the absent one: the fill loses half its alpha and
    // the border shrinks from 2 to 1.
    EXPECT_EQ(field.decoration2->color, halfWhite);
    EXPECT_DOUBLE_EQ(field.decoration2->border->width, 1);
    EXPECT_FALSE(field.padding1);
    EXPECT_FALSE(field.decoration1);

    // Text styles: colours and sizes blend, the rest switches halfway.
    QVDialogThemeExtensionValues a;
    a.textStyle = QVTextStyle { .color = kBlack, .fontSize = 10, .fontWeight = 400 };
    a.accentColor = kWhite;
    QVDialogThemeExtensionValues b;
    b.textStyle = QVTextStyle { .color = kWhite, .fontSize = 20, .fontWeight = 700 };
    b.accentColor = kBlack;
    // The size is 10 + 0.4 * 10 = 14, while the weight cannot blend and is still the receiver's
    // 400.
    const auto before = QVDialogThemeExtension(a).lerpWith(QVDialogThemeExtension(b), 0.4);
    EXPECT_DOUBLE_EQ(*before.textStyle->fontSize, 14);
    EXPECT_EQ(before.textStyle->fontWeight, 400);
    // The switch happens at 0.5 itself, not after it: the weight is already the target's 700.
    const auto after = QVDialogThemeExtension(a).lerpWith(QVDialogThemeExtension(b), 0.5);
    EXPECT_EQ(after.textStyle->color, grey);
    EXPECT_EQ(after.textStyle->fontWeight, 700);
    EXPECT_EQ(after.accentColor, grey);
}

TEST(QVThemeExtensions, SetHoldsOnePerClassAndBlendsByClass)
{
    QVThemeExtensions set { std::make_shared<QVButtonThemeExtension>(defaults()),
        std::make_shared<QVDesktopThemeExtension>(50) };
    // Adding a second button extension replaces the first in its place: the size stays 2 and the
    // button is still at the front, now with the brand's minHeight.
    set.add(std::make_shared<QVButtonThemeExtension>(brand()));
    ASSERT_EQ(set.size(), 2);
    EXPECT_EQ(set.list().front()->type(), std::type_index(typeid(QVButtonThemeExtension)));
    EXPECT_EQ(set.get<QVButtonThemeExtension>()->minHeight, 37.5);
    EXPECT_FALSE(set.contains<QVDialogThemeExtension>());

    const QVThemeExtensions other { std::make_shared<QVDesktopThemeExtension>(100),
        std::make_shared<QVDrawerMenuThemeExtension>() };
    // Desktop is in both sets and blends to 50 + 0.25 * 50 = 62.5. The drawer menu is only in the
    // other set and is still left out at 0.25, so the size is 2; at 0.75 it has joined.
    const QVThemeExtensions early = set.lerp(other, 0.25);
    EXPECT_EQ(early.size(), 2);
    // With no button in the other set there is nothing to blend, so the same object is passed on.
    EXPECT_EQ(early.get<QVButtonThemeExtension>(), set.get<QVButtonThemeExtension>());
    EXPECT_DOUBLE_EQ(early.get<QVDesktopThemeExtension>()->size, 62.5);
    EXPECT_TRUE(set.lerp(other, 0.75).contains<QVDrawerMenuThemeExtension>());
    // An empty other side offers no partner to any member, so the result still equals the set at
    // the halfway point.
    EXPECT_TRUE(set == set.lerp(QVThemeExtensions {}, 0.5));
}

TEST(QVLerp, AbsentValuesTakePartAsNothing)
{
    EXPECT_FALSE(lerpColor(std::nullopt, std::nullopt, 0.5));
    // Fading towards nothing touches only the alpha, 255 * 0.75 = 191.25, and keeps the colour
    // white instead of drifting to black.
    EXPECT_EQ(
        lerpColor(std::optional<QColor>(kWhite), std::nullopt, 0.25), QColor(255, 255, 255, 191));
    EXPECT_FALSE(lerpDouble(std::nullopt, std::nullopt, 0.5));
    EXPECT_DOUBLE_EQ(*lerpDouble(std::nullopt, 8.0, 0.25), 2);
    // Numbers are not clamped: 4 + 1.5 * 4 = 10 goes past the end, unlike the colour below, which
    // stops at its target.
    EXPECT_DOUBLE_EQ(*lerpDouble(4.0, 8.0, 1.5), 10);
    EXPECT_EQ(lerpColor(kBlack, kWhite, 2.0), kWhite); // clamped
}

} // namespace
