/*
 * Checks what QVManifest::fromString makes of YAML text, both in the fields it fills and in what
 * it writes to standard error. The tests go through parse(), which returns the two together. A
 * failure does not reach the caller as an exception: it ends the parse, leaves the fields set so
 * far in the manifest and writes two lines, the directory and the reason. The reason is either a
 * fixed refusal text or a message that says what was wrong and, where it can, at which line and
 * column. Top-level text keys that no step handles end up in unparsed, which is filled only when
 * the parse gets to its end.
 */
#include "qv_manifest_test_support.h"

#include <pkg_manifest/qv_manifest.h>

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

// A parsed manifest and what the parse wrote to standard error.
struct Parsed
{
    QVManifest manifest;
    QString standardError;
};

// The capture has to start before fromString runs, and fetching the text ends it. GoogleTest
// allows one capture of standard error at a time, so each call must finish its own before the next
// begins.
Parsed parse(const char *yaml)
{
    testing::internal::CaptureStderr();
    QVManifest manifest = QVManifest::fromString(QString::fromUtf8(yaml));
    return Parsed { std::move(manifest),
        QString::fromStdString(testing::internal::GetCapturedStderr()) };
}

// The first line is the manifest's directory, "." here. The second is the same for each refusal
// and names no key or position, so a test that needs to know which input was refused has to trace
// it itself.
QString refusal()
{
    return QStringLiteral(".\nNotImplementedException: message=null\n");
}

// Throwing on the wrong form makes the test fail with a message instead of dereferencing a null
// pointer. The returned reference points into the object the unique_ptr owns, so the parsed
// manifest must outlive it.
template <typename T> const T &as(const std::unique_ptr<Dependency> &dependency)
{
    const T *typed = dynamic_cast<const T *>(dependency.get());
    if (!typed) {
        throw std::runtime_error("the dependency has another form");
    }
    return *typed;
}

TEST(QVManifestParser, NonMappingRootsLeaveTheManifestEmptyAndSayNothing)
{
    // Covers no document content at all as well as a scalar, a sequence and a number as the root.
    // None of them is an error.
    for (const char *yaml : { "", "# only a comment\n", "just a scalar", "- a\n- b\n", "42" }) {
        SCOPED_TRACE(yaml);
        const Parsed parsed = parse(yaml);
        EXPECT_EQ(parsed.standardError, QString());
        EXPECT_FALSE(parsed.manifest.version.value().has_value()) << "not even the default version";
        EXPECT_EQ(parsed.manifest.directory, QStringLiteral("."));
        EXPECT_EQ(parsed.manifest.toJson(), QVManifestMap());
    }
}

// A version that is missing, left blank or given as ~ becomes 0.0.0 as soon as the root is a
// mapping. The default comes from the parse, not from the manifest's constructor, as the empty
// manifests in the test above show.
TEST(QVManifestParser, VersionDefaultsToZero)
{
    for (const char *yaml : { "name: app\n", "name: app\nversion:\n", "name: app\nversion: ~\n" }) {
        SCOPED_TRACE(yaml);
        const Parsed parsed = parse(yaml);
        EXPECT_EQ(parsed.standardError, QString());
        EXPECT_EQ(parsed.manifest.version.value()->toString(), QStringLiteral("0.0.0"));
        EXPECT_EQ(*parsed.manifest.name.value(), QStringLiteral("app"));
    }
}

// The version needs no quotes: with its two dots and suffixes YAML does not read it as a number,
// so it arrives as text. The pre-release and build parts survive the round trip.
TEST(QVManifestParser, ThreeLineManifest)
{
    const Parsed parsed =
        parse("name: my_app\nversion: 1.2.3-beta.1+7\ndescription: Briefing Tool.\n");
    EXPECT_EQ(parsed.standardError, QString());
    EXPECT_EQ(*parsed.manifest.name.value(), QStringLiteral("my_app"));
    EXPECT_EQ(parsed.manifest.version.value()->toString(), QStringLiteral("1.2.3-beta.1+7"));
    EXPECT_EQ(*parsed.manifest.description.value(), QStringLiteral("Briefing Tool."));
    EXPECT_TRUE(parsed.manifest.unparsed.isEmpty());
}

TEST(QVManifestParser, FailureStopsTheParseAndWritesTwoLines)
{
    // YAML reads 1.0 as a real number, so it fails on its type before it could be parsed as a
    // version. The value starts after the nine characters of "version: ", hence column 10.
    const Parsed parsed = parse("name: app\nversion: 1.0\ndescription: Tool\n");
    EXPECT_EQ(parsed.standardError,
        QStringLiteral(".\nTypeError: The value of \"version\" is a real number, not a text (line "
                       "2, column 10).\n"));
    EXPECT_EQ(*parsed.manifest.name.value(), QStringLiteral("app"));
    // After the failure the version is unset, not 0.0.0, and the valid description is never
    // reached.
    EXPECT_FALSE(parsed.manifest.version.value().has_value());
    EXPECT_FALSE(parsed.manifest.description.value().has_value());
}

TEST(QVManifestParser, RefusalKeepsEarlierKeysAndComputesNoUnparsed)
{
    const Parsed parsed =
        parse("name: app\nversion: 1.0.0\ndescription: Tool\nextra: 5\nenvironment: text\n");
    EXPECT_EQ(parsed.standardError, refusal());
    EXPECT_EQ(*parsed.manifest.name.value(), QStringLiteral("app"));
    EXPECT_EQ(parsed.manifest.version.value()->toString(), QStringLiteral("1.0.0"));
    EXPECT_EQ(*parsed.manifest.description.value(), QStringLiteral("Tool"));
    EXPECT_TRUE(parsed.manifest.unparsed.isEmpty());
}

// These values mostly have the wrong shape for their key, such as text where a list or mapping is
// needed, and give the fixed refusal text. Null is not treated alike everywhere: environment,
// executables and ignored_advisories refuse it, while a null dependency section is accepted in a
// later test. A dependency mapping that holds only a version is refused too, as nothing in it
// tells its form.
TEST(QVManifestParser, RefusedValues)
{
    static const char *const refused[] = {
        "environment: [a]\n",
        "environment: ~\n",
        "funding: https://example.com\n",
        "false_secrets: {a: 1}\n",
        "dependencies: [a, b]\n",
        "dependencies: text\n",
        "dependencies:\n  a:\n    version: ^1.0.0\n",
        "dependencies:\n  a: 1\n",
        "dependencies:\n  a: true\n",
        "dependencies:\n  a: [1]\n",
        "dependencies:\n  a:\n    hosted: 5\n    version: ^1.0.0\n",
        "dev_dependencies:\n  a:\n    git: [x]\n",
        "qv_dependency_overrides:\n  a: 1.5\n",
        "executables: text\n",
        "executables: ~\n",
        "platforms: linux\n",
        "screenshots: {a: b}\n",
        "topics: text\n",
        "ignored_advisories: ~\n",
        "qv_package_authors: 5\n",
        "qv_formatting: {a: b}\n",
        "qv_after_get: text\n",
        "qv_before_make: text\n",
        "flutter: text\n",
        "flutter:\n  assets: images/\n",
        "flutter:\n  fonts: Roboto\n",
        "flutter:\n  fonts:\n    - Roboto\n",
        "flutter:\n  fonts:\n    - family: Roboto\n      fonts: Roboto.ttf\n",
        "msix_config: text\n",
    };
    for (const char *yaml : refused) {
        // The refusal text is the same for all rows, so the trace is what tells which input
        // failed.
        SCOPED_TRACE(yaml);
        const Parsed parsed = parse(yaml);
        EXPECT_EQ(parsed.standardError, refusal());
        EXPECT_TRUE(parsed.manifest.unparsed.isEmpty());
    }
}

// Covers failures that carry a message of their own: values of the wrong type, text that does not
// parse as a version or constraint, and YAML that cannot be loaded as a single document.
TEST(QVManifestParser, TypeFailures)
{
    struct Row
    {
        const char *yaml;
        // Holds only the reason; the directory line before it and the line end after it are added
        // when the texts are compared.
        const char *error;
    };

    // Lines and columns count from one and point at the value: in "name: 5" the 5 stands in column
    // 7. For a bad package name they point at the key itself, and a missing value has no position
    // to give. The dotted path names keys but no list positions, as in flutter.fonts.fonts.asset.
    // In the last row the anchor x contains itself, so following the alias would never end, and
    // the depth limit stops it.
    static const Row rows[] = {
        { "name: 5\n",
            "TypeError: The value of \"name\" is a whole number, not a text or null (line 1, "
            "column 7)." },
        { "description: [a]\n",
            "TypeError: The value of \"description\" is a sequence, not a text or null (line 1, "
            "column 14)." },
        { "qv_status: true\n",
            "TypeError: The value of \"qv_status\" is a flag, not a text or null (line 1, column "
            "12)." },
        { "version: 3\n",
            "TypeError: The value of \"version\" is a whole number, not a text (line 1, column "
            "10)." },
        { "homepage: 5\n",
            "TypeError: The value of \"homepage\" is a whole number, not a text (line 1, column "
            "11)." },
        { "environment:\n  sdk: 3\n",
            "TypeError: The value of \"environment.sdk\" is a whole number, not a text (line 2, "
            "column 8)." },
        { "dependencies:\n  5: ^1.0.0\n",
            "TypeError: A package name in \"dependencies\" is a whole number, not a text (line 2, "
            "column 3)." },
        { "dependencies:\n  a:\n    hosted: https://pub.example.com\n",
            "TypeError: The value of \"dependencies.a.version\" is missing, not a text." },
        { "dependencies:\n  a:\n    path: 5\n",
            "TypeError: The value of \"dependencies.a.path\" is a whole number, not a text (line "
            "3, column 11)." },
        { "dependencies:\n  a:\n    git:\n      url: ~\n",
            "TypeError: The value of \"dependencies.a.git.url\" is null, not a text (line 4, "
            "column 12)." },
        { "executables:\n  - {}\n",
            "TypeError: An item of \"executables\" is an empty mapping, not a mapping from a name "
            "to a script "
            "(line 2, column 5)." },
        { "executables:\n  tool: 5\n",
            "TypeError: The value of \"executables.tool\" is a whole number, not a text or null "
            "(line 2, column 9)." },
        { "screenshots:\n  - description: Main\n",
            "TypeError: The value of \"screenshots.path\" is missing, not a text." },
        { "flutter:\n  assets:\n    - path: a.png\n      platforms: macos\n",
            "TypeError: The value of \"flutter.assets.platforms\" is a text, not a sequence (line "
            "4, column 18)." },
        { "flutter:\n  fonts:\n    - family: A\n      fonts:\n        - asset: 5\n",
            "TypeError: The value of \"flutter.fonts.fonts.asset\" is a whole number, not a text "
            "(line 5, column 18)." },
        { "version: 1.0.0.0\n", "FormatException: Could not parse \"1.0.0.0\"." },
        { "dependencies:\n  a: not a constraint\n",
            "FormatException: Could not parse version constraint \"not a constraint\"." },
        { "name: [a\n",
            "FormatException: Invalid YAML (line 2, column 1): end of sequence flow not found" },
        { "name: a\nname: b\n", "FormatException: Duplicate mapping key (line 2, column 1)." },
        // A "," outside a flow collection: the YAML library would read empty documents for ever.
        { ",: x\n0", "FormatException: Invalid YAML (line 1, column 1): unexpected \",\"" },
        { "\"x\",\n", "FormatException: Invalid YAML (line 1, column 4): unexpected \",\"" },
        { "name: a\n---\nname: b\n",
            "FormatException: Only one YAML document was expected, but the text holds 2." },
        { "a: &x [*x]\n",
            "FormatException: The YAML document nests more than 1000 levels deep (line 1, column "
            "4)." },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.yaml);
        EXPECT_EQ(parse(row.yaml).standardError,
            QStringLiteral(".\n") + QString::fromUtf8(row.error) + QLatin1Char('\n'));
    }
}

// A short text can stand for a huge document when each list repeats the one before it. a0 holds 10
// values, a1 stands for 100 of them, and a5 already for 1000000, so the limit on values is passed
// well before a8 with its 1000000000. The nesting stays shallow, so the depth limit would not
// catch this.
TEST(QVManifestParser, ExpandingAliasesAreStopped)
{
    QByteArray yaml = "a0: [x, x, x, x, x, x, x, x, x, x]\n";
    for (int level = 1; level < 9; ++level) {
        // The first arg fills both %1 places and the second all ten %2 places, so level 1 gives
        // a1: &a1 with ten times *a0.
        yaml += QStringLiteral(
            "a%1: &a%1 [*a%2, *a%2, *a%2, *a%2, *a%2, *a%2, *a%2, *a%2, *a%2, *a%2]\n")
                    .arg(level)
                    .arg(level - 1)
                    .toUtf8();
        // The first line was written without an anchor, and *a0 needs one. It is added once,
        // before the text is parsed.
        if (level == 1) {
            yaml.replace("a0: [", "a0: &a0 [");
        }
    }
    const Parsed parsed = parse(yaml.constData());
    EXPECT_EQ(parsed.standardError,
        QStringLiteral(".\nFormatException: The YAML document holds more than 1000000 values.\n"));
}

// Shows which keys are left over and how their values are typed. name is missing from unparsed
// because a step handled it; 7 and true are missing because those keys are a number and a flag,
// not text.
TEST(QVManifestParser, UnparsedKeysKeepTheirRawValuesInDocumentOrder)
{
    const Parsed parsed = parse("zeta: 5\n"
                                "name: app\n"
                                "7: seven\n"
                                "true: yes\n"
                                "alpha:\n"
                                "  list: [1, \"2\", 3.5, ~, True, yes]\n"
                                "  nested: {b: 0x1F, a: 0o17}\n"
                                "\"quoted key\": \"5\"\n"
                                "reals: [1e3, .inf, -.Inf, .NaN, 1., 123456789012345678901234]\n"
                                "tagged: [!!str 12, !!float 3, !!int \"4\", !custom 5]\n"
                                "block: |\n  line one\n  line two\n");
    EXPECT_EQ(parsed.standardError, QString());
    const QVManifestMap &unparsed = parsed.manifest.unparsed;
    EXPECT_EQ(unparsed.keys(),
        (QList<QString> { QStringLiteral("zeta"), QStringLiteral("alpha"),
            QStringLiteral("quoted key"), QStringLiteral("reals"), QStringLiteral("tagged"),
            QStringLiteral("block") }));
    EXPECT_EQ(*unparsed.find(QStringLiteral("zeta")), QVManifestValue(5));
    // Quotes keep "2" a text, and yes is a text as well, while True is a flag and ~ is null. 0x1F
    // is read as hexadecimal, 31, and 0o17 as octal, 15.
    EXPECT_EQ(*unparsed.find(QStringLiteral("alpha")),
        QVManifestValue(QVManifestMap {
            { QStringLiteral("list"), QVManifestList { 1, "2", 3.5, nullptr, true, "yes" } },
            { QStringLiteral("nested"),
                QVManifestMap { { QStringLiteral("b"), 31 }, { QStringLiteral("a"), 15 } } } }));
    EXPECT_EQ(*unparsed.find(QStringLiteral("quoted key")), QVManifestValue("5"));
    const QVManifestList &reals = unparsed.find(QStringLiteral("reals"))->toList();
    // Stops the test before the indexing below if the list came out shorter.
    ASSERT_EQ(reals.size(), 6u);
    EXPECT_EQ(reals[0], QVManifestValue(1000.0));
    EXPECT_EQ(reals[1], QVManifestValue(INFINITY));
    EXPECT_EQ(reals[2], QVManifestValue(-INFINITY));
    // NaN is not equal to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(reals[3].toReal()));
    EXPECT_EQ(reals[4], QVManifestValue(1.0));
    // The number has 24 digits and fits no 64-bit integer, so it becomes a real number. Only the
    // type is checked, because the exact digits are lost.
    EXPECT_EQ(reals[5].type(), QVManifestValue::Type::Real);
    // A standard tag overrules the look of the value: !!str makes 12 a text, !!float makes 3 a
    // real number and !!int makes the quoted "4" a whole number. The unknown tag !custom leaves 5
    // as text.
    EXPECT_EQ(*unparsed.find(QStringLiteral("tagged")),
        QVManifestValue(QVManifestList { "12", 3.0, 4, "5" }));
    EXPECT_EQ(*unparsed.find(QStringLiteral("block")), QVManifestValue("line one\nline two\n"));
}

// The keys inside an entry decide its form. Where several are given, path wins over sdk in local,
// and url wins over path in url_wins.
TEST(QVManifestParser, DependencyForms)
{
    const Parsed parsed = parse("dependencies:\n"
                                "  skipped:\n"
                                "  plain: ^1.2.0\n"
                                "  ranged: \">=1.0.0 <2.0.0\"\n"
                                "  server:\n"
                                "    hosted:\n"
                                "      url: https://pub.example.com\n"
                                "    version: ^2.0.0\n"
                                "  server_text:\n"
                                "    hosted: https://pub.example.com\n"
                                "    version: 3.0.0\n"
                                "  local:\n"
                                "    path: ../local\n"
                                "    sdk: flutter\n"
                                "  url_wins:\n"
                                "    path: sub\n"
                                "    url: https://example.com/u.git\n"
                                "  kit:\n"
                                "    sdk: flutter\n"
                                "  repo:\n"
                                "    git:\n"
                                "      url: https://example.com/r.git\n"
                                "      ref: main\n"
                                "      path: ~\n"
                                "  repo_text:\n"
                                "    git: https://example.com/t.git\n"
                                "    ref: v1\n");
    ASSERT_EQ(parsed.standardError, QString());
    const auto &list = *parsed.manifest.dependencies.value();
    // Ten entries are given and nine come out: skipped has no value and is passed over without an
    // error. The list keeps document order, which the indexes below rely on; ordering by form
    // happens when the section is written.
    ASSERT_EQ(list.size(), 9u);

    const auto &plain = as<HostedDependency>(list[0]);
    EXPECT_EQ(plain.key(), QStringLiteral("plain"));
    EXPECT_EQ(plain.value()->toString(), QStringLiteral("^1.2.0"));
    EXPECT_FALSE(plain.hosted.value().has_value());
    EXPECT_EQ(as<HostedDependency>(list[1]).value()->toString(), QStringLiteral(">=1.0.0 <2.0.0"));

    // The server address may be nested under url or stand directly as the text of hosted. Either
    // way the constraint comes from version beside it.
    const auto &server = as<HostedDependency>(list[2]);
    EXPECT_EQ(server.value()->toString(), QStringLiteral("^2.0.0")) << "the entry's own version";
    EXPECT_EQ(manifestText(*server.hosted.value()), QStringLiteral("https://pub.example.com"));
    const auto &serverText = as<HostedDependency>(list[3]);
    EXPECT_EQ(serverText.value()->toString(), QStringLiteral("3.0.0"));
    EXPECT_EQ(manifestText(*serverText.hosted.value()), QStringLiteral("https://pub.example.com"));

    EXPECT_EQ(manifestText(*as<PathDependency>(list[4]).value()), QStringLiteral("../local"));
    // Since url makes this a git dependency, its path is kept as the path field of that dependency
    // instead of making it a local one.
    const auto &urlWins = as<GitDependency>(list[5]);
    EXPECT_EQ(manifestText(*urlWins.value()), QStringLiteral("https://example.com/u.git"));
    EXPECT_EQ(*urlWins.path.value(), QStringLiteral("sub"));
    EXPECT_EQ(*as<SdkDependency>(list[6]).value(), QStringLiteral("flutter"));

    // In the nested form ref and path are read from inside git, and a null path simply stays
    // unset.
    const auto &repo = as<GitDependency>(list[7]);
    EXPECT_EQ(manifestText(*repo.value()), QStringLiteral("https://example.com/r.git"));
    EXPECT_EQ(*repo.ref.value(), QStringLiteral("main"));
    EXPECT_FALSE(repo.path.value().has_value());
    // When git is plain text there is nothing inside it to read, so ref is taken from the entry
    // itself.
    const auto &repoText = as<GitDependency>(list[8]);
    EXPECT_EQ(manifestText(*repoText.value()), QStringLiteral("https://example.com/t.git"));
    EXPECT_EQ(*repoText.ref.value(), QStringLiteral("v1"));
}

// A null section, a section whose only entry is null and an empty mapping all leave their field
// absent and report nothing.
TEST(QVManifestParser, DependencySectionsWithoutDependencies)
{
    const Parsed parsed =
        parse("dependencies:\ndev_dependencies:\n  only_null:\nqv_dependencies: {}\n");
    EXPECT_EQ(parsed.standardError, QString());
    EXPECT_FALSE(parsed.manifest.dependencies.isPresent());
    EXPECT_FALSE(parsed.manifest.dev_dependencies.isPresent());
    EXPECT_FALSE(parsed.manifest.qv_dependencies.isPresent());
    EXPECT_TRUE(parsed.manifest.unparsed.isEmpty()) << "the keys count as handled";

    // a is valid and comes first, yet it is lost along with b. A refused entry therefore leaves no
    // half-filled section behind.
    const Parsed failing = parse("dependencies:\n  a: ^1.0.0\n  b: 5\n");
    EXPECT_EQ(failing.standardError, refusal());
    EXPECT_FALSE(failing.manifest.dependencies.isPresent()) << "the list is set only at the end";
}

TEST(QVManifestParser, ExecutablesAndPlatforms)
{
    // Executables may be a list of one-entry mappings and platforms a mapping without values. The
    // item plain is bare text and is dropped, whereas an empty mapping in its place would be a
    // type error.
    const Parsed listed = parse("executables:\n  - tool: main\n  - other:\n  - plain\n"
                                "platforms:\n  linux:\n  windows:\n  macos:\n  android:\n");
    ASSERT_EQ(listed.standardError, QString());
    const auto &executables = *listed.manifest.executables.value();
    // Three items were given; the dropped one must not leave an empty executable. The check also
    // guards the indexing below.
    ASSERT_EQ(executables.size(), 2u);
    EXPECT_EQ(executables[0].key(), QStringLiteral("tool"));
    EXPECT_EQ(*executables[0].value(), QStringLiteral("main"));
    EXPECT_EQ(executables[1].key(), QStringLiteral("other"));
    EXPECT_FALSE(executables[1].value().has_value());
    QList<QString> names;
    for (const TargetPlatform &platform : *listed.manifest.platforms.value()) {
        names.append(platform.key());
    }
    // The platforms stay in the order of the document.
    EXPECT_EQ(names,
        (QList<QString> { QStringLiteral("linux"), QStringLiteral("windows"),
            QStringLiteral("macos"), QStringLiteral("android") }));

    // The same two sections in their other shapes, a mapping and a list. The key 5 and the item 5
    // are skipped, while a number as a package name under dependencies fails the parse.
    const Parsed mapped =
        parse("executables:\n  tool: main\n  5: dropped\nplatforms: [web, 5, ios]\n");
    ASSERT_EQ(mapped.standardError, QString());
    ASSERT_EQ(mapped.manifest.executables.value()->size(), 1u);
    ASSERT_EQ(mapped.manifest.platforms.value()->size(), 2u);
    EXPECT_EQ(mapped.manifest.platforms.value()->at(1).key(), QStringLiteral("ios"));
}

// Bad items and addresses are passed over here instead of ending the parse, so one manifest can
// show them all with nothing on standard error.
TEST(QVManifestParser, ListsAndAddresses)
{
    const Parsed parsed =
        parse("homepage: https://example.com\n"
              "repository:\n"
              "issue_tracker: http://[::1\n"
              "funding: [https://a.example, 5, \"http://[bad\", https://b.example]\n"
              "topics: [b, 7, a]\n"
              "qv_after_get: []\n"
              "screenshots:\n  - description: Main\n    path: shots/main.png\n  - dropped\n");
    ASSERT_EQ(parsed.standardError, QString());
    const QVManifest &m = parsed.manifest;
    EXPECT_EQ(manifestText(*m.homepage.value()), QStringLiteral("https://example.com"));
    // A blank address is stored as the empty address, so the field has a value but does not count
    // as present, and would not be written.
    EXPECT_TRUE(m.repository.value().has_value()) << "null is the empty address";
    EXPECT_FALSE(m.repository.isPresent());
    EXPECT_FALSE(m.issue_tracker.value().has_value())
        << "an address that does not parse stays unset";
    ASSERT_EQ(m.funding.value()->size(), 2u);
    EXPECT_EQ(manifestText(m.funding.value()->at(1)), QStringLiteral("https://b.example"));
    // Parsing drops the 7 but does not sort; topics are sorted only by toJson.
    EXPECT_EQ(
        *m.topics.value(), (std::vector<QString> { QStringLiteral("b"), QStringLiteral("a") }));
    // An empty list counts as set, unlike a key that is missing.
    EXPECT_TRUE(m.qv_after_get.isPresent());
    // The text item is dropped, and only the mapping becomes a screenshot.
    ASSERT_EQ(m.screenshots.value()->size(), 1u);
    EXPECT_EQ(*m.screenshots.value()->at(0).description.value(), QStringLiteral("Main"));
}

// One assets list feeds two fields: texts go to assets and mappings to platformAssets. Items that
// cannot be used are left out without an error, at each level of the section.
TEST(QVManifestParser, ToolkitSection)
{
    const Parsed parsed = parse("flutter:\n"
                                "  uses-material-design: yes\n"
                                "  generate: true\n"
                                "  assets:\n"
                                "    - images/\n"
                                "    - path: icons/mac.png\n"
                                "      platforms: [macos, 5]\n"
                                "    - path: no_platforms.png\n"
                                "    - path: empty.png\n"
                                "      platforms: []\n"
                                "  fonts:\n"
                                "    - family: Roboto\n"
                                "      fonts:\n"
                                "        - asset: fonts/Roboto.ttf\n"
                                "          weight: 700\n"
                                "          style: italic\n"
                                "        - asset:\n"
                                "        - dropped\n"
                                "    - no_family: x\n");
    ASSERT_EQ(parsed.standardError, QString());
    const ToolkitSection &section = parsed.manifest.toolkit_section;
    // The word yes is a text in this YAML reading, not a flag, and gives false instead of an
    // error.
    EXPECT_EQ(section.designFlag.value(), std::optional<bool>(false));
    EXPECT_EQ(section.generate.value(), std::optional<bool>(true));
    ASSERT_EQ(section.assets.value()->size(), 1u);
    EXPECT_EQ(manifestText(section.assets.value()->at(0)), QStringLiteral("images/"));
    // Of the three mappings only icons/mac.png is kept; one has no platforms and one has an empty
    // list of them. The number 5 is then dropped from the platforms of the one that stays.
    ASSERT_EQ(section.platformAssets.value()->size(), 1u);
    EXPECT_EQ(*section.platformAssets.value()->at(0).path.value(), QStringLiteral("icons/mac.png"));
    EXPECT_EQ(*section.platformAssets.value()->at(0).platforms.value(),
        std::vector<QString> { QStringLiteral("macos") });
    // The entry without a family is dropped. A family given as bare text would instead be refused.
    ASSERT_EQ(section.fonts.value()->size(), 1u);
    const FontFamily &family = section.fonts.value()->at(0);
    EXPECT_EQ(*family.family.value(), QStringLiteral("Roboto"));
    // Two of the three fonts stay. The blank asset counts as the empty address, while the bare
    // text item is dropped.
    ASSERT_EQ(family.fonts.value()->size(), 2u);
    // The YAML value is the number 700, but the field holds text, so the weight is converted and
    // not refused as a type error.
    EXPECT_EQ(*family.fonts.value()->at(0).weight.value(), QStringLiteral("700"));
    EXPECT_EQ(*family.fonts.value()->at(0).style.value(), QStringLiteral("italic"));
    EXPECT_EQ(manifestText(*family.fonts.value()->at(1).asset.value()), QString());

    // These values do not turn the design flag on either, and none leaves it unset: a capitalised
    // True, a number and a blank value all give false.
    for (const char *yaml : { "flutter:\n  uses-material-design: True\n",
             "flutter:\n  uses-material-design: 1\n", "flutter:\n  uses-material-design:\n" }) {
        SCOPED_TRACE(yaml);
        EXPECT_EQ(
            parse(yaml).manifest.toolkit_section.designFlag.value(), std::optional<bool>(false));
    }

    // The section's fields are set one after another, so generate, handled before assets, survives
    // the refusal. This differs from a dependency list, which is lost as a whole.
    const Parsed partial = parse("flutter:\n  generate: true\n  assets: text\n");
    EXPECT_EQ(partial.standardError, refusal());
    EXPECT_EQ(partial.manifest.toolkit_section.generate.value(), std::optional<bool>(true))
        << "earlier steps keep what they set";
}

// A null field stays unset without an error. The key unknown is ignored and does not reach
// unparsed either, because msix_config as a whole counts as handled and unparsed does not look
// inside it.
TEST(QVManifestParser, MsixConfig)
{
    const Parsed parsed = parse("msix_config:\n"
                                "  display_name: Tool\n"
                                "  publisher_display_name: ~\n"
                                "  certificate_password: s3cret\n"
                                "  install_certificate: true\n"
                                "  unknown: ignored\n");
    ASSERT_EQ(parsed.standardError, QString());
    const MsixConfig &config = parsed.manifest.msix_config;
    EXPECT_EQ(*config.display_name.value(), QStringLiteral("Tool"));
    EXPECT_FALSE(config.publisher_display_name.value().has_value());
    EXPECT_EQ(*config.certificate_password.value(), QStringLiteral("s3cret"));
    EXPECT_EQ(config.install_certificate.value(), std::optional<bool>(true));
    EXPECT_TRUE(parsed.manifest.unparsed.isEmpty());
}

// Without quotes the password is a whole number and fails the type check. The message gives the
// key, the kind of value and its position, here column 25 after the 24 characters before it, so
// standard error can be logged without the password in it.
TEST(QVManifestParser, FailureTextNeverCarriesTheValue)
{
    const Parsed parsed =
        parse("msix_config:\n  display_name: Tool\n  certificate_password: 918273645\n");
    EXPECT_EQ(parsed.standardError,
        QStringLiteral(".\nTypeError: The value of \"msix_config.certificate_password\" is a whole "
                       "number, not a "
                       "text or null (line 3, column 25).\n"));
    // Looks for the digits on their own as well, so the point of the test still holds if the
    // wording of the message is changed.
    EXPECT_FALSE(parsed.standardError.contains(QStringLiteral("918273645")));
}

} // namespace
} // namespace qv
