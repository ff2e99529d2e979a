/*
 * Checks for image tools where the version found decides which program is used. Both services
 * settle their presence on the first check and keep the paths for later. One needs ImageMagick;
 * the other accepts MuPDF from a minimum version on, or ImageMagick. Where ImageMagick 7 answers
 * under the old name, the path is switched to "magick". The first check may start the programs it
 * finds, and waits for their output.
 */
#include <pkg_core/qv_process_runner.h>
#include <pkg_core/qv_version.h>
#include <pkg_local_services/qv_executable_lookup.h>
#include <pkg_local_services/qv_image_tool_services.h>
#include <pkg_local_services/qv_local_service_not_present_exception.h>

#include <QFile>

namespace qv {

const QString MuPdfOrImageMagickService::kMinimumMuPdfVersion = QStringLiteral("1.24.0");

namespace {

const QString kConvert = QStringLiteral("convert");
const QString kMagick = QStringLiteral("magick");

// ImageMagick 7 keeps "convert" only as a deprecated alias of "magick".
bool isImageMagick7(const QString &convertPath)
{
    const auto result =
        QVProcessRunner::defaultRunner().run(convertPath, { QStringLiteral("--version") });
    return result.stdOut.contains(QStringLiteral("ImageMagick 7"));
}

} // namespace

ImageMagickToolService::ImageMagickToolService(LocalService kind)
    : AbstractService(toolServiceRow(kind).className)
    , m_row(toolServiceRow(kind))
{ }

bool ImageMagickToolService::isPresent()
{
    if (m_presence != QVPresence::unchecked) {
        return m_presence == QVPresence::present;
    }
    // Set first, so that a throw below leaves absent behind and later checks answer false.
    m_presence = QVPresence::absent;
    m_executablePath = QVExecutableLookup::standard(m_row.executable);
    if (m_executablePath.isEmpty()) {
        throw LocalServiceNotPresentException(m_row.installHint);
    }
    if (isImageMagick7(m_executablePath)) {
        errorAs("isPresent", QStringLiteral("[WARNING] ImageMagick 7 detected"));
        m_executablePath = QVExecutableLookup::standard(kMagick);
    }
    // The path is empty when the switch to "magick" found nothing; the service is then absent
    // without a throw.
    m_presence = !m_executablePath.isEmpty() && QFile::exists(m_executablePath)
        ? QVPresence::present
        : QVPresence::absent;
    return m_presence == QVPresence::present;
}

MuPdfOrImageMagickService::MuPdfOrImageMagickService(LocalService kind)
    : AbstractService(toolServiceRow(kind).className)
    , m_row(toolServiceRow(kind))
{ }

bool MuPdfOrImageMagickService::isPresent()
{
    if (m_presence != QVPresence::unchecked) {
        return m_presence == QVPresence::present;
    }
    m_presence = QVPresence::absent;
    m_muPdfPath = QVExecutableLookup::ownFirst(m_row.executable);
    m_imageMagickPath = QVExecutableLookup::ownFirst(kConvert);

    if (!m_muPdfPath.isEmpty()) {
        const auto result = QVProcessRunner::defaultRunner().run(
            m_muPdfPath, { QStringLiteral("draw"), QStringLiteral("-v") });
        // Both streams are joined, so the version is found on either. Line breaks become spaces so
        // that the marker, which has a space at each end, also matches beside one.
        QString text = result.stdOut + result.stdErr;
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QString marker = QStringLiteral(" version ");
        const auto at = text.indexOf(marker);
        if (at >= 0) {
            // The text "tool version 1.23.10" leaves "1.23.10", which is below 1.24.0, so the path
            // is cleared and MuPDF counts as missing. Without the marker the path is kept.
            const QString version = text.mid(at + marker.size()).trimmed();
            if (QVVersion::parse(version) < QVVersion::parse(kMinimumMuPdfVersion)) {
                m_muPdfPath.clear();
            }
        }
    }
    // One usable program is enough, so a MuPDF that is too old raises the hint only when "convert"
    // is missing too.
    if (m_muPdfPath.isEmpty() && m_imageMagickPath.isEmpty()) {
        throw LocalServiceNotPresentException(m_row.installHint);
    }
    if (!m_imageMagickPath.isEmpty() && isImageMagick7(m_imageMagickPath)) {
        errorAs("isPresent", QStringLiteral("[WARNING] ImageMagick 7 detected"));
        m_imageMagickPath = QVExecutableLookup::standard(kMagick);
    }
    const bool present = (!m_muPdfPath.isEmpty() && QFile::exists(m_muPdfPath))
        || (!m_imageMagickPath.isEmpty() && QFile::exists(m_imageMagickPath));
    m_presence = present ? QVPresence::present : QVPresence::absent;
    return present;
}

} // namespace qv
