/*
 * Parses, orders and prints semantic versions, and decides whether a version satisfies a
 * constraint such as "^1.2.3" or ">=1.0.0 <2.0.0". A version text goes through one regular
 * expression and is split into numbers and identifier lists. A constraint text is read from left
 * to right into terms, pairs of an operator and a version, which must hold together.
 * QVVersion::compare is the single source of order: isIdentical and allows both rest on it. The
 * tryParse functions report failure by returning false, and the parse functions turn that into a
 * FormatException.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_version.h>

#include <QRegularExpression>

namespace qv {

namespace {

// Numbers without leading zeros; identifiers of [0-9A-Za-z-], numeric pre-release identifiers
// without leading zeros, as Semantic Versioning 2.0.0 demands.
const QRegularExpression &versionPattern()
{
    // Captures 1 to 3 are the numbers, 4 the pre-release and 5 the build, both without their
    // leading sign: "1.2.3-beta.1+exp.5" gives "beta.1" and "exp.5". "1.02.3" does not match
    // because of the leading zero.
    static const QRegularExpression re(
        QStringLiteral(R"(\A(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*))"
                       R"((?:-((?:0|[1-9][0-9]*|[0-9]*[A-Za-z-][0-9A-Za-z-]*))"
                       R"((?:\.(?:0|[1-9][0-9]*|[0-9]*[A-Za-z-][0-9A-Za-z-]*))*))?)"
                       R"((?:\+([0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*))?\z)"));
    return re;
}

bool isNumeric(const QString &identifier)
{
    if (identifier.isEmpty()) {
        return false;
    }
    for (const QChar c : identifier) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

int sign(qint64 v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Joins the parts without checking them; the constructor stores the result as the version's text.
QString canonicalText(
    int major, int minor, int patch, const QStringList &preRelease, const QStringList &build)
{
    QString text = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
    if (!preRelease.isEmpty()) {
        text += QLatin1Char('-') + preRelease.join(QLatin1Char('.'));
    }
    if (!build.isEmpty()) {
        text += QLatin1Char('+') + build.join(QLatin1Char('.'));
    }
    return text;
}

} // namespace

QVVersion::QVVersion(
    int major, int minor, int patch, const QStringList &preRelease, const QStringList &build)
    : m_major(major)
    , m_minor(minor)
    , m_patch(patch)
    , m_preRelease(preRelease)
    , m_build(build)
    , m_text(canonicalText(major, minor, patch, preRelease, build))
{ }

// Writes to out only on success, so a failed call leaves the caller's object untouched. A null out
// just tests the text.
bool QVVersion::tryParse(const QString &text, QVVersion *out)
{
    const auto match = versionPattern().match(text);
    if (!match.hasMatch()) {
        return false;
    }
    bool ok1 = false;
    bool ok2 = false;
    bool ok3 = false;
    const int major = match.captured(1).toInt(&ok1);
    const int minor = match.captured(2).toInt(&ok2);
    const int patch = match.captured(3).toInt(&ok3);
    if (!ok1 || !ok2 || !ok3) {
        return false; // a number beyond the range of int
    }
    if (out) {
        QVVersion v;
        v.m_major = major;
        v.m_minor = minor;
        v.m_patch = patch;
        // Splitting an absent capture would give a list with one empty string, and compare would
        // then take a plain release for a pre-release.
        if (match.hasCaptured(4)) {
            v.m_preRelease = match.captured(4).split(QLatin1Char('.'));
        }
        if (match.hasCaptured(5)) {
            v.m_build = match.captured(5).split(QLatin1Char('.'));
        }
        // The pattern spans the whole text and bars leading zeros, so the input already equals
        // what canonicalText would build.
        v.m_text = text;
        *out = std::move(v);
    }
    return true;
}

QVVersion QVVersion::parse(const QString &text)
{
    QVVersion v;
    if (!tryParse(text, &v)) {
        throw FormatException(QStringLiteral("Could not parse \"%1\".").arg(text));
    }
    return v;
}

// Build metadata counts here but not in compare: 1.0.0+a and 1.0.0+b compare as equal, yet are not
// identical.
bool QVVersion::isIdentical(const QVVersion &other) const
{
    return compare(*this, other) == 0 && m_build == other.m_build;
}

QVVersion QVVersion::nextBreaking() const
{
    if (m_major == 0) {
        return QVVersion(0, m_minor + 1, 0);
    }
    return QVVersion(m_major + 1, 0, 0);
}

// Returns -1, 0 or 1. The numbers decide first, then the pre-release identifiers from left to
// right; build metadata is ignored. Differences are taken in 64 bits, so they can't overflow.
int QVVersion::compare(const QVVersion &a, const QVVersion &b)
{
    if (a.m_major != b.m_major) {
        return sign(qint64(a.m_major) - b.m_major);
    }
    if (a.m_minor != b.m_minor) {
        return sign(qint64(a.m_minor) - b.m_minor);
    }
    if (a.m_patch != b.m_patch) {
        return sign(qint64(a.m_patch) - b.m_patch);
    }
    // A release ranks above its pre-releases.
    if (a.m_preRelease.isEmpty() || b.m_preRelease.isEmpty()) {
        // With a a release and b a pre-release this is 1 - 0, so a ranks higher; two releases give
        // 0.
        return sign(
            qint64(b.m_preRelease.size() == 0 ? 0 : 1) - (a.m_preRelease.size() == 0 ? 0 : 1));
    }
    const qsizetype n = std::min(a.m_preRelease.size(), b.m_preRelease.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString &x = a.m_preRelease[i];
        const QString &y = b.m_preRelease[i];
        const bool xNum = isNumeric(x);
        const bool yNum = isNumeric(y);
        if (xNum && yNum) {
            // Compare by length first: identifiers have no leading zeros and may exceed 64 bits.
            if (x.size() != y.size()) {
                // The longer number is the bigger one: "10" ranks above "9", which a plain text
                // comparison would turn round.
                return sign(qint64(x.size()) - y.size());
            }
            const int c = QString::compare(x, y);
            if (c != 0) {
                return sign(c);
            }
        } else if (xNum != yNum) {
            return xNum ? -1 : 1; // numeric identifiers rank below alphanumeric ones
        } else {
            // Compares by character code, so capitals come before small letters: "Beta" ranks
            // below "alpha".
            const int c = QString::compare(x, y);
            if (c != 0) {
                return sign(c);
            }
        }
    }
    // With equal identifiers so far, the longer list wins: 1.0.0-alpha ranks below 1.0.0-alpha.1.
    return sign(qint64(a.m_preRelease.size()) - b.m_preRelease.size());
}

// Accepts "any" or a row of versions, each with an optional operator; blanks may stand between the
// parts but are not required. As with versions, out is written only on success and may be null.
bool QVVersionConstraint::tryParse(const QString &input, QVVersionConstraint *out)
{
    const QString text = input.trimmed();
    if (text.isEmpty()) {
        return false;
    }
    QVVersionConstraint result;
    result.m_text = text;
    // This result has no terms, and allows lets every version through when there is none to fail.
    // The word counts only when it stands alone.
    if (text == QStringLiteral("any")) {
        if (out) {
            *out = std::move(result);
        }
        return true;
    }
    qsizetype pos = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (pos < n && text[pos].isSpace()) {
            ++pos;
        }
    };
    auto isVersionChar = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-')
            || c == QLatin1Char('+');
    };
    // A round either consumes a version or returns false, so the loop ends. A lone ">" or a comma
    // leaves an empty version text, which fails to parse.
    while (true) {
        skipBlanks();
        if (pos >= n) {
            break;
        }
        QString op;
        // The two-character operators must come first; otherwise ">" would match the start of ">="
        // and leave "=" in front of the version.
        for (const char *candidate : { ">=", "<=", ">", "<", "^" }) {
            const QLatin1StringView c(candidate);
            if (QStringView(text).mid(pos).startsWith(c)) {
                op = c;
                pos += c.size();
                break;
            }
        }
        skipBlanks();
        const qsizetype start = pos;
        while (pos < n && isVersionChar(text[pos])) {
            ++pos;
        }
        QVVersion version;
        if (!QVVersion::tryParse(text.mid(start, pos - start), &version)) {
            return false;
        }
        // "^1.2.3" is stored as two terms, >=1.2.3 and <2.0.0, so allows needs no case of its own
        // for it.
        if (op == QStringLiteral("^")) {
            result.m_terms.push_back({ Op::GreaterOrEqual, version });
            result.m_terms.push_back({ Op::Less, version.nextBreaking() });
        } else if (op == QStringLiteral(">=")) {
            result.m_terms.push_back({ Op::GreaterOrEqual, version });
        } else if (op == QStringLiteral("<=")) {
            result.m_terms.push_back({ Op::LessOrEqual, version });
        } else if (op == QStringLiteral(">")) {
            result.m_terms.push_back({ Op::Greater, version });
        } else if (op == QStringLiteral("<")) {
            result.m_terms.push_back({ Op::Less, version });
        } else {
            result.m_terms.push_back({ Op::Equal, version });
        }
    }
    if (out) {
        *out = std::move(result);
    }
    return true;
}

QVVersionConstraint QVVersionConstraint::parse(const QString &text)
{
    QVVersionConstraint c;
    if (!tryParse(text, &c)) {
        throw FormatException(
            QStringLiteral("Could not parse version constraint \"%1\".").arg(text));
    }
    return c;
}

// Equality goes through compare, so a version that differs only in its build metadata is allowed
// too.
QVVersionConstraint QVVersionConstraint::exactly(const QVVersion &version)
{
    QVVersionConstraint c;
    c.m_terms.push_back({ Op::Equal, version });
    c.m_text = version.text();
    return c;
}

// Yields the same terms and text as parsing "^" followed by the version.
QVVersionConstraint QVVersionConstraint::compatibleWith(const QVVersion &version)
{
    QVVersionConstraint c;
    c.m_terms.push_back({ Op::GreaterOrEqual, version });
    c.m_terms.push_back({ Op::Less, version.nextBreaking() });
    c.m_text = QLatin1Char('^') + version.text();
    return c;
}

// The terms are joined by "and": the first one that fails decides. Under "<2.0.0", 1.9.0-beta
// passes but 2.0.0-beta does not, although it ranks lower; under "<2.0.0-rc", 2.0.0-beta passes,
// because the bound is itself a pre-release.
bool QVVersionConstraint::allows(const QVVersion &version) const
{
    for (const Term &term : m_terms) {
        const int c = QVVersion::compare(version, term.version);
        switch (term.op) {
        case Op::Equal:
            if (c != 0) {
                return false;
            }
            break;
        case Op::Less:
            if (c >= 0) {
                return false;
            }
            // "<2.0.0" does not let 2.0.0-beta in through the back door.
            if (version.isPreRelease() && !term.version.isPreRelease()
                && version.major() == term.version.major()
                && version.minor() == term.version.minor()
                && version.patch() == term.version.patch()) {
                return false;
            }
            break;
        case Op::LessOrEqual:
            if (c > 0) {
                return false;
            }
            break;
        case Op::Greater:
            if (c <= 0) {
                return false;
            }
            break;
        case Op::GreaterOrEqual:
            if (c < 0) {
                return false;
            }
            break;
        }
    }
    return true;
}

} // namespace qv
