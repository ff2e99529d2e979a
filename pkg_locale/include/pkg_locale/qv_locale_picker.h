#pragma once

#include <pkg_core/qv_tracer_mixin.h>
#include <pkg_themes/qv_theme_data.h>
#include <tp_countries/country.h>

#include <QString>
#include <QWidget>

#include <memory>

namespace qv {

class QVLocaleModel;

// The language switch of the app bar: a dropdown of two flags, the Netherlands for Dutch and the
// United States for English, each named in its own language. Picking one sets the locale model
// and stores the choice under `cookieKey`. While `disabled` (a job runs) it takes no input and
// shows its name and arrow in #DCDCDC.
class QVLocalePicker : public QWidget, protected QVTracerMixin
{
    Q_OBJECT

public:
    QVLocalePicker(bool disabled, const QString &cookieKey, QWidget *parent = nullptr);

    bool isDisabled() const { return m_disabled; }

    const QString &cookieKey() const { return m_cookieKey; }

    // The name a country's language is offered under: "Nederlands" for NL, "English" for US.
    // Throws qv::Exception "Unhandled <code> isoCode" for any other country.
    static QString translateCountry(const Country &country);

    // The colour of the chosen entry and the arrow while a job runs, on the app bar of `theme`.
    static QColor disabledColor(const QVThemeData &theme);

private:
    QWidget *buildDropdown(QWidget *context, const std::shared_ptr<QVLocaleModel> &model);
    QWidget *buildItem(const Country &country, bool selected) const;
    void onValuePicked(
        QWidget *context, const std::shared_ptr<QVLocaleModel> &model, const Country &country);

    bool m_disabled = false;
    QString m_cookieKey;
};

} // namespace qv
