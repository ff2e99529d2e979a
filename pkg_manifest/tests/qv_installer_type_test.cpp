/*
 * Tests how an installer kind is chosen for a platform and how the installer file is named from a
 * manifest's name, version and description. A fake probe stands in for the processor query, gives
 * a fixed answer and counts its questions, so the tests can check the result as well as whether
 * the probe was consulted. Most tests pass the probe as an argument; one installs it as the
 * process-wide default and has to remove it again. The manifests are built in memory by a small
 * helper, apart from the last test, which parses a text.
 */
#include "qv_manifest_test_support.h"

#include <pkg_core/qv_exceptions.h>
#include <pkg_manifest/qv_manifest.h>

#include <gtest/gtest.h>

namespace qv {
namespace {

// Answers like the processor-architecture service would, and counts the questions.
class FakeProbe : public QVArchitectureProbe
{
public:
    // Absent means that the service cannot be asked at all, which differs from X86, where it is
    // present and answers no. Throws fails at the first question.
    enum class Answer { Arm64, X86, Absent, Throws };

    explicit FakeProbe(Answer answer)
        : m_answer(answer)
    { }

    bool isPresent() override
    {
        // Counted before the throw, so that a question that fails still shows up in the total.
        ++presentQuestions;
        if (m_answer == Answer::Throws) {
            throw Exception(QStringLiteral("Use 'brew install uname' to install."));
        }
        return m_answer != Answer::Absent;
    }

    bool isArm64() override
    {
        ++architectureQuestions;
        // X86, Absent and Throws all give false here. To tell whether an absent probe was wrongly
        // asked, look at the counter, not at this answer.
        return m_answer == Answer::Arm64;
    }

    int presentQuestions = 0;
    int architectureQuestions = 0;

private:
    Answer m_answer;
};

// Fills just the three fields that file names are made of. Tests for a missing field clear it
// afterwards or start from an empty manifest.
QVManifest manifest(const QString &name, const QString &version, const QString &description)
{
    QVManifest result(QStringLiteral("."));
    result.name.setValue(name);
    result.version.setValue(QVVersion::parse(version));
    result.description.setValue(description);
    return result;
}

TEST(InstallerType, KindsInOrderWithLabelsAndTextForms)
{
    struct Row
    {
        InstallerType type;
        int index;
        const char *label;
        const char *text;
    };

    // Label and text form are independent of each other: exe is labelled Console and zip Web. The
    // indexes are fixed too, so a new kind placed in the middle would shift the ones after it and
    // fail here.
    static const Row rows[] = {
        { InstallerType::apk, 0, "Android", "InstallerType.apk" },
        { InstallerType::deb, 1, "Debian", "InstallerType.deb" },
        { InstallerType::dmg, 2, "MacOS", "InstallerType.dmg" },
        { InstallerType::dmg64, 3, "MacOS arm64", "InstallerType.dmg64" },
        { InstallerType::exe, 4, "Console", "InstallerType.exe" },
        { InstallerType::msix, 5, "MSIX", "InstallerType.msix" },
        { InstallerType::zip, 6, "Web", "InstallerType.zip" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.type.index(), row.index);
        EXPECT_EQ(row.type.label(), QString::fromUtf8(row.label));
        EXPECT_EQ(row.type.toString(), QString::fromUtf8(row.text));
    }
}

TEST(InstallerType, FromPlatformComparesExactlyAndAsksTheProbeOnlyForDesktop)
{
    struct Row
    {
        const char *platform;
        FakeProbe::Answer answer;
        InstallerType expected;
        bool asksProbe;
    };

    // Three exact lower-case names bypass the probe. Anything else counts as desktop, including an
    // unknown name, an empty one and "Web" with a capital, which therefore gives dmg and not zip.
    static const Row rows[] = {
        { "mobile", FakeProbe::Answer::Arm64, InstallerType::apk, false },
        { "console", FakeProbe::Answer::Arm64, InstallerType::exe, false },
        { "web", FakeProbe::Answer::Arm64, InstallerType::zip, false },
        { "desktop", FakeProbe::Answer::Arm64, InstallerType::dmg64, true },
        { "desktop", FakeProbe::Answer::X86, InstallerType::dmg, true },
        { "desktop", FakeProbe::Answer::Absent, InstallerType::dmg, true },
        { "Desktop", FakeProbe::Answer::Arm64, InstallerType::dmg64, true },
        { "linux", FakeProbe::Answer::Arm64, InstallerType::dmg64, true },
        { "Web", FakeProbe::Answer::X86, InstallerType::dmg, true },
        { "", FakeProbe::Answer::Arm64, InstallerType::dmg64, true },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.platform);
        // A new probe for each row keeps the counts apart, so the expected number is 1 or 0 and
        // not a running total.
        FakeProbe probe(row.answer);
        EXPECT_EQ(
            InstallerType::fromPlatform(QString::fromUtf8(row.platform), probe), row.expected);
        // Checks the exact number: a desktop choice may ask for presence once and no more.
        EXPECT_EQ(probe.presentQuestions, row.asksProbe ? 1 : 0);
    }
}

TEST(InstallerType, AbsentProbeIsNotAskedForTheArchitecture)
{
    FakeProbe probe(FakeProbe::Answer::Absent);
    EXPECT_EQ(InstallerType::fromPlatform(QStringLiteral("desktop"), probe), InstallerType::dmg);
    EXPECT_EQ(probe.architectureQuestions, 0);
    // Asks for dmg64 on purpose: with no probe present the name still comes out in the plain form,
    // without the arm64 mark.
    EXPECT_EQ(manifest("my_app", "1.2.3", "Briefing Tool.")
                  .getInstallerFile(InstallerType::dmg64, probe)
                  .filePath(),
        QStringLiteral("Briefing Tool Installer-1.2.3.dmg"));
    // The same probe served both calls, so zero here covers the choice of the kind and the naming
    // of the file.
    EXPECT_EQ(probe.architectureQuestions, 0);
}

TEST(InstallerType, DefaultProbeChoosesThePlainFormsUntilOneIsSet)
{
    // Relies on no default probe being set, so a test that sets one must take it away before it
    // ends.
    EXPECT_EQ(InstallerType::fromPlatform(), InstallerType::dmg);
    const QVManifest release = manifest("my_app", "1.2.3", "Briefing Tool.");
    EXPECT_EQ(release.getInstallerFile(InstallerType::dmg).filePath(),
        QStringLiteral("Briefing Tool Installer-1.2.3.dmg"));

    // Shared ownership lets the test keep reading the counters after the probe has been handed
    // over.
    const auto probe = std::make_shared<FakeProbe>(FakeProbe::Answer::Arm64);
    setArchitectureProbe(probe);
    EXPECT_EQ(InstallerType::fromPlatform(), InstallerType::dmg64);
    // The manifest is the same object as before and the kind is still dmg, yet the name changes:
    // the probe is consulted at the time of the call.
    EXPECT_EQ(release.getInstallerFile(InstallerType::dmg).filePath(),
        QStringLiteral("Briefing Tool Installer (arm64)-1.2.3.dmg"));
    // One question comes from fromPlatform() and one from getInstallerFile().
    EXPECT_EQ(probe->presentQuestions, 2);
    // The setting outlives this test, so it must be undone. The expectations above do not end the
    // test when they fail, so this line is still reached then.
    setArchitectureProbe(nullptr);
    EXPECT_EQ(InstallerType::fromPlatform(), InstallerType::dmg);
}

TEST(QVManifestInstallerFile, NamesEveryKind)
{
    struct Row
    {
        const char *name;
        const char *version;
        const char *description;
        InstallerType type;
        FakeProbe::Answer answer;
        const char *expected;
    };

    // The rows fix these rules: apk and deb turn underscores into hyphens, while exe, msix and zip
    // keep them. msix drops the pre-release and build parts and adds a fourth number, so
    // 1.2.3-beta.1+build.7 becomes 1.2.3.0. The disk images use the description without one final
    // point, so "Briefing Tool.." keeps its first. For them the probe and not the requested kind
    // decides on the arm64 mark, which is why dmg and dmg64 give equal names.
    static const Row rows[] = {
        { "my_app", "1.2.3", "My app.", InstallerType::apk, FakeProbe::Answer::X86,
            "my-app_1.2.3.apk" },
        { "my_app", "1.2.3", "My app.", InstallerType::deb, FakeProbe::Answer::X86,
            "my-app_1.2.3_all.deb" },
        { "my_app", "1.2.3", "My app.", InstallerType::exe, FakeProbe::Answer::X86,
            "my_app-1.2.3.exe" },
        { "my_app", "1.2.3", "My app.", InstallerType::msix, FakeProbe::Answer::X86,
            "my_app-1.2.3.0.msix" },
        { "my_app", "1.2.3", "My app.", InstallerType::zip, FakeProbe::Answer::X86,
            "my_app_1.2.3.zip" },
        { "my_app", "1.2.3-beta.1", "My app.", InstallerType::exe, FakeProbe::Answer::X86,
            "my_app-1.2.3-beta.1.exe" },
        { "my_app", "1.2.3-beta.1+build.7", "My app.", InstallerType::msix, FakeProbe::Answer::X86,
            "my_app-1.2.3.0.msix" },
        { "my_app", "1.2.3-beta.1", "My app.", InstallerType::apk, FakeProbe::Answer::X86,
            "my-app_1.2.3-beta.1.apk" },
        { "my_app", "1.2.3", "Briefing Tool.", InstallerType::dmg, FakeProbe::Answer::Arm64,
            "Briefing Tool Installer (arm64)-1.2.3.dmg" },
        { "my_app", "1.2.3", "Briefing Tool.", InstallerType::dmg64, FakeProbe::Answer::Arm64,
            "Briefing Tool Installer (arm64)-1.2.3.dmg" },
        { "my_app", "1.2.3", "Briefing Tool.", InstallerType::dmg, FakeProbe::Answer::X86,
            "Briefing Tool Installer-1.2.3.dmg" },
        { "my_app", "1.2.3", "Briefing Tool.", InstallerType::dmg64, FakeProbe::Answer::X86,
            "Briefing Tool Installer-1.2.3.dmg" },
        { "my_app", "1.2.3", "Briefing Tool..", InstallerType::dmg, FakeProbe::Answer::X86,
            "Briefing Tool. Installer-1.2.3.dmg" },
        { "my_app", "1.2.3", "Briefing Tool", InstallerType::dmg, FakeProbe::Answer::X86,
            "Briefing Tool Installer-1.2.3.dmg" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.expected);
        FakeProbe probe(row.answer);
        const QFileInfo file = manifest(QString::fromUtf8(row.name), QString::fromUtf8(row.version),
            QString::fromUtf8(row.description))
                                   .getInstallerFile(row.type, probe);
        EXPECT_EQ(file.filePath(), QString::fromUtf8(row.expected));
        // The manifest's folder is ".", and neither it nor an absolute path may appear in the
        // result.
        EXPECT_TRUE(file.isRelative());
    }
}

TEST(QVManifestInstallerFile, FailsWithoutTheFieldsItNeeds)
{
    FakeProbe probe(FakeProbe::Answer::X86);
    QVManifest noName(QStringLiteral("."));
    noName.version.setValue(QVVersion::parse(QStringLiteral("1.2.3")));
    noName.description.setValue(QStringLiteral("Tool."));
    // exe takes its name from the name field and must fail without it, whereas dmg uses the
    // description and still works.
    EXPECT_THROW(noName.getInstallerFile(InstallerType::exe, probe), Exception);
    EXPECT_EQ(noName.getInstallerFile(InstallerType::dmg, probe).filePath(),
        QStringLiteral("Tool Installer-1.2.3.dmg"));

    QVManifest noDescription = manifest("my_app", "1.2.3", "x");
    // Clearing the description reverses the case above: now the disk image fails and zip, which is
    // built from the name, succeeds.
    noDescription.description.setValue(std::nullopt);
    EXPECT_THROW(noDescription.getInstallerFile(InstallerType::dmg64, probe), Exception);
    EXPECT_EQ(noDescription.getInstallerFile(InstallerType::zip, probe).filePath(),
        QStringLiteral("my_app_1.2.3.zip"));

    QVManifest noVersion = manifest("my_app", "1.2.3", "Tool.");
    noVersion.version.setValue(std::nullopt);
    // The version is needed by all three ways of naming tried here: from the package name, from
    // the description and with the four-part version.
    for (InstallerType type : { InstallerType::apk, InstallerType::dmg, InstallerType::msix }) {
        SCOPED_TRACE(type.toString().toStdString());
        // Caught by hand because the message is examined as well: it has to mention the version,
        // so that a failure over some other field does not pass.
        try {
            noVersion.getInstallerFile(type, probe);
            ADD_FAILURE() << "no failure";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("version")))
                << e.message().toStdString();
        }
    }
}

TEST(QVManifestInstallerFile, ProbeFailurePassesThroughUnchanged)
{
    FakeProbe probe(FakeProbe::Answer::Throws);
    const QVManifest release = manifest("my_app", "1.2.3", "Tool.");
    EXPECT_THROW(release.getInstallerFile(InstallerType::dmg, probe), Exception);
    EXPECT_THROW(InstallerType::fromPlatform(QStringLiteral("desktop"), probe), Exception);
    // Kinds that do not depend on the processor never ask.
    EXPECT_EQ(release.getInstallerFile(InstallerType::zip, probe).filePath(),
        QStringLiteral("my_app_1.2.3.zip"));
    // The two calls that threw asked once each, and the zip call added nothing.
    EXPECT_EQ(probe.presentQuestions, 2);
}

TEST(QVManifestInstallerFile, ParsedThreeLineManifestNamesItsInstaller)
{
    FakeProbe probe(FakeProbe::Answer::Arm64);
    const QVManifest release =
        QVManifest::fromString(QStringLiteral("name: korv_briefing_to_vyr_briefing\nversion: "
                                              "0.0.16\ndescription: KORV briefing tool.\n"));
    // An empty platform leads to the probe, which answers arm64, so dmg64 is chosen. The
    // description "KORV briefing tool." then loses its final point in the file name.
    EXPECT_EQ(
        release.getInstallerFile(InstallerType::fromPlatform(QString(), probe), probe).filePath(),
        QStringLiteral("KORV briefing tool Installer (arm64)-0.0.16.dmg"));
    EXPECT_EQ(release.getInstallerFile(InstallerType::deb, probe).filePath(),
        QStringLiteral("korv-briefing-to-vyr-briefing_0.0.16_all.deb"));
}

} // namespace
} // namespace qv
