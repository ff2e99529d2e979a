#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>

namespace qv {

// A colour with alpha, red, green and blue as whole numbers. The channels are stored as given
// (a text such as "rgb(300, -5, 10)" keeps 300 and -5); every read of red, green or blue through
// the accessors clamps to 0..255, while alpha is read as stored. Immutable.
class RGB
{
public:
    constexpr RGB() = default;

    constexpr RGB(qint64 alpha, qint64 red, qint64 green, qint64 blue)
        : m_alpha(alpha)
        , m_red(red)
        , m_green(green)
        , m_blue(blue)
    { }

    // Parses a colour text: "transparent" (any case), "rgb(r, g, b)" with whole numbers or
    // percentages, "#RRGGBB" or "RRGGBB", or a colour name of the colour tables (exact case).
    // The empty text is opaque black. Never fails: unreadable numbers become 0.
    static RGB fromString(const QString &text);

    qint64 alpha() const { return m_alpha; }

    int red() const { return clamp(m_red); }

    int green() const { return clamp(m_green); }

    int blue() const { return clamp(m_blue); }

    // The channels as stored, before clamping.
    qint64 rawRed() const { return m_red; }

    qint64 rawGreen() const { return m_green; }

    qint64 rawBlue() const { return m_blue; }

    // Orders by clamped red, green, blue, then alpha: -1, 0 or 1.
    int compareTo(const RGB &other) const;

    // "r, g, b" of the clamped channels (no alpha).
    QString toValues() const;

    // "RGB(r, g, b)".
    QString toString() const;

    // The grey of 0.299 red + 0.587 green + 0.114 blue (truncated), with this alpha.
    RGB monochrome() const;

    // Opaque white when the grey value of monochrome() is at most 160, else opaque black.
    RGB mostContrastingBlackOrWhite() const;

    // Equal when the clamped channels and the stored alpha are equal.
    friend bool operator==(const RGB &a, const RGB &b)
    {
        return a.red() == b.red() && a.green() == b.green() && a.blue() == b.blue()
            && a.m_alpha == b.m_alpha;
    }

private:
    static int clamp(qint64 v) { return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v)); }

    qint64 m_alpha = 255;
    qint64 m_red = 0;
    qint64 m_green = 0;
    qint64 m_blue = 0;
};

// Combines the same four values that equality compares.
size_t qHash(const RGB &rgb, size_t seed = 0) noexcept;

// A colour with alpha, hue in degrees, and saturation and lightness in 0..1. Immutable.
class HSL
{
public:
    constexpr HSL() = default;

    constexpr HSL(qint64 alpha, double hue, double saturation, double lightness)
        : m_alpha(alpha)
        , m_hue(hue)
        , m_saturation(saturation)
        , m_lightness(lightness)
    { }

    qint64 alpha() const { return m_alpha; }

    double hue() const { return m_hue; }

    double saturation() const { return m_saturation; }

    double lightness() const { return m_lightness; }

    // Orders by hue, saturation, lightness (-0.0 before 0.0, NaN after every number and equal
    // to itself), then alpha: -1, 0 or 1.
    int compareTo(const HSL &other) const;

    // Hue, saturation and lightness, each in the shortest text that reads back to the same
    // value ("0.0", "0.5", "120.0"), separated by ", ".
    QString toValues() const;

    // "HSL(h, s, l)".
    QString toString() const;

    bool operator==(const HSL &other) const = default;

private:
    qint64 m_alpha = 255;
    double m_hue = 0;
    double m_saturation = 0;
    double m_lightness = 0;
};

} // namespace qv
