#include <pkg_widgets/qv_about.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace qv {
namespace {

// The libraries a user's system brings with the compiler's runtime: the C and C++ runtimes and
// the dynamic loader, which the program needs to run at all and which it does not ship; and what
// a sanitizer build or a linker that keeps every named library adds (the sanitizers' runtimes,
// the system's OpenGL dispatch).
const QStringList kPlatformLibraries = {
    QStringLiteral("libc"),
    QStringLiteral("libm"),
    QStringLiteral("libstdc++"),
    QStringLiteral("libgcc_s"),
    QStringLiteral("ld-linux-x86-64"),
    QStringLiteral("ld-linux-aarch64"),
    QStringLiteral("libasan"),
    QStringLiteral("libubsan"),
    QStringLiteral("libtsan"),
    QStringLiteral("libGLX"),
    QStringLiteral("libOpenGL"),
};

// Which licence entry stands for a library, by the library's name (its soname up to ".so"), and
// a word of the text that shows the entry holds that library's licence and not another's.
struct LicensedLibrary
{
    const char *library;
    const char *entry;
    QStringList mustContain;
};

const QStringList kQtBaseTexts = { QStringLiteral("qtbase"),
    QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE"),
    QStringLiteral("GNU GENERAL PUBLIC LICENSE") };

const LicensedLibrary kLicensedLibraries[] = {
    { "libQt6Core", "Qt 6", kQtBaseTexts },
    { "libQt6Gui", "Qt 6", kQtBaseTexts },
    { "libQt6Widgets", "Qt 6", kQtBaseTexts },
    { "libQt6Network", "Qt 6", kQtBaseTexts },
    { "libQt6Svg", "Qt 6 SVG",
        { QStringLiteral("qtsvg"), QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE"),
            QStringLiteral("GNU GENERAL PUBLIC LICENSE") } },
    { "libcurl", "curl", { QStringLiteral("Upstream-Name: curl") } },
    { "libzip", "libzip", { QStringLiteral("libzip") } },
    { "libpugixml", "pugixml", { QStringLiteral("Upstream-Name: pugixml") } },
    { "libz", "zlib", { QStringLiteral("Upstream-Name: zlib") } },
    { "libyaml-cpp", "yaml-cpp", { QStringLiteral("Upstream-Name: yaml-cpp") } },
};

// The NEEDED entries of the built application's dynamic section: the libraries it links
// directly, as the loader will look for them.
QStringList neededLibraries(const QString &binary)
{
    QProcess readelf;
    readelf.start(QStringLiteral("/usr/bin/readelf"), { QStringLiteral("-d"), binary });
    if (!readelf.waitForFinished(-1) || readelf.exitStatus() != QProcess::NormalExit
        || readelf.exitCode() != 0) {
        ADD_FAILURE() << "readelf -d " << binary.toStdString()
                      << " failed: " << readelf.readAllStandardError().toStdString();
        return {};
    }
    static const QRegularExpression needed(
        QStringLiteral(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])"));
    QStringList sonames;
    auto matches = needed.globalMatch(QString::fromLocal8Bit(readelf.readAllStandardOutput()));
    while (matches.hasNext()) {
        sonames << matches.next().captured(1);
    }
    return sonames;
}

std::optional<QVLicenseRegistry::Entry> entryNamed(const QString &package)
{
    for (const auto &entry : QVLicenseRegistry::entries()) {
        if (entry.package == package) {
            return entry;
        }
    }
    return std::nullopt;
}

TEST(BriefingApplicationLicences, EveryLibraryTheApplicationLinksHasItsLicenceOnTheAboutPage)
{
    const QStringList sonames = neededLibraries(QString::fromUtf8(QV_APPLICATION_BINARY));
    // A binary read wrongly lists nothing, and then everything would seem covered.
    ASSERT_TRUE(sonames.contains(QStringLiteral("libQt6Core.so.6")))
        << sonames.join(' ').toStdString();

    for (const QString &soname : sonames) {
        const QString library = soname.left(soname.indexOf(QStringLiteral(".so")));
        if (kPlatformLibraries.contains(library)) {
            continue;
        }
        const LicensedLibrary *licensed = nullptr;
        for (const auto &candidate : kLicensedLibraries) {
            if (library == QLatin1String(candidate.library)) {
                licensed = &candidate;
            }
        }
        if (!licensed) {
            ADD_FAILURE() << "the application links " << soname.toStdString()
                          << ", which has no licence entry on the about box's licence page";
            continue;
        }
        const auto entry = entryNamed(QString::fromLatin1(licensed->entry));
        if (!entry) {
            ADD_FAILURE() << soname.toStdString() << ": no licence entry named \""
                          << licensed->entry << "\"";
            continue;
        }
        for (const QString &text : licensed->mustContain) {
            EXPECT_TRUE(entry->text.contains(text))
                << soname.toStdString() << ": the entry \"" << licensed->entry
                << "\" does not hold \"" << text.toStdString() << "\"";
        }
    }
}

} // namespace
} // namespace qv
