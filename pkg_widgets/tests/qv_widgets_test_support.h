#pragma once

#include <pkg_themes/extensions/qv_button_theme_extension.h>
#include <pkg_themes/qv_theme_data.h>
#include <pkg_themes/qv_theme_scope.h>
#include <test_support/qv_test_support.h>

#include <QImage>
#include <QTest>
#include <QWidget>

#include <memory>
#include <optional>

namespace qv::test {

// Button extension values in their declared order; the flags unset but `showIcon`.
inline QVButtonThemeExtensionValues buttonValues(std::optional<double> minWidth,
    std::optional<double> minHeight, std::optional<double> extra, std::optional<double> spacing,
    std::optional<bool> showIcon = std::nullopt)
{
    QVButtonThemeExtensionValues values;
    values.minWidth = minWidth;
    values.minHeight = minHeight;
    values.extra = extra;
    values.spacing = spacing;
    values.showIcon = showIcon;
    return values;
}

// A theme of the standard colours whose button extension is `button` (none when unset).
inline std::shared_ptr<const QVThemeData> themeWith(
    std::optional<QVButtonThemeExtensionValues> button,
    QVBrightness brightness = QVBrightness::light)
{
    auto theme = std::make_shared<QVThemeData>(QVThemeData::standard(brightness));
    theme->primaryColor = QColor(0x00, 0x5C, 0xB2);
    if (button) {
        theme->extensions.add(std::make_shared<QVButtonThemeExtension>(*button));
    }
    return theme;
}

// The widget and its children painted on a transparent image, without the window's background.
inline QImage renderAlone(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A shown window holding one theme scope; put the control under scope->child() or the scope.
struct ThemedWindow
{
    explicit ThemedWindow(std::shared_ptr<const QVThemeData> theme = themeWith(std::nullopt))
    {
        window = std::make_unique<QWidget>();
        scope = new QVThemeScope(std::move(theme), window.get());
        window->resize(600, 400);
        scope->resize(600, 400);
    }

    void show()
    {
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get(), qv::test::kReadyWaitMs);
    }

    std::unique_ptr<QWidget> window;
    QVThemeScope *scope = nullptr;
};

} // namespace qv::test
