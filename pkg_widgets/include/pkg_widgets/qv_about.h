#pragma once

#include <pkg_core/qv_build_version.h>
#include <pkg_icons/qv_icon.h>
#include <pkg_widgets/qv_package_server_version.h>

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace qv {

// The maker's mark, drawn: a rounded square in the theme's primary colour holding a "Q" ring
// with a "V" stroke in the colour on it. Square; sized by its width (22 in the footer, 95 in the
// about dialog).
class QVLogoMark : public QWidget
{
public:
    // The mark filled with the primary colour, or, as `asIcon`, with the theme's icon colour
    // (the footer's button, which stands on the page like the other icons there).
    explicit QVLogoMark(int width, QWidget *parent = nullptr, bool asIcon = false);

    QSize sizeHint() const override { return { m_width, m_width }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_width;
    bool m_asIcon = false;
};

// The licence texts the about box lists: the vendored fonts', icons' and flags' licences, those
// of the libraries the application links (Qt, curl, libzip, pugixml, zlib), and
// whatever the application registers at start-up.
class QVLicenseRegistry
{
public:
    struct Entry
    {
        QString package;
        QString text;
    };

    // Adds a licence shown under `package`.
    static void add(const QString &package, const QString &text);

    // Every licence, the kit's own first, in the order added.
    static QList<Entry> entries();
};

// The year of a build text: the second blank-separated word's part before the first "-"
// ("Build 2026-09-29 - 04:21:08" gives "2026"); empty when there is none.
QString buildYear(const QString &build);

// The page of licence texts: packages on the left, the chosen one's text (plain) on the right.
class QVLicensePage : public QDialog
{
    Q_OBJECT

public:
    explicit QVLicensePage(const QString &title, QWidget *parent = nullptr);
};

// The about dialog: the logo at 95 pixels, the title, the build and revision texts, the legal
// line with the build year, and buttons for the licence page and closing.
class QVAboutDialog : public QDialog
{
    Q_OBJECT

public:
    QVAboutDialog(
        const QString &title, const QVBuildVersion &buildVersion, QWidget *parent = nullptr);

    // "Build ..., Revision ...".
    static QString versionText(const QVBuildVersion &buildVersion);

    // Opens the licence page (the licence button's action); the page belongs to the dialog.
    QVLicensePage *openLicenses();
};

// The maker's logo in the footer (22 pixels, with the tooltip "About <title>"); a click opens
// the about dialog (window-modal, without a nested event loop).
class QVAbout : public QWidget
{
    Q_OBJECT

public:
    explicit QVAbout(const QString &title, QWidget *parent = nullptr);

    // The click's action; the dialog shown, which deletes itself once closed.
    QVAboutDialog *open();

protected:
    bool event(QEvent *event) override;

private:
    void rebuild();

    QString m_title;
    QPointer<QWidget> m_content;
};

// The footer's version line: build, revision and version joined by " • " in grey at 12 pixels,
// then the update-check control. Given less room than its texts need, each ends in "…", with
// the whole text in its tooltip and its accessible name: a long version never widens the page.
class QVBuildVersionText : public QWidget
{
public:
    explicit QVBuildVersionText(QWidget *parent = nullptr);
    explicit QVBuildVersionText(QVPackageServerVersion::Options check, QWidget *parent = nullptr);

    static QString text(const QVBuildVersion &buildVersion);

    QVPackageServerVersion *updateCheck() const { return m_check; }

private:
    QVPackageServerVersion *m_check = nullptr;
};

// The footer's icon that opens the application's page on the package server; primary in a
// light theme, the icon colour in a dark one.
class QVPackageServerPage : public QWidget
{
public:
    explicit QVPackageServerPage(QWidget *parent = nullptr);

    // The click's action: opens the package server's page of the provided package, when that
    // is an http or https address; a failure of the opener is not reported.
    void openPage() const;

    // The address the click opens.
    QString pageUrl() const;

    // The icon shown.
    QVIcon *icon() const { return m_icon; }

protected:
    bool event(QEvent *event) override;

private:
    void rebuild();
    QColor iconColor() const;

    QPointer<QWidget> m_content;
    QPointer<QVIcon> m_icon;
};

} // namespace qv
