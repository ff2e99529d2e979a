/*
 * Logs messages prefixed with the place they come from, shortened from the compiler's function
 * signature to "Class.method". The trace and error functions first ask the logger whether the
 * level is on, then have contextOfApp work out the prefix from the source location they were
 * given. Nothing is kept between calls.
 */
#include <pkg_core/qv_tracer_mixin.h>

#include <QStringList>

namespace qv {

namespace {

// Drops template argument lists so that "::" inside them does not split the name.
QString withoutTemplateArguments(const QString &text)
{
    QString out;
    out.reserve(text.size());
    int depth = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('<')) {
            ++depth;
        } else if (c == QLatin1Char('>')) {
            if (depth > 0) {
                --depth;
            }
        } else if (depth == 0) {
            out += c;
        }
    }
    return out;
}

} // namespace

// "static int ns::Foo<T>::bar(int)" loses its template arguments, then its parameters, then
// everything up to the last blank, and "ns::Foo::bar" becomes "Foo.bar". A free function outside
// any scope yields its bare name; a null or empty signature yields "<unknown>".
QString QVTracerMixin::contextOfApp(const char *functionSignature)
{
    QString signature = QString::fromUtf8(functionSignature ? functionSignature : "");
    // A lambda's signature ends in "::<lambda(...)>": name the function that holds it.
    const qsizetype lambda = signature.indexOf(QStringLiteral("::<lambda"));
    if (lambda >= 0) {
        signature.truncate(lambda);
    }
    // The parameter list starts at the first "(" outside template arguments; "operator()" is
    // the only name that holds one itself.
    QString name = withoutTemplateArguments(signature);
    // The 10 is the length of "operator()", so the search resumes behind the name's own
    // parentheses.
    qsizetype open = name.indexOf(QStringLiteral("operator()"));
    open = open >= 0 ? name.indexOf(QLatin1Char('('), open + 10) : name.indexOf(QLatin1Char('('));
    if (open >= 0) {
        name.truncate(open);
    }
    name = name.trimmed();
    const qsizetype blank = name.lastIndexOf(QLatin1Char(' '));
    if (blank >= 0) {
        name = name.mid(blank + 1);
    }
    // In "char *ns::f" the asterisk sticks to the name after the cut at the blank.
    while (name.startsWith(QLatin1Char('*')) || name.startsWith(QLatin1Char('&'))) {
        name.remove(0, 1);
    }
    QStringList parts = name.split(QStringLiteral("::"), Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        return QStringLiteral("<unknown>");
    }
    if (parts.size() > 2) {
        parts = parts.mid(parts.size() - 2);
    }
    return parts.join(QLatin1Char('.'));
}

void QVTracerMixin::trace(const QVLogger &logger, std::source_location where)
{
    // Checked before the signature is taken apart, so a disabled level costs no string work.
    if (!logger.isLoggable(QVLevel::Info)) {
        return;
    }
    logger.info(contextOfApp(where.function_name()));
}

void QVTracerMixin::trace(
    const QVLogger &logger, const QString &message, std::source_location where)
{
    if (!logger.isLoggable(QVLevel::Info)) {
        return;
    }
    logger.info(
        contextOfApp(where.function_name()) + QLatin1Char('(') + message + QLatin1Char(')'));
}

void QVTracerMixin::error(
    const QVLogger &logger, const QString &message, std::source_location where)
{
    if (!logger.isLoggable(QVLevel::Severe)) {
        return;
    }
    logger.severe(
        contextOfApp(where.function_name()) + QLatin1Char('(') + message + QLatin1Char(')'));
}

} // namespace qv
