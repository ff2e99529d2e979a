#pragma once

#include <pkg_core/qv_completion.h>
#include <pkg_core/qv_tracer_mixin.h>
#include <pkg_locale/qv_locale_info.h>
#include <pkg_state_management/qv_change_notifier.h>

#include <QLocale>
#include <QString>

#include <memory>
#include <vector>

namespace qv {

// Which of the two offered locales, Dutch (nl_NL) or English (en_US), the window uses. It keeps
// no locale of its own: the locale in use is QVIntl's default, which it sets. At start-up it
// takes the stored choice ("userlocale"), else the system locale, and anything but the two
// offered locales gives Dutch.
class QVLocaleModel : public QVChangeNotifier, protected QVTracerMixin
{
public:
    QVLocaleModel();
    ~QVLocaleModel() override;

    // nl_NL and en_US, in this order.
    static const std::vector<QVLocaleInfo> &locales();
    static std::vector<QLocale> supportedLocales();

    // The default locale, or the system locale while none is set.
    QString locale() const;

    // Sets the default locale: a text other than "nl_NL" or "en_US" counts as "nl_NL". A change
    // notifies the listeners at once and once more in a microtask.
    void setLocale(const QString &value);

    // The part of locale() before the first "_" and the part after the last "_".
    QString language() const;
    QString country() const;
    QLocale localeObject() const;

    // Decides the locale at start-up (see the class comment) and notifies. Never fails: what
    // goes wrong is logged and leaves Dutch.
    QVCompletion initLocale();

private:
    void onLocaleFound(const QString &systemLocale);
    static QString normalizeLocale(const QString &locale);

    // Lets a notification scheduled for later find out that the model is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace qv
