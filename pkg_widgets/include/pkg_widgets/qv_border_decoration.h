#pragma once

#include <pkg_themes/qv_theme_data.h>

#include <QColor>
#include <QString>
#include <QWidget>

namespace qv {

// The kit's box decorations.
namespace QVBorderDecoration {

struct AllOptions
{
    double borderWidth = 1;
    bool topLeft = false;
    bool topRight = false;
    bool bottomLeft = false;
    bool bottomRight = false;
    bool shadow = false;
};

// A box in `background` with a border of `borderWidth` in `border`. With a radius other than 0
// the corners whose flag is set are rounded and the others square; with 0 nothing is rounded.
// The shadow is grey #9E9E9E at 80 %, spread 5, blur 13, 3 pixels down when all four corners
// are rounded and not moved otherwise.
QVBoxDecoration all(
    const QColor &background, const QColor &border, double radius, const AllOptions &options = {});

struct RoundOptions
{
    QColor backgroundColor = Qt::transparent;
    double borderRadius = 10;
    double borderWidth = 1;
};

// all() with every corner rounded.
QVBoxDecoration allRound(const QColor &border, const RoundOptions &options = {});

// A white box without a visible border, every corner rounded (when the radius is not 0), with
// the shadow.
QVBoxDecoration shadowRound(double radius);

} // namespace QVBorderDecoration

// An outline around an input field, with a gap in the top line where the label floats.
struct QVOutlineInputBorder
{
    QVBorderSide borderSide;
    double borderRadius = 5;
    double gapPadding = 4;

    bool operator==(const QVOutlineInputBorder &) const = default;
};

// How an outlined field is dressed: its label, its borders and the label's style.
struct QVInputDecoration
{
    QString labelText;
    QVOutlineInputBorder enabledBorder;
    QVOutlineInputBorder border;
    QVTextStyle labelStyle;

    bool operator==(const QVInputDecoration &) const = default;
};

namespace pkg_widgets {

// An outline of `color`, corner radius 5, 4 pixels of gap around the floating label.
QVOutlineInputBorder QVRoundedBorderInput(const QColor &color);

// The outlined field of `color` with `label`, for the theme of `context`: the enabled border in
// `color`; the general border in `color` (light theme) or #FAFAFA (dark theme); the label in the
// theme's floating-label style with `color`, else 14 pixels in `color` (light) or #DCDCDC
// (dark).
QVInputDecoration QVRoundedBorderInputDecoration(
    const QColor &color, const QWidget *context, const QString &label);

} // namespace pkg_widgets

class QVDisabled;

// A field-like frame: `child` inside an outline of the theme's primary colour with `label`
// floating in a gap of its top line; the whole in QVDisabled with `disabled`.
class QVBorderContainer : public QWidget
{
    Q_OBJECT

public:
    QVBorderContainer(
        const QString &label, QWidget *child, bool disabled = false, QWidget *parent = nullptr);

    const QString &label() const { return m_label; }

    QVDisabled *disabledWrapper() const { return m_wrapper; }

    // The decoration the frame is painted with, for the theme in force here.
    QVInputDecoration decoration() const;

    // Where the outline's top edge runs, from the container's top: the floating label's strip
    // above it is half the label's height. Controls beside the field line up with the outline.
    int outlineTop() const;

private:
    QString m_label;
    QVDisabled *m_wrapper = nullptr;
};

} // namespace qv
