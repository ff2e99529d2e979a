/*
 * Builds keys, dependencies and whole manifest sections by hand and checks how they are written
 * into a QVManifestMap by toJson and into text by toString; no YAML is read. A test sets values
 * with setValue, has them written, and compares the entries or looks them up by key. Whether a key
 * appears depends on its value and on the rules of its section. toJson adds to the map it is
 * given, so where a test goes on with the same map, later checks see what earlier calls wrote.
 */
#include "qv_manifest_test_support.h"

#include <pkg_manifest/qv_manifest.h>

#include <gtest/gtest.h>

namespace qv {
namespace {

// Does no check of its own on the result, so the tests hand it only well-formed constraints.
QVVersionConstraint constraint(const char *text)
{
    return QVVersionConstraint::parse(QString::fromUtf8(text));
}

// The text must parse: parseManifestAddress returns an empty optional for text it refuses, and the
// result is dereferenced without a check. Tests of refused text therefore call
// parseManifestAddress directly.
QUrl address(const char *text)
{
    return *parseManifestAddress(QString::fromUtf8(text));
}

TEST(KeyValue, PresenceFollowsOptionalAndTheTextForm)
{
    // The second argument says whether the key is optional. With false the key counts as present
    // before it has a value, yet toJson still has nothing to write.
    KeyValue<QString> required(QStringLiteral("name"), false);
    EXPECT_TRUE(required.isPresent());
    QVManifestMap map;
    required.toJson(map);
    EXPECT_TRUE(map.isEmpty()) << "a present value without value writes nothing";

    KeyValue<QUrl> homepage(QStringLiteral("homepage"), true);
    EXPECT_FALSE(homepage.isPresent());
    // Having a value and being present are two things for an optional address: the empty text
    // parses to an empty QUrl, so the optional is filled, but the key still counts as absent and
    // is not written.
    homepage.setValue(parseManifestAddress(QString()));
    ASSERT_TRUE(homepage.value().has_value()) << "the empty text gives the empty address";
    EXPECT_FALSE(homepage.isPresent());
    homepage.toJson(map);
    EXPECT_TRUE(map.isEmpty());

    homepage.setValue(address("https://example.com/app"));
    EXPECT_TRUE(homepage.isPresent());
    homepage.toJson(map);
    // Neither earlier toJson call added anything, so comparing the whole map also shows that
    // homepage is its single entry.
    EXPECT_EQ(map, (QVManifestMap { { QStringLiteral("homepage"), "https://example.com/app" } }));
    EXPECT_EQ(homepage.toString(), QStringLiteral("homepage: https://example.com/app"));
    EXPECT_EQ(KeyValue<QString>(QStringLiteral("x"), true).toString(), QStringLiteral("x: null"));
}

// Relative paths are accepted as addresses. An IPv6 host without its closing bracket and a port
// that is not a number are refused with an empty optional.
TEST(KeyValue, AddressesParseLeniently)
{
    EXPECT_FALSE(parseManifestAddress(QStringLiteral("http://[::1")).has_value());
    EXPECT_FALSE(parseManifestAddress(QStringLiteral("http://host:port/")).has_value());
    EXPECT_EQ(manifestAddressText(address("images/")), QStringLiteral("images/"));
    // The written form is percent-encoded, so the space in the file name comes back as %20 and the
    // text can differ from what was given.
    EXPECT_EQ(manifestAddressText(address("assets/my image.png")),
        QStringLiteral("assets/my%20image.png"));
}

// A list differs from an address here: an optional list that was set to no items is present and is
// written as an empty list, while one that was never set is absent.
TEST(KeyList, SetButEmptyListIsPresent)
{
    KeyList<QString> topics(QStringLiteral("topics"), true);
    EXPECT_FALSE(topics.isPresent());
    EXPECT_TRUE(topics.isEmpty());
    topics.setValue(std::vector<QString>());
    EXPECT_TRUE(topics.isPresent());
    EXPECT_TRUE(topics.isEmpty());
    QVManifestMap map;
    topics.toJson(map);
    EXPECT_EQ(map, (QVManifestMap { { QStringLiteral("topics"), QVManifestList() } }));

    // An empty dependency section is written as an empty mapping, not as an empty list, because
    // its entries are keyed by package name. The map still holds topics from above, so the entry
    // is looked up by its key.
    Dependencies dependencies;
    dependencies.setValue(std::vector<std::unique_ptr<Dependency>>());
    dependencies.toJson(map);
    EXPECT_EQ(*map.find(QStringLiteral("dependencies")), QVManifestValue(QVManifestMap()));
}

TEST(KeyList, PlainListsSortByCodeUnitHookListsKeepTheirOrder)
{
    const std::vector<QString> items { QStringLiteral("c"), QStringLiteral("a"),
        QStringLiteral("B") };
    QVManifestMap map;
    // The same items go in under four keys, so the key's name alone decides the order.
    // qv_formatting is among them to show that the qv_ prefix is not what keeps a list unsorted.
    for (const char *key : { "topics", "qv_before_get", "qv_after_make", "qv_formatting" }) {
        KeyList<QString> list(QString::fromUtf8(key), true);
        list.setValue(items);
        list.toJson(map);
    }
    // Sorting by code unit puts capitals first: B is 0x42, a is 0x61 and c is 0x63.
    const QVManifestValue sorted(QVManifestList { "B", "a", "c" });
    const QVManifestValue kept(QVManifestList { "c", "a", "B" });
    EXPECT_EQ(*map.find(QStringLiteral("topics")), sorted);
    EXPECT_EQ(*map.find(QStringLiteral("qv_formatting")), sorted);
    EXPECT_EQ(*map.find(QStringLiteral("qv_before_get")), kept);
    EXPECT_EQ(*map.find(QStringLiteral("qv_after_make")), kept);
}

// A list that was never set gives null with no line end after it, while each item of a set list
// gets an indented line that ends with one.
TEST(KeyList, TextForm)
{
    KeyList<QString> topics(QStringLiteral("topics"), true);
    EXPECT_EQ(topics.toString(), QStringLiteral("topics:\nnull"));
    topics.setValue(std::vector<QString> { QStringLiteral("a"), QStringLiteral("b") });
    EXPECT_EQ(topics.toString(), QStringLiteral("topics:\n  - a\n  - b\n"));
}

// The sort key is a digit for the dependency's form, then its name: 0 for hosted, 1 for SDK, 2 for
// path and 4 for git. Comparing these keys groups the entries by form first, which is why aaa, a
// git dependency, is written last although its name would sort first.
TEST(DependencySection, OrdersByFormThenName)
{
    std::vector<std::unique_ptr<Dependency>> list;
    auto zeta = std::make_unique<HostedDependency>(QStringLiteral("zeta"));
    zeta->setValue(constraint("^1.0.0"));
    auto alpha = std::make_unique<SdkDependency>(QStringLiteral("alpha"));
    alpha->setValue(QStringLiteral("flutter"));
    auto beta = std::make_unique<PathDependency>(QStringLiteral("beta"));
    beta->setValue(address("../beta"));
    auto aaa = std::make_unique<GitDependency>(QStringLiteral("aaa"));
    aaa->setValue(address("https://example.com/aaa.git"));
    auto gamma = std::make_unique<HostedDependency>(QStringLiteral("Gamma"));
    gamma->setValue(constraint("any"));
    // The sort keys have to be read before the moves below, which leave these pointers null.
    EXPECT_EQ(zeta->sortKey(), QStringLiteral("0: zeta"));
    EXPECT_EQ(alpha->sortKey(), QStringLiteral("1: alpha"));
    EXPECT_EQ(beta->sortKey(), QStringLiteral("2: beta"));
    EXPECT_EQ(aaa->sortKey(), QStringLiteral("4: aaa"));
    // The entries go in as aaa, beta, alpha, zeta, Gamma, an order that differs from the expected
    // one, so the result cannot come from insertion order.
    list.push_back(std::move(aaa));
    list.push_back(std::move(beta));
    list.push_back(std::move(alpha));
    list.push_back(std::move(zeta));
    list.push_back(std::move(gamma));
    Dependencies section;
    section.setValue(std::move(list));

    QVManifestMap map;
    section.toJson(map);
    const QVManifestMap &written = map.find(QStringLiteral("dependencies"))->toMap();
    EXPECT_EQ(written.keys(),
        (QList<QString> { QStringLiteral("Gamma"), QStringLiteral("zeta"), QStringLiteral("alpha"),
            QStringLiteral("beta"), QStringLiteral("aaa") }));
    // A hosted dependency without a server address shrinks to its bare constraint text; the other
    // forms are written as a mapping whose key names the form.
    EXPECT_EQ(*written.find(QStringLiteral("zeta")), QVManifestValue("^1.0.0"));
    EXPECT_EQ(*written.find(QStringLiteral("alpha")),
        QVManifestValue(QVManifestMap { { manifestKitKey(), "flutter" } }));
    EXPECT_EQ(*written.find(QStringLiteral("beta")),
        QVManifestValue(QVManifestMap { { QStringLiteral("path"), "../beta" } }));
    EXPECT_EQ(*written.find(QStringLiteral("aaa")),
        QVManifestValue(
            QVManifestMap { { QStringLiteral("git"), "https://example.com/aaa.git" } }));
}

// Covers the longer written forms: extra fields turn a short entry into a mapping, and fields that
// are unset or empty are left out of it.
TEST(Dependency, WrittenForms)
{
    QVManifestMap map;

    HostedDependency hosted(QStringLiteral("server_pkg"));
    hosted.setValue(constraint(">=1.0.0 <2.0.0"));
    // Once a server address is set, the constraint moves into a mapping under version, next to
    // hosted.
    hosted.hosted.setValue(address("https://pub.example.com"));
    hosted.toJson(map);
    EXPECT_EQ(*map.find(QStringLiteral("server_pkg")),
        QVManifestValue(QVManifestMap { { QStringLiteral("hosted"), "https://pub.example.com" },
            { QStringLiteral("version"), ">=1.0.0 <2.0.0" } }));

    GitDependency git(QStringLiteral("git_pkg"));
    git.setValue(address("https://example.com/r.git"));
    // With a ref or a path, the value under git becomes a mapping with the address under url.
    // Without either it is the plain address text, as in the test above.
    git.ref.setValue(QStringLiteral("main"));
    git.toJson(map);
    EXPECT_EQ(*map.find(QStringLiteral("git_pkg")),
        QVManifestValue(QVManifestMap { { QStringLiteral("git"),
            QVManifestMap { { QStringLiteral("url"), "https://example.com/r.git" },
                { QStringLiteral("ref"), "main" } } } }));
    git.path.setValue(QStringLiteral("packages/a"));
    // An empty ref is treated like an unset one and dropped. Writing git_pkg a second time
    // replaces its entry, so the old ref does not linger in the map.
    git.ref.setValue(QString());
    git.toJson(map);
    EXPECT_EQ(*map.find(QStringLiteral("git_pkg")),
        QVManifestValue(QVManifestMap { { QStringLiteral("git"),
            QVManifestMap { { QStringLiteral("url"), "https://example.com/r.git" },
                { QStringLiteral("path"), "packages/a" } } } }));

    SdkDependency kit(QStringLiteral("kit_pkg"));
    // An SDK dependency without a value is still written, with null under the SDK key, so the
    // package name is not lost.
    kit.toJson(map);
    EXPECT_EQ(*map.find(QStringLiteral("kit_pkg")),
        QVManifestValue(QVManifestMap { { manifestKitKey(), nullptr } }));
    // The text form shows just the name and the constraint; the server address set above is not
    // part of it.
    EXPECT_EQ(hosted.toString(), QStringLiteral("server_pkg: >=1.0.0 <2.0.0"));
}

TEST(ManifestSections, PlatformsExecutablesAndEnvironment)
{
    QVManifest manifest(QStringLiteral("."));
    std::vector<TargetPlatform> platforms;
    for (const char *name : { "linux", "windows", "android" }) {
        platforms.emplace_back(QString::fromUtf8(name));
    }
    manifest.platforms.setValue(std::move(platforms));
    std::vector<Executable> executables;
    // abc is added without a script on purpose: it is written with an empty text, while zed keeps
    // its script name. Platforms have no value at all, so each of them is written with an empty
    // text too.
    executables.emplace_back(QStringLiteral("zed"));
    executables.back().setValue(QStringLiteral("main"));
    executables.emplace_back(QStringLiteral("abc"));
    manifest.executables.setValue(std::move(executables));
    manifest.environment.kit.setValue(constraint("^3.0.0"));

    const QVManifestMap map = manifest.toJson();
    EXPECT_EQ(*map.find(QStringLiteral("platforms")),
        QVManifestValue(QVManifestMap { { QStringLiteral("android"), "" },
            { QStringLiteral("linux"), "" }, { QStringLiteral("windows"), "" } }));
    EXPECT_EQ(*map.find(QStringLiteral("executables")),
        QVManifestValue(
            QVManifestMap { { QStringLiteral("zed"), "main" }, { QStringLiteral("abc"), "" } }));
    EXPECT_EQ(*map.find(QStringLiteral("environment")),
        QVManifestValue(QVManifestMap { { manifestKitKey(), "^3.0.0" } }));

    // A manifest without constraints leaves the environment key out altogether instead of writing
    // an empty mapping.
    QVManifest bare(QStringLiteral("."));
    EXPECT_FALSE(bare.toJson().contains(QStringLiteral("environment")));
}

TEST(ManifestSections, ToolkitSectionWritesOnlyWhatItHolds)
{
    ToolkitSection section;
    QVManifestMap map;
    section.toJson(map);
    EXPECT_TRUE(map.isEmpty());

    // False is a value like any other: setting the flag to false gets it written, while the unset
    // flag above wrote nothing.
    section.designFlag.setValue(false);
    section.toJson(map);
    EXPECT_EQ(map,
        (QVManifestMap {
            { manifestToolkitKey(), QVManifestMap { { manifestDesignFlagKey(), false } } } }));

    // Plain assets and platform assets live in two fields but are written into one assets list,
    // here with the plain address first and the mapping after it.
    ToolkitSection assets;
    assets.assets.setValue(std::vector<QUrl> { address("images/") });
    PlatformAsset platformAsset;
    platformAsset.path.setValue(QStringLiteral("icons/mac.png"));
    platformAsset.platforms.setValue(std::vector<QString> { QStringLiteral("macos") });
    assets.platformAssets.setValue(std::vector<PlatformAsset> { platformAsset });
    FontFamily family;
    family.family.setValue(QStringLiteral("Roboto"));
    FontAsset font;
    font.asset.setValue(address("fonts/Roboto.ttf"));
    font.weight.setValue(QStringLiteral("700"));
    family.fonts.setValue(std::vector<FontAsset> { font });
    // The second family holds nothing and is still written, as an empty mapping, so the written
    // list has as many items as the field.
    assets.fonts.setValue(std::vector<FontFamily> { family, FontFamily() });
    QVManifestMap written;
    assets.toJson(written);
    EXPECT_EQ(written,
        (QVManifestMap { { manifestToolkitKey(),
            QVManifestMap {
                { QStringLiteral("assets"),
                    QVManifestList { "images/",
                        QVManifestMap { { QStringLiteral("path"), "icons/mac.png" },
                            { QStringLiteral("platforms"), QVManifestList { "macos" } } } } },
                { QStringLiteral("fonts"),
                    QVManifestList { QVManifestMap { { QStringLiteral("family"), "Roboto" },
                                         { QStringLiteral("fonts"),
                                             QVManifestList { QVManifestMap {
                                                 { QStringLiteral("asset"), "fonts/Roboto.ttf" },
                                                 { QStringLiteral("weight"), "700" } } } } },
                        QVManifestMap() } } } } }));
    EXPECT_EQ(platformAsset.toString(),
        QStringLiteral("- path: icons/mac.png\n  platforms:\n  - macos\n"));
    // The text form names an unset style as null, whereas the written mapping above leaves the
    // style out.
    EXPECT_EQ(font.toString(), QStringLiteral("asset: fonts/Roboto.ttf, style: null, weight: 700"));
    EXPECT_EQ(family.toString(),
        QStringLiteral(
            "family: Roboto, fonts:\n  - asset: fonts/Roboto.ttf, style: null, weight: 700\n"));
}

// The display name decides whether the section is written at all: with only the publisher name
// set, the map stays empty. The password is written by toJson like other fields, since the map
// carries the manifest's data, but both text forms keep it out.
TEST(ManifestSections, MsixConfigNeedsItsDisplayNameAndHidesThePassword)
{
    MsixConfig config;
    config.publisher_display_name.setValue(QStringLiteral("Maker"));
    QVManifestMap map;
    config.toJson(map);
    EXPECT_TRUE(map.isEmpty());

    config.display_name.setValue(QStringLiteral("Tool"));
    config.certificate_password.setValue(QStringLiteral("s3cret-pw"));
    // Also checks that a flag set to false is written and not mistaken for an unset one.
    config.install_certificate.setValue(false);
    config.toJson(map);
    EXPECT_EQ(map.find(QStringLiteral("msix_config"))->toMap(),
        (QVManifestMap { { QStringLiteral("display_name"), "Tool" },
            { QStringLiteral("publisher_display_name"), "Maker" },
            { QStringLiteral("certificate_password"), "s3cret-pw" },
            { QStringLiteral("install_certificate"), false } }));
    // Both the section and the single key are checked, because either could be turned into text on
    // its own.
    EXPECT_FALSE(config.toString().contains(QStringLiteral("s3cret-pw")));
    EXPECT_FALSE(config.certificate_password.toString().contains(QStringLiteral("s3cret-pw")));
    EXPECT_EQ(
        config.certificate_password.toString(), QStringLiteral("certificate_password: <hidden>"));
}

TEST(ManifestSections, ScreenshotsWriteAMapEach)
{
    ManifestScreenshot shown;
    shown.description.setValue(QStringLiteral("Main window"));
    shown.path.setValue(address("shots/main.png"));
    ManifestScreenshot empty;
    // This screenshot has no description and an empty address, so neither field is written. It
    // still takes its place in the list as an empty mapping.
    empty.path.setValue(parseManifestAddress(QString()));
    Screenshots screenshots;
    screenshots.setValue(std::vector<ManifestScreenshot> { shown, empty });
    QVManifestMap map;
    screenshots.toJson(map);
    EXPECT_EQ(*map.find(QStringLiteral("screenshots")),
        QVManifestValue(
            QVManifestList { QVManifestMap { { QStringLiteral("description"), "Main window" },
                                 { QStringLiteral("path"), "shots/main.png" } },
                QVManifestMap() }));
}

} // namespace
} // namespace qv
