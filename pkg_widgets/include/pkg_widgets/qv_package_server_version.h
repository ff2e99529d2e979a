#pragma once

#include <pkg_core/qv_build_version.h>
#include <pkg_widgets/qv_package_server_check.h>

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QHBoxLayout;

namespace qv {

class QVTimer;
class QVTimerSource;

// A clickable area around a child (an ink well): the click cursor, a press anywhere in it
// clicks, and accessibility sees a link with the area's accessible name.
class QVInkWell : public QAbstractButton
{
    Q_OBJECT

public:
    explicit QVInkWell(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_child;
};

// The update check at the end of the footer's version line. Five seconds after it is created it
// runs a QVPackageServerCheck (once); then it shows " • " and a blinking "Download <version>"
// link to the application's page on the package server, or a red error icon whose tooltip says
// the version could not be fetched, or nothing.
class QVPackageServerVersion : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDelayMs = 5000;

    struct Options
    {
        // The check's options for the provided (or fallback) build version; the process's own
        // by default.
        std::function<QVPackageServerCheck::Options(const QVBuildVersion &)> checkOptions {};
        // The five seconds' source; the system's when nullptr.
        QVTimerSource *timerSource = nullptr;
    };

    explicit QVPackageServerVersion(QWidget *parent = nullptr);
    QVPackageServerVersion(Options options, QWidget *parent = nullptr);
    ~QVPackageServerVersion() override;

    // The check, once the five seconds have passed; nullptr before.
    QVPackageServerCheck *check() const { return m_check; }

    // What the control shows now.
    bool showsLink() const;
    bool showsError() const;

    // Opens the download link (the link's action); only an http or https address.
    void openDownload() const;

    // Shows the outcome of a check: the link when `downloadUrl` and `downloadText` are set,
    // otherwise the error icon when `failed`, otherwise nothing. The finished check calls it.
    void showOutcome(const QString &downloadUrl, const QString &downloadText, bool failed);

Q_SIGNALS:
    // The check has ended and the control shows its outcome.
    void checked();

protected:
    bool event(QEvent *event) override;

private:
    void runCheck();
    void rebuild();

    Options m_options;
    QVBuildVersion m_buildVersion;
    std::shared_ptr<QVTimer> m_timer;
    QPointer<QVPackageServerCheck> m_check;
    QString m_downloadUrl;
    QString m_downloadText;
    bool m_failed = false;
    QHBoxLayout *m_row = nullptr;
    QPointer<QWidget> m_content;
};

} // namespace qv
