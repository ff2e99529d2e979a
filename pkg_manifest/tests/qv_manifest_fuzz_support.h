#pragma once

// One input of the manifest parser's fuzz target: the bytes as a manifest text. Every input must
// end in a manifest, quietly or with the two standard-error lines of a failure (the folder ".",
// then the failure's text); whatever was parsed must write out to a text that is YAML; and a
// written manifest that reads back quietly must write out and read back to the same values
// again. Anything else (a crash, a hang, a sanitizer report, a differing manifest) is a finding.

#include "qv_manifest_parse_p.h"

#include <pkg_manifest/qv_manifest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace qv::fuzz {

// What the parse of the text wrote to standard error, which is taken away from the process's own
// for the call (the parser writes through the C stream; sanitizer reports go to the descriptor
// and are not caught).
struct Parsed
{
    QVManifest manifest { QStringLiteral(".") };
    std::string errors;
};

inline Parsed parseCapturingErrors(const QString &text)
{
    Parsed parsed;
    char *buffer = nullptr;
    std::size_t size = 0;
    FILE *captured = open_memstream(&buffer, &size);
    if (!captured) {
        std::abort();
    }
    FILE *const original = stderr;
    stderr = captured;
    parsed.manifest = QVManifest::fromString(text);
    stderr = original;
    std::fclose(captured);
    parsed.errors.assign(buffer, size);
    std::free(buffer);
    return parsed;
}

// The value with its kinds spelled out, so that the text "1" and the number 1 differ, and nan
// equals nan.
inline QString shape(const QVManifestValue &value)
{
    switch (value.type()) {
    case QVManifestValue::Type::List: {
        QString out = QStringLiteral("[");
        for (const QVManifestValue &item : value.toList()) {
            out += shape(item) + QLatin1Char(',');
        }
        return out + QLatin1Char(']');
    }
    case QVManifestValue::Type::Map: {
        QString out = QStringLiteral("{");
        for (const QVManifestMapEntry &entry : value.toMap()) {
            out += QString::number(entry.key.size()) + QLatin1Char(':') + entry.key
                + QLatin1Char('=') + shape(entry.value) + QLatin1Char(',');
        }
        return out + QLatin1Char('}');
    }
    default: {
        const QString text = value.textForm();
        return QString::number(int(value.type())) + QString::number(text.size()) + QLatin1Char(':')
            + text;
    }
    }
}

// Whether the standard-error text is none, or the failure's two lines.
inline bool isQuietOrTwoLines(const std::string &errors)
{
    return errors.empty()
        || (errors.size() > 3 && errors.rfind(".\n", 0) == 0 && errors.back() == '\n');
}

// Says why an input is a finding, on standard error, and returns false.
inline bool finding(const char *what, const QString &text, const std::string &errors = {})
{
    std::fprintf(stderr, "manifest fuzz finding: %s\n--- text:\n%s\n--- standard error:\n%s\n",
        what, text.toUtf8().constData(), errors.c_str());
    return false;
}

// Returns false on a finding (see above).
inline bool fuzzOne(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const Parsed first = parseCapturingErrors(text);
    if (!isQuietOrTwoLines(first.errors)) {
        return finding("the parse wrote something else than its two lines", text, first.errors);
    }
    // The written text is always YAML. It may still not read back as a manifest where the model
    // cannot keep what it was given (a git address that did not parse is written as null, which
    // the parser refuses); whatever reads back quietly must then stay the same.
    const QString written = first.manifest.toString();
    try {
        yaml_reader::load(written);
    } catch (const QVException &e) {
        return finding("the written manifest is not YAML", written, e.toString().toStdString());
    }
    const Parsed second = parseCapturingErrors(written);
    if (!isQuietOrTwoLines(second.errors)) {
        return finding("the written manifest's parse wrote something else than its two lines",
            written, second.errors);
    }
    if (!second.errors.empty()) {
        return true;
    }
    const QString rewritten = second.manifest.toString();
    const Parsed third = parseCapturingErrors(rewritten);
    if (!third.errors.empty()) {
        return finding("the manifest written twice does not read back", rewritten, third.errors);
    }
    if (shape(third.manifest.toJson()) != shape(second.manifest.toJson())) {
        return finding("the manifest written twice reads back to other values", rewritten,
            (shape(second.manifest.toJson()) + QStringLiteral("\n")
                + shape(third.manifest.toJson()))
                .toStdString());
    }
    return true;
}

} // namespace qv::fuzz
