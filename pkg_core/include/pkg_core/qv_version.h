#pragma once

#include <QString>
#include <QStringList>

#include <compare>
#include <vector>

namespace qv {

// A semantic version (Semantic Versioning 2.0.0): major, minor and patch numbers, an optional
// pre-release part and optional build metadata. Keeps the exact text it was parsed from, which
// is its text form. Ordering follows semantic-versioning precedence: numbers first, a
// pre-release sorts before its release, pre-release identifiers compare numerically when both
// are numeric and by code unit otherwise, and build metadata does not count (1.0.0+a == 1.0.0+b;
// use isIdentical() to tell them apart).
class QVVersion
{
public:
    // 0.0.0
    QVVersion() = default;

    QVVersion(int major, int minor, int patch, const QStringList &preRelease = {},
        const QStringList &build = {});

    // Parses "1.2.3", "1.2.3-beta.1", "1.2.3+build.5". Surrounding whitespace is not allowed.
    // Throws FormatException ("Could not parse \"<text>\".") for anything else, such as "1.0",
    // "v1.2.3", "01.2.3" or an empty identifier.
    static QVVersion parse(const QString &text);

    // Like parse, but gives false instead of throwing.
    static bool tryParse(const QString &text, QVVersion *out);

    int major() const { return m_major; }

    int minor() const { return m_minor; }

    int patch() const { return m_patch; }

    const QStringList &preRelease() const { return m_preRelease; }

    const QStringList &build() const { return m_build; }

    bool isPreRelease() const { return !m_preRelease.isEmpty(); }

    // The text it was parsed from; for a constructed version its canonical form.
    const QString &text() const { return m_text; }

    QString toString() const { return m_text; }

    // Same numbers, pre-release and build metadata.
    bool isIdentical(const QVVersion &other) const;

    // The next version that may break compatibility: 1.2.3 -> 2.0.0, 0.2.3 -> 0.3.0,
    // 0.0.3 -> 0.1.0 (the caret rule of ^).
    QVVersion nextBreaking() const;

    // Semantic-versioning precedence: negative, zero or positive.
    static int compare(const QVVersion &a, const QVVersion &b);

    friend bool operator==(const QVVersion &a, const QVVersion &b) { return compare(a, b) == 0; }

    friend std::weak_ordering operator<=>(const QVVersion &a, const QVVersion &b)
    {
        const int c = compare(a, b);
        return c < 0 ? std::weak_ordering::less
                     : (c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent);
    }

private:
    int m_major = 0;
    int m_minor = 0;
    int m_patch = 0;
    QStringList m_preRelease;
    QStringList m_build;
    QString m_text = QStringLiteral("0.0.0");
};

// A constraint on versions, as written in manifests: "any", a single version ("1.2.3"), a caret
// form ("^1.2.3": at least 1.2.3 and below its nextBreaking()), or a range of comparisons joined
// by blanks (">=1.2.0 <2.0.0", ">1.0.0", "<=3.0.0"), all of which must hold. As usual for such
// ranges, an upper bound "<2.0.0" also excludes the pre-releases of 2.0.0 itself, unless the
// bound is a pre-release. Keeps the exact (trimmed) text it was parsed from as its text form.
class QVVersionConstraint
{
public:
    // "any": allows every version.
    QVVersionConstraint() = default;

    // Throws FormatException ("Could not parse version constraint \"<text>\".") for text that
    // is empty or not of the forms above.
    static QVVersionConstraint parse(const QString &text);

    static bool tryParse(const QString &text, QVVersionConstraint *out);

    // A constraint that allows exactly the given version.
    static QVVersionConstraint exactly(const QVVersion &version);

    // ^version
    static QVVersionConstraint compatibleWith(const QVVersion &version);

    bool isAny() const { return m_terms.empty(); }

    bool allows(const QVVersion &version) const;

    // The (trimmed) text it was parsed from.
    const QString &text() const { return m_text; }

    QString toString() const { return m_text; }

private:
    enum class Op { Equal, Less, LessOrEqual, Greater, GreaterOrEqual };

    struct Term
    {
        Op op = Op::Equal;
        QVVersion version;
    };

    std::vector<Term> m_terms; // all must hold; none means any
    QString m_text = QStringLiteral("any");
};

} // namespace qv
