/*
 * Checks how missing tools are reported and how found ones are chosen, with small shell scripts
 * standing in for the real programs. A test puts scripts into the fixture's folders, asks
 * LocalServices::require() or a service's isPresent(), and compares the answer, the chosen path or
 * the exception text. Standard services cache their first answer for the thread, so a script must
 * be in place before that check and loops over cases reset the instances. The mounted volume
 * differs: it is looked at again after a failure.
 */
#include "qv_fake_programs.h"

#include <pkg_local_services/qv_crash_service.h>
#include <pkg_local_services/qv_depotra_mount_service.h>
#include <pkg_local_services/qv_image_tool_services.h>
#include <pkg_local_services/qv_local_service_not_present_exception.h>
#include <pkg_local_services/qv_spreadsheet_service.h>
#include <pkg_local_services/qv_standard_tool_services.h>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <thread>

namespace {

using qv::LocalService;
using qv::LocalServiceNotPresentException;
using qv::LocalServices;
using qv::QVExecutableLookup;
using qv::test::writeProgram;

const QString kOfficeHint =
    QStringLiteral("Use 'brew install --cask libreoffice' to install LibreOffice.");
const QString kPopplerHint =
    QStringLiteral("Use 'brew install poppler' to install Poppler PDF utilities.");
const QString kXmlHint = QStringLiteral("Use 'brew install libxml2' to install XML toolkit.");

// The message of the exception that require throws, or "<none>" when it answers true.
QString requireMessage(const QList<LocalService> &services)
{
    try {
        EXPECT_TRUE(LocalServices::require(services));
        return QStringLiteral("<none>");
    } catch (const LocalServiceNotPresentException &e) {
        return e.message();
    }
}

class LocalServicesTest : public qv::test::FakeProgramsTest
{
};

TEST_F(LocalServicesTest, RequireJoinsTheHintsOfMissingToolsEachLineOnce)
{
    struct Case
    {
        const char *name;
        QList<LocalService> services;
        QString message;
    };

    // The expected texts read as a list of lines without repeats, where each hint adds its lines
    // and an empty one. One hint gives [hint, ""], which ends in a line break. Two give [office,
    // "", xml]: the second empty line is a repeat, so nothing follows the last hint.
    const Case cases[] = {
        { "nothing required", {}, QStringLiteral("<none>") },
        { "one missing tool", { LocalService::spreadsheet }, kOfficeHint + QLatin1Char('\n') },
        { "two missing tools", { LocalService::spreadsheet, LocalService::xmlValidator },
            kOfficeHint + QStringLiteral("\n\n") + kXmlHint },
        { "a shared hint stands once", { LocalService::pdfInfo, LocalService::pdfToText },
            kPopplerHint + QLatin1Char('\n') },
        { "the same tool twice", { LocalService::spreadsheet, LocalService::spreadsheet },
            kOfficeHint + QLatin1Char('\n') },
        // Only the first empty line survives.
        { "hints of several lines keep their lines in place",
            { LocalService::exif, LocalService::pdfSplit, LocalService::removeBackground },
            QStringLiteral(
                "https://exiftool.org\nUse 'brew install exiftool' to install Exiftool.\n\n")
                + kPopplerHint
                + QStringLiteral(
                    "\nhttps://github.com/danielgatis/rembg\n"
                    "Use 'pip install rembg[cli]' to install rembg,\n"
                    "or 'pip install rembg[gpu,cli]' to install rembg with CUDA support.") },
        { "a present tool adds nothing",
            { LocalService::cpuArchitecture, LocalService::xmlValidator },
            kXmlHint + QLatin1Char('\n') },
    };
    // The one tool that exists in this test, used by the last case. The fixture's search paths
    // keep the host's own programs out of the look-up.
    writeProgram(own(), QStringLiteral("uname"), QStringLiteral("echo x86_64"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset a tool would be silent in its second case: spreadsheet raises in case
        // two, so case three would give the XML hint alone.
        LocalServices::resetThreadInstances();
        EXPECT_EQ(requireMessage(c.services), c.message);
    }
}

TEST_F(LocalServicesTest, AStandardServiceRaisesOnlyOnItsFirstCheck)
{
    EXPECT_EQ(requireMessage({ LocalService::pdfInfo }), kPopplerHint + QLatin1Char('\n'));
    // Passes although the tool is still missing, since the hint is raised once. A passing
    // require() is therefore no proof of presence; isPresent() below still answers false.
    EXPECT_EQ(requireMessage({ LocalService::pdfInfo }), QStringLiteral("<none>"));
    EXPECT_FALSE(LocalServices::service(LocalService::pdfInfo).isPresent());
}

TEST_F(LocalServicesTest, TheCrashServiceFailsOnceAThread)
{
    const QString message = QStringLiteral("Crash service should always throw the first time.\n"
                                           "Look here: ");
    EXPECT_TRUE(requireMessage({ LocalService::crash }).startsWith(message));
    EXPECT_EQ(requireMessage({ LocalService::crash }), QStringLiteral("<none>"));
}

TEST_F(LocalServicesTest, AFailureOtherThanAMissingToolLeavesRequireAtOnce)
{
    // A MuPDF whose version text is no version.
    writeProgram(own(), QStringLiteral("mutool"), QStringLiteral("echo 'mutool version one'"));
    // The missing suite stands first and would yield a hint, but the FormatException from reading
    // the version wins. EXPECT_THROW would fail on LocalServiceNotPresentException.
    EXPECT_THROW(LocalServices::require({ LocalService::spreadsheet, LocalService::fileToPreview,
                     LocalService::xmlValidator }),
        qv::FormatException);
}

TEST_F(LocalServicesTest, EachThreadHasItsOwnInstanceAndCachedPresence)
{
    writeProgram(fixed(), QStringLiteral("soffice"), QString());
    auto &window = qv::SpreadsheetService::instance();
    ASSERT_TRUE(window.isPresent());

    const qv::SpreadsheetService *workerInstance = nullptr;
    QString workerError;
    bool workerPresent = false;
    // The worker converts before it checks presence. The "not initialized" error shows that the
    // answer found on the first thread does not carry over; the missing input file is not even
    // reached.
    std::thread worker([&] {
        auto &service = qv::SpreadsheetService::instance();
        workerInstance = &service;
        try {
            service.toXLSX(QStringLiteral("/nonexistent.tsv"));
        } catch (const LocalServiceNotPresentException &e) {
            workerError = e.message();
        }
        workerPresent = service.isPresent();
    });
    // The captured variables are read after the join, so they need no lock. The worker's instance
    // is compared by address and not used, as its thread has ended.
    worker.join();
    EXPECT_NE(workerInstance, &window);
    EXPECT_EQ(workerError, QStringLiteral("SpreadsheetService is not initialized."));
    EXPECT_TRUE(workerPresent);
    EXPECT_EQ(&qv::SpreadsheetService::instance(), &window);
}

TEST_F(LocalServicesTest, TheTextFormNamesTheValue)
{
    EXPECT_EQ(qv::toString(LocalService::spreadsheet), QStringLiteral("LocalService.spreadsheet"));
    const auto values = qv::localServiceValues();
    // A wrong count ends the test before last() could meet an empty list. The indexes pin the
    // order, so a value inserted in the middle fails here.
    ASSERT_EQ(values.size(), 21);
    EXPECT_EQ(values.indexOf(LocalService::depotraMount), 9);
    EXPECT_EQ(values.indexOf(LocalService::sqlQuery), 19);
    EXPECT_EQ(qv::toString(values.last()), QStringLiteral("LocalService.xmlValidator"));
}

TEST_F(LocalServicesTest, EveryPresenceOnlyToolHasItsExecutableAndHint)
{
    struct Case
    {
        LocalService kind;
        const char *className;
        const char *executable;
        QString hint;
    };

    const QString imageMagick =
        QStringLiteral("Use 'brew install imagemagick' to install ImageMagick.");
    const Case cases[] = {
        { LocalService::xmlValidator, "XmlValidatorService", "xmllint", kXmlHint },
        { LocalService::fontInfo, "FontInfoService", "fc-query",
            QStringLiteral("Use 'brew install fontconfig' to install font query utility.") },
        { LocalService::imageInfo, "ImageInfoService", "identify", imageMagick },
        { LocalService::imagesToMovie, "ImagesToMovieService", "ffmpeg",
            QStringLiteral("Use 'brew install ffmpeg to install ffmpeg.") },
        { LocalService::pdfCustomColors, "PdfCustomColorsService", "pdftops", kPopplerHint },
        { LocalService::pdfInfo, "PdfInfoService", "pdfinfo", kPopplerHint },
        { LocalService::pdfSplit, "PdfSplitService", "pdfseparate", kPopplerHint },
        { LocalService::pdfToText, "PdfToTextService", "pdftotext", kPopplerHint },
        { LocalService::pngOptimize, "PngOptimizeService", "pngquant",
            QStringLiteral(
                "Use 'brew install pngquant' to install PNG image optimizing utility.") },
        { LocalService::pdfToJpg, "PdfToJpgService", "convert", imageMagick },
        { LocalService::pdfToPng, "PdfToPngService", "convert", imageMagick },
        { LocalService::fileToPreview, "FileToPreviewService", "convert",
            QStringLiteral("Use 'brew install mupdf-tools ffmpeg imagemagick' to install MuPDF, "
                           "ffmpeg and ImageMagick.") },
        { LocalService::fileToThumbnail, "FileToThumbnailService", "mutool",
            QStringLiteral("Use 'brew install mupdf-tools ffmpeg imagemagick' to install MuPDF, "
                           "ffmpeg and ImageMagick.") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.className);
        // Cases share executables: the convert written for PdfToJpgService would make
        // PdfToPngService present, and its hint would not be raised.
        QDir(fixed()).removeRecursively();
        LocalServices::resetThreadInstances();
        EXPECT_EQ(LocalServices::service(c.kind).className(), QLatin1String(c.className));
        EXPECT_EQ(requireMessage({ c.kind }), c.hint + QLatin1Char('\n'));

        // One output line suits both version checks: ImageMagick 6 keeps convert in use, where 7
        // would ask for magick, and MuPDF 1.24.0 is just new enough.
        writeProgram(fixed(), QLatin1String(c.executable),
            QStringLiteral("echo 'ImageMagick 6.9.11 mutool version 1.24.0'"));
        // The absent answer is cached. Without this reset require() would still pass, being the
        // second check, but isPresent() would answer false.
        LocalServices::resetThreadInstances();
        EXPECT_EQ(requireMessage({ c.kind }), QStringLiteral("<none>"));
        EXPECT_TRUE(LocalServices::service(c.kind).isPresent());
    }
}

TEST_F(LocalServicesTest, LookUpSkipsRelativeFoldersAndNonExecutableFiles)
{
    // A program in the working folder must not be picked up through "", "." or a relative entry.
    const QString work = m_dir.file(QStringLiteral("work"));
    // Both programs are executable, so a look-up that honoured relative entries would find one:
    // the first through "" or ".", the second through "bin".
    writeProgram(work, QStringLiteral("xmllint"), QString());
    writeProgram(work + QStringLiteral("/bin"), QStringLiteral("xmllint"), QString());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work));
    QVExecutableLookup::setSearchPaths(qv::QVSearchPaths {
        QStringLiteral(":.:bin:"), QStringLiteral("."), QStringLiteral("::.") });
    const QString found = QVExecutableLookup::standard(QStringLiteral("xmllint"));
    // The working folder belongs to the whole process, so it is put back before the result is
    // compared.
    QDir::setCurrent(previous);
    EXPECT_EQ(found, QString());
    // The parts are "", "/a", ".", "b", "/a" and "/c/". Empty and relative ones go, the second
    // "/a" is a repeat, and "/c/" keeps its slash.
    EXPECT_EQ(QVExecutableLookup::folders(QStringLiteral(":/a:.:b:/a:/c/")),
        (QStringList { QStringLiteral("/a"), QStringLiteral("/c/") }));

    // The fixed folder is searched before own, so this file is met first. It has no execute
    // permission, and the look-up must go on to the program in own.
    QFile plain(fixed() + QStringLiteral("/pdfinfo"));
    QDir().mkpath(fixed());
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString executable = writeProgram(own(), QStringLiteral("pdfinfo"), QString());
    QVExecutableLookup::setSearchPaths(qv::QVSearchPaths { fixed(), brew(), own() });
    EXPECT_EQ(QVExecutableLookup::standard(QStringLiteral("pdfinfo")), executable);
}

TEST_F(LocalServicesTest, OwnFirstLookUpPrefersTheProcessSearchPath)
{
    // Both folders hold an ffmpeg and own wins. The office suite is taken from fixed first, so the
    // order depends on the service, not on the search paths.
    writeProgram(fixed(), QStringLiteral("ffmpeg"), QString());
    const QString ownFfmpeg = writeProgram(own(), QStringLiteral("ffmpeg"), QString());
    auto &service = qv::ImagesToMovieService::instance();
    EXPECT_TRUE(service.isPresent());
    EXPECT_EQ(service.executablePath(), ownFfmpeg);
}

TEST_F(LocalServicesTest, ImageMagick7SwitchesToMagick)
{
    const QString seven = QStringLiteral("echo 'Version: ImageMagick 7.1.1-15 Q16-HDRI'");
    writeProgram(fixed(), QStringLiteral("convert"), seven);
    captureLog();
    // No "magick" anywhere: absent, but no exception.
    auto &jpg = qv::PdfToJpgService::instance();
    EXPECT_FALSE(jpg.isPresent());
    EXPECT_EQ(jpg.executablePath(), QString());
    EXPECT_TRUE(log().contains(QStringLiteral(
        "SEVERE PdfToJpgService: PdfToJpgService.isPresent([WARNING] ImageMagick 7 detected)")));

    const QString magick = writeProgram(own(), QStringLiteral("magick"), seven);
    // A second service is needed because jpg has cached its absence. This one also starts from
    // convert, and makes its first check with magick in place.
    auto &png = qv::PdfToPngService::instance();
    EXPECT_TRUE(png.isPresent());
    EXPECT_EQ(png.executablePath(), magick);
}

TEST_F(LocalServicesTest, MuPdfCountsFromVersion1_24)
{
    struct Case
    {
        const char *name;
        QString mutoolOutput; // empty: no mutool
        bool withConvert;
        bool present; // false: the check raises the hint
        bool muPdfKept;
    };

    // The bound is 1.24.0 inclusive: 1.23.10 is below it, and so is 1.24.0-rc1, as a pre-release
    // sorts before its release. With convert beside it an old MuPDF no longer fails the check, but
    // its path is still dropped.
    const Case cases[] = {
        { "MuPDF 1.23 alone", QStringLiteral("echo 'mutool version 1.23.10'"), false, false,
            false },
        { "MuPDF 1.24.0 alone", QStringLiteral("echo 'mutool version 1.24.0'"), false, true, true },
        { "version on error output", QStringLiteral("echo 'mutool version 1.25.2' >&2"), false,
            true, true },
        { "a release candidate of 1.24.0 is older",
            QStringLiteral("echo 'mutool version 1.24.0-rc1'"), false, false, false },
        { "MuPDF 1.23 with ImageMagick", QStringLiteral("echo 'mutool version 1.23.10'"), true,
            true, false },
        { "ImageMagick alone", QString(), true, true, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the last case would run with the mutool 1.23.10 of the case before it, and
        // not with ImageMagick alone.
        QDir(own()).removeRecursively();
        LocalServices::resetThreadInstances();
        if (!c.mutoolOutput.isEmpty()) {
            writeProgram(own(), QStringLiteral("mutool"), c.mutoolOutput);
        }
        if (c.withConvert) {
            writeProgram(own(), QStringLiteral("convert"),
                QStringLiteral("echo 'Version: ImageMagick 6.9.12'"));
        }
        auto &service = qv::FileToPreviewService::instance();
        if (c.present) {
            EXPECT_TRUE(service.isPresent());
        } else {
            EXPECT_THROW(service.isPresent(), LocalServiceNotPresentException);
        }
        EXPECT_EQ(service.muPdfPath().isEmpty(), !c.muPdfKept);
    }
}

TEST_F(LocalServicesTest, TheVolumeIsTestedAgainUntilItIsMountedAndFilled)
{
    const QString volume = m_dir.file(QStringLiteral("media"));
    qv::DepotraMountService service(volume);
    const QString message = QStringLiteral("Be sure to mount the Depotra volume on local path: ")
        + volume + QLatin1Char('.');
    // The first attempt finds no folder, the second an empty one. Both raise, unlike a standard
    // service, whose second check just answers false.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            service.isPresent();
            FAIL() << "no exception";
        } catch (const LocalServiceNotPresentException &e) {
            EXPECT_EQ(e.message(), message);
        }
        QDir().mkpath(volume); // the second attempt finds an empty mount point
    }
    QFile entry(volume + QStringLiteral("/campaign"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.close();
    // The same object now answers true with no reset in between, so the earlier failures were not
    // cached.
    EXPECT_TRUE(service.isPresent());
    EXPECT_EQ(qv::DepotraMountService::instance().volumeFolder(), QStringLiteral("/Volumes/media"));
}

} // namespace
