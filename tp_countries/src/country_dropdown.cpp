/*
 * Shows a chosen country in a closed control and lets the user change it through a list of rows.
 * The constructor filters the country list and builds the first view; showPopup() opens a list
 * made anew each time, and a row's activate() closes that window and hands its country to pick(),
 * which swaps the closed view and then tells the caller. The accessibility classes read this same
 * state from the widgets, and accessibleFactory() pairs each of them with its widget.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_state_management/qv_screen_position.h>
#include <tp_countries/countries.h>
#include <tp_countries/country_dropdown.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// The accessible name of a built item: what its builder named it, else the code.
QString itemName(const QWidget *item, const Country &country)
{
    if (item && !item->accessibleName().isEmpty()) {
        return item->accessibleName();
    }
    return country.isoCode;
}

} // namespace

// One entry of the open list: the built item, highlighted under the mouse and with the focus.
class CountryDropdownRow : public QWidget
{
public:
    CountryDropdownRow(CountryDropdown *dropdown, const Country &country, QWidget *parent)
        : QWidget(parent)
        , m_dropdown(dropdown)
        , m_country(country)
    {
        // Focus by Tab and by click, since the rows handle the keys themselves.
        setFocusPolicy(Qt::StrongFocus);
        // Repaints the row when the mouse enters or leaves; paintEvent() relies on that for its
        // highlight.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(std::lround(dropdown->options().itemHeight));
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 0, 16, 0);
        QWidget *item = dropdown->options().buildItem(country);
        // The layout makes the built item a child of this row, so it is deleted with the row.
        layout->addWidget(item, 0, Qt::AlignLeft | Qt::AlignVCenter);
        layout->addStretch(1);
        setAccessibleName(itemName(item, country));
    }

    // Shared by mouse, keyboard and screen reader, so all three pick in the same way.
    void activate()
    {
        // Copies on the stack: the pop-up is deleted on closing and takes this row with it, so
        // nothing after close() may use a member.
        QPointer<CountryDropdown> dropdown = m_dropdown;
        const Country country = m_country;
        // Only a pop-up window closes; a list made by listView() as a plain child stays open after
        // a pick.
        if (QWidget *list = parentWidget(); list && list->isWindow()) {
            list->close();
        }
        // A list under another parent can outlive its dropdown; a click then does nothing.
        if (dropdown) {
            dropdown->pick(country);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (underMouse() || hasFocus()) {
            QPainter painter(this);
            QColor shade = palette().color(QPalette::Text);
            // Focus wins over hover: a row with both gets the stronger shade.
            shade.setAlphaF(hasFocus() ? 0.12 : 0.06);
            painter.fillRect(rect(), shade);
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // Taken, so that the release comes here also where the list stands in a graphics scene.
        event->setAccepted(event->button() == Qt::LeftButton);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Letting go outside the row cancels the pick.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            activate();
        }
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            activate();
            return;
        case Qt::Key_Down:
            // Rows are created in list order, so the window's focus chain walks down them; in a
            // plain child list it can go on to other widgets of the window.
            focusNextChild();
            return;
        case Qt::Key_Up:
            focusPreviousChild();
            return;
        default:
            // The base class ignores the key, so Escape travels up to the pop-up window, which
            // closes on it.
            QWidget::keyPressEvent(event);
        }
    }

private:
    QPointer<CountryDropdown> m_dropdown;
    Country m_country;
};

// The open list: a pop-up window that closes on a click outside or Escape.
class CountryDropdownPopup : public QFrame
{
public:
    // A pop-up window of the dropdown, or, with a parent, the same list as a plain child.
    explicit CountryDropdownPopup(CountryDropdown *dropdown, QWidget *parent = nullptr)
        : QFrame(parent ? parent : dropdown,
            parent ? Qt::Widget
                   : Qt::Popup | Qt::FramelessWindowHint | Qt::BypassGraphicsProxyWidget)
    {
        if (!parent) {
            // Deletion on closing also empties the dropdown's QPointer to this list, and
            // showPopup() needs it empty before it opens another.
            setAttribute(Qt::WA_DeleteOnClose);
            // A window of its own, it still takes the dropdown's palette and font (its theme).
            setAttribute(Qt::WA_WindowPropagation);
        }
        setFrameShape(QFrame::Box);
        setAccessibleName(dropdown->accessibleName());
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Base);
        auto *layout = new QVBoxLayout(this);
        // The 1 at the side and the row's own margin of 16 put an item 17 from the list's edge;
        // showPopup() shifts by that amount.
        layout->setContentsMargins(1, 8, 1, 8);
        layout->setSpacing(0);
        for (const Country &country : dropdown->countries()) {
            auto *row = new CountryDropdownRow(dropdown, country, this);
            layout->addWidget(row);
            m_rows.push_back(row);
            if (country == dropdown->selectedCountry()) {
                m_selectedRow = row;
            }
        }
    }

    // Null when no row matches the chosen country, so callers must test it.
    CountryDropdownRow *selectedRow() const { return m_selectedRow; }

private:
    std::vector<CountryDropdownRow *> m_rows;
    CountryDropdownRow *m_selectedRow = nullptr;
};

namespace {

// Presents the dropdown to assistive tools as a combo box whose open pop-up counts as one extra,
// last child.
class CountryDropdownAccessible : public QAccessibleWidget
{
    QWidget *popup() const
    {
        QWidget *open = static_cast<CountryDropdown *>(widget())->popup();
        // A list that is closed but not yet deleted is hidden, and counts as closed here.
        return open && open->isVisible() ? open : nullptr;
    }

public:
    explicit CountryDropdownAccessible(CountryDropdown *dropdown)
        : QAccessibleWidget(dropdown, QAccessible::ComboBox)
    {
        addControllingSignal(QStringLiteral("destroyed()"));
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name || t == QAccessible::Value) {
            auto *dropdown = static_cast<CountryDropdown *>(widget());
            const QString own = QAccessibleWidget::text(QAccessible::Name);
            // A name set on the dropdown answers Name only; Value is the chosen item's. With the
            // name "Land" and an unnamed item for NL, Name gives "Land" and Value "NL"; without
            // "Land" both give "NL".
            if (t == QAccessible::Name && !own.isEmpty()) {
                return own;
            }
            // Found by the object name that rebuildSelected() gives the view; the two strings must
            // stay equal.
            const auto *selected = dropdown->findChild<QWidget *>(
                QStringLiteral("selectedItem"), Qt::FindDirectChildrenOnly);
            return itemName(selected, dropdown->selectedCountry());
        }
        return QAccessibleWidget::text(t);
    }

    // childCount(), child() and indexOfChild() must agree: with one child of its own, the open
    // list has index 1 and the count is 2.
    int childCount() const override { return QAccessibleWidget::childCount() + (popup() ? 1 : 0); }

    QAccessibleInterface *child(int index) const override
    {
        const int own = QAccessibleWidget::childCount();
        if (index == own && popup()) {
            return QAccessible::queryAccessibleInterface(popup());
        }
        return QAccessibleWidget::child(index);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child && popup() && child->object() == popup()) {
            return QAccessibleWidget::childCount();
        }
        return QAccessibleWidget::indexOfChild(child);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = popup() != nullptr;
        return s;
    }

    QStringList actionNames() const override
    {
        // A disabled dropdown offers no action; doAction() leaves the same check to showPopup().
        return widget()->isEnabled() ? QStringList { showMenuAction(), pressAction() }
                                     : QStringList {};
    }

    void doAction(const QString &name) override
    {
        if (name == showMenuAction() || name == pressAction()) {
            static_cast<CountryDropdown *>(widget())->showPopup();
        }
    }
};

// The open list: a list of the entries. A pop-up window is no child of the application to
// accessibility, so the dropdown lists it as its own child while it is open.
class CountryDropdownPopupAccessible : public QAccessibleWidget
{
public:
    explicit CountryDropdownPopupAccessible(QWidget *popup)
        : QAccessibleWidget(popup, QAccessible::List)
    { }

    QAccessibleInterface *parent() const override
    {
        // For the pop-up this is the dropdown, which matches the dropdown's child(); for a plain
        // child list it is the widget that holds it.
        return QAccessible::queryAccessibleInterface(widget()->parentWidget());
    }
};

// One entry: a list item that a screen reader can press to pick it.
class CountryDropdownRowAccessible : public QAccessibleWidget
{
public:
    explicit CountryDropdownRowAccessible(CountryDropdownRow *row)
        : QAccessibleWidget(row, QAccessible::ListItem)
    { }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        // Selected means the row with the focus, which moves with the arrow keys, not the country
        // chosen so far.
        s.selected = widget()->hasFocus();
        return s;
    }

    QStringList actionNames() const override { return { pressAction() }; }

    void doAction(const QString &name) override
    {
        if (name == pressAction()) {
            static_cast<CountryDropdownRow *>(widget())->activate();
        }
    }
};

// Returning null tells Qt that this factory does not know the object, so that it looks elsewhere.
QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType()) {
        return nullptr;
    }
    if (className == QLatin1String("qv::CountryDropdown")) {
        return new CountryDropdownAccessible(static_cast<CountryDropdown *>(object));
    }
    // Row and list declare no Q_OBJECT, so their class name reads as that of their Qt base; only a
    // dynamic_cast tells them apart.
    if (auto *row = dynamic_cast<CountryDropdownRow *>(object)) {
        return new CountryDropdownRowAccessible(row);
    }
    if (auto *popup = dynamic_cast<CountryDropdownPopup *>(object)) {
        return new CountryDropdownPopupAccessible(popup);
    }
    return nullptr;
}

} // namespace

CountryDropdown::CountryDropdown(CountryDropdownOptions options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    // A static's initialiser runs once, so the factory is installed once per process, however many
    // dropdowns are made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    for (const Country &country : countries::countryList()) {
        if (!m_options.countryFilter || m_options.countryFilter(country)) {
            m_countries.push_back(country);
        }
    }
    // The list's codes are in upper case, so "gb-eng" finds GB-ENG. The search covers only the
    // offered countries: a code that the filter drops throws as well.
    const QString wanted = m_options.initialIsoCode.toUpper();
    const auto found = std::find_if(m_countries.begin(), m_countries.end(),
        [&](const Country &country) { return country.isoCode == wanted; });
    if (found == m_countries.end()) {
        throw Exception(QStringLiteral("The initialValue provided is not a supported iso code!"));
    }
    m_selectedCountry = *found;
    // Settled before rebuildSelected() and sizeHint(), which call buildSelectedItem without
    // testing it.
    if (!m_options.buildSelectedItem) {
        m_options.buildSelectedItem = m_options.buildItem;
    }

    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QHBoxLayout(this);
    // The right margin keeps the view clear of the icon box in which paintEvent() draws the arrow.
    layout->setContentsMargins(0, 0, std::lround(m_options.iconSize), 0);
    layout->setSpacing(0);
    rebuildSelected();
    if (m_options.expanded) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
}

CountryDropdown::~CountryDropdown()
{
    // Deletes an open pop-up while the dropdown's members still exist, not later in the base
    // class's clean-up of children. Lists from listView() under another parent are not touched.
    delete m_popup.data();
}

QWidget *CountryDropdown::listView(QWidget *parent)
{
    auto *list = new CountryDropdownPopup(this, parent);
    // Before it is shown, the dropdown has no laid-out width yet, so the hint stands in. The 32
    // are the two side margins of a row.
    list->setMinimumWidth((isVisible() ? width() : sizeHint().width()) + 32);
    list->adjustSize();
    return list;
}

QWidget *CountryDropdown::popup() const
{
    return m_popup.data();
}

void CountryDropdown::rebuildSelected()
{
    // Null on the first call, which delete allows. Deleting the old view also takes it out of the
    // layout.
    delete m_selectedView;
    m_selectedView = m_options.buildSelectedItem(m_selectedCountry);
    m_selectedView->setObjectName(QStringLiteral("selectedItem"));
    m_selectedView->setParent(this);
    static_cast<QHBoxLayout *>(layout())->insertWidget(
        0, m_selectedView, 1, Qt::AlignLeft | Qt::AlignVCenter);
    updateGeometry();
    // Sent after the new view is in place, because a screen reader that asks for the name gets it
    // from that view.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void CountryDropdown::pick(const Country &country)
{
    m_selectedCountry = country;
    // The new state is complete before the callback, which may read selectedCountry(). Picking the
    // country already chosen calls it again.
    rebuildSelected();
    if (m_options.onCountryPicked) {
        m_options.onCountryPicked(country);
    }
}

QSize CountryDropdown::sizeHint() const
{
    // As wide as the widest entry, so that the control does not jump when the choice changes.
    int width = m_selectedView ? m_selectedView->sizeHint().width() : 0;
    for (const Country &country : m_countries) {
        if (country == m_selectedCountry) {
            continue;
        }
        // Each call builds and discards a view for every other offered country, so the cost grows
        // with the list, and buildSelectedItem must allow calls for countries that are not chosen.
        std::unique_ptr<QWidget> probe(m_options.buildSelectedItem(country));
        width = std::max(width, probe->sizeHint().width());
    }
    const int content = m_selectedView ? m_selectedView->sizeHint().height() : 0;
    // With content 20 high, an icon of 24 and entries of 48, the dense control is 24 high and the
    // normal one 48.
    const int height = m_options.dense
        ? std::max(content, static_cast<int>(std::lround(m_options.iconSize)))
        : std::max(content, static_cast<int>(std::lround(m_options.itemHeight)));
    return { width + static_cast<int>(std::lround(m_options.iconSize)), height };
}

void CountryDropdown::showPopup()
{
    // An existing pop-up stops a second one.
    if (!isEnabled() || m_popup) {
        return;
    }
    m_popup = new CountryDropdownPopup(this);
    m_popup->setMinimumWidth(width() + 32);
    m_popup->adjustSize();
    // The chosen entry opens over the closed control, as a menu that continues it. A window of
    // its own also where the dropdown stands in a graphics scene, placed where the view shows
    // the dropdown.
    QPoint origin = mapToScreen(this, QPoint(-17, 0));
    if (CountryDropdownRow *row = m_popup->selectedRow()) {
        // Lines up the centres of row and control. A third row of 48 stands at y 8 + 2 * 48 = 104;
        // over a closed control 24 high the list moves up 104 + 12 = 116, which puts the row's
        // centre at 12.
        origin.ry() -= row->y() - (height() - row->height()) / 2;
    }
    // Whole on the screen, as a combo box's list: near the top edge it opens lower.
    const QWidget *shownIn = shownInWindow(this);
    if (const QScreen *screen = shownIn ? shownIn->screen() : this->screen()) {
        const QRect area = screen->availableGeometry();
        // On an area from 0 to 1919 a list 300 wide starts at 1620 at most. The inner max keeps
        // the upper bound from falling below the lower, which std::clamp requires; a list wider
        // than the screen starts at its left edge.
        origin.setX(std::clamp(
            origin.x(), area.left(), std::max(area.left(), area.right() + 1 - m_popup->width())));
        origin.setY(std::clamp(
            origin.y(), area.top(), std::max(area.top(), area.bottom() + 1 - m_popup->height())));
    }
    m_popup->move(origin);
    m_popup->show();
    if (CountryDropdownRow *row = m_popup->selectedRow()) {
        // The arrow keys then start from the chosen entry.
        row->setFocus(Qt::PopupFocusReason);
    }
}

void CountryDropdown::paintEvent(QPaintEvent *)
{
    // The arrow: a downward triangle of 10 x 5 centred in an icon box at the right.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double box = m_options.iconSize;
    const QPointF centre(width() - box / 2.0, height() / 2.0);
    // Scales with the icon: a box of 24 gives half 5, so the arrow is 10 wide and 5 high; a box of
    // 48 doubles both.
    const double half = box * 5.0 / 24.0;
    QPainterPath arrow;
    arrow.moveTo(centre.x() - half, centre.y() - half / 2.0);
    arrow.lineTo(centre.x() + half, centre.y() - half / 2.0);
    arrow.lineTo(centre.x(), centre.y() + half / 2.0);
    arrow.closeSubpath();
    painter.fillPath(arrow, isEnabled() ? m_options.enabledIconColor : m_options.disabledIconColor);
}

void CountryDropdown::mousePressEvent(QMouseEvent *event)
{
    // Taken, so that the release comes here too: inside a graphics scene only the item that
    // took the press hears of the release.
    event->setAccepted(event->button() == Qt::LeftButton && isEnabled());
}

void CountryDropdown::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        showPopup();
    }
}

void CountryDropdown::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        showPopup();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CountryDropdown::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // The arrow's colour depends on the enabled state.
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace qv
