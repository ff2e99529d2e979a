#pragma once

#include <pkg_themes/qv_theme_data.h>

#include <QLocale>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace qv::gallery {

// The language a page is rendered in.
enum class Language { en, nl };

// What a page is rendered for: one brightness and one language. The gallery has already set
// QLocale's default to locale() and put a theme scope of the application's theme in that
// brightness above the page's parent.
struct Context
{
    QVBrightness brightness = QVBrightness::light;
    Language language = Language::en;

    bool isDark() const { return brightness == QVBrightness::dark; }

    bool isDutch() const { return language == Language::nl; }

    // nl_NL or en_US.
    QLocale locale() const;

    // "light"/"dark" and "en"/"nl", as the file names use them.
    QString brightnessName() const;
    QString languageName() const;
};

// One picture of the gallery: a widget built for a context and captured at its size.
struct Page
{
    // The file name's stem: lower-case letters, digits, '_' and '-' ("icons_all",
    // "app_bar-actions"). The images are <name>-<light|dark>-<en|nl>.png.
    QString name;
    // The logical size of the capture; an empty size takes the widget's sizeHint().
    QSize size;
    // Builds the page's widget as a child of `parent` (construct with the parent, so that
    // look-ups of providers and of the theme find the gallery's). Returns the widget to capture.
    std::function<QWidget *(QWidget *parent, const Context &context)> build;
};

// Adds a page. Pages are rendered in the order of their names.
void addPage(Page page);

// The pages added so far.
const std::vector<Page> &pages();

namespace detail {
struct Registrar
{
    explicit Registrar(void (*registerPages)()) { registerPages(); }
};
} // namespace detail

} // namespace qv::gallery

// Registers a package's pages: put `QV_GALLERY_PAGES(registerMyPages)` in the package's gallery
// source after `static void registerMyPages() { qv::gallery::addPage({...}); ... }`.
#define QV_GALLERY_PAGES(function)                                                                 \
    static const ::qv::gallery::detail::Registrar qvGalleryRegistrar_##function(&function)
