#pragma once

#include <tp_countries/country.h>

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace qv {

// How a CountryDropdown is configured; fields in this order for designated initialisers.
struct CountryDropdownOptions
{
    // Which countries of the list are offered (all when unset).
    std::function<bool(const Country &)> countryFilter {};
    // The content of one entry of the open list. Required.
    std::function<QWidget *(const Country &)> buildItem {};
    // Code of the country chosen at the start, in any letter case.
    QString initialIsoCode {};
    // Called when the user picks a country.
    std::function<void(const Country &)> onCountryPicked {};
    // The dropdown takes the whole available width.
    bool expanded = false;
    // Height of an entry, open and closed.
    double itemHeight = 48;
    // Compact layout: the closed dropdown is as high as its content.
    bool dense = false;
    // What the closed dropdown shows for the chosen country (buildItem when unset).
    std::function<QWidget *(const Country &)> buildSelectedItem {};
    QColor disabledIconColor {};
    QColor enabledIconColor {};
    double iconSize = 24;
};

class CountryDropdownPopup;

// A dropdown over a filtered part of the country list. The closed control shows the chosen
// country and an arrow; a click, Space, Return or the down arrow opens the list of the offered
// countries, where a click or Return picks one.
class CountryDropdown : public QWidget
{
    Q_OBJECT

public:
    // Throws qv::Exception "The initialValue provided is not a supported iso code!" when no
    // offered country has the initial code.
    explicit CountryDropdown(CountryDropdownOptions options, QWidget *parent = nullptr);
    ~CountryDropdown() override;

    const std::vector<Country> &countries() const { return m_countries; }

    const Country &selectedCountry() const { return m_selectedCountry; }

    // Picks `country` as a user would: it becomes the chosen one and onCountryPicked hears of it.
    void pick(const Country &country);

    // Opens the list (nothing while disabled or already open).
    void showPopup();

    // The open list, or nullptr.
    QWidget *popup() const;

    // The list the dropdown opens, as a plain child of `parent`: for showing the open state in
    // place (the gallery). Picking from it works as from the pop-up.
    QWidget *listView(QWidget *parent);

    const CountryDropdownOptions &options() const { return m_options; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuildSelected();

    CountryDropdownOptions m_options;
    std::vector<Country> m_countries;
    Country m_selectedCountry;
    QWidget *m_selectedView = nullptr;
    QPointer<CountryDropdownPopup> m_popup;
};

} // namespace qv
