#include "qv_manifest_test_support.h"

#include <pkg_manifest/qv_manifest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

// The system's Python with PyYAML (Debian's python3-yaml) as a peer: another YAML reader and
// writer, so that the project's manifests are checked against a reader that is not its own.

namespace qv {
namespace {

// Loads a YAML file and writes it as JSON, or loads a JSON file and writes it as YAML with
// safe_dump.
const char *const kPeer = R"(
import json, sys, yaml
mode, source, target = sys.argv[1:4]
if mode == "load":
    with open(source, encoding="utf-8") as f:
        data = yaml.safe_load(f)
    with open(target, "w", encoding="ascii") as f:
        json.dump(data, f, ensure_ascii=True)
else:
    with open(source, encoding="utf-8") as f:
        data = json.load(f)
    with open(target, "w", encoding="utf-8") as f:
        yaml.safe_dump(data, f, allow_unicode=True, sort_keys=False)
)";

QJsonValue json(const QVManifestValue &value)
{
    switch (value.type()) {
    case QVManifestValue::Type::Null:
        return QJsonValue::Null;
    case QVManifestValue::Type::Flag:
        return value.toFlag();
    case QVManifestValue::Type::Integer:
        return double(value.toInteger());
    case QVManifestValue::Type::Real:
        return value.toReal();
    case QVManifestValue::Type::Text:
        return value.toText();
    case QVManifestValue::Type::List: {
        QJsonArray array;
        for (const QVManifestValue &item : value.toList()) {
            array.append(json(item));
        }
        return array;
    }
    case QVManifestValue::Type::Map: {
        QJsonObject object;
        for (const QVManifestMapEntry &entry : value.toMap()) {
            object.insert(entry.key, json(entry.value));
        }
        return object;
    }
    }
    return {};
}

class Peer
{
public:
    Peer() { EXPECT_TRUE(m_folder.isValid()); }

    // PyYAML's reading of the text, as JSON.
    QJsonObject load(const QString &yaml)
    {
        write(QStringLiteral("in.yaml"), yaml.toUtf8());
        run("load", QStringLiteral("in.yaml"), QStringLiteral("out.json"));
        return QJsonDocument::fromJson(read(QStringLiteral("out.json"))).object();
    }

    // PyYAML's safe_dump of the JSON object.
    QString dump(const QJsonObject &object)
    {
        write(QStringLiteral("in.json"), QJsonDocument(object).toJson());
        run("dump", QStringLiteral("in.json"), QStringLiteral("out.yaml"));
        return QString::fromUtf8(read(QStringLiteral("out.yaml")));
    }

private:
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray read(const QString &name)
    {
        QFile file(m_folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return file.readAll();
    }

    void run(const char *mode, const QString &source, const QString &target)
    {
        write(QStringLiteral("peer.py"), kPeer);
        QFile::remove(m_folder.filePath(target));
        const QString command =
            QStringLiteral("/usr/bin/python3 '%1' %2 '%3' '%4'")
                .arg(m_folder.filePath(QStringLiteral("peer.py")), QLatin1String(mode),
                    m_folder.filePath(source), m_folder.filePath(target));
        ASSERT_EQ(std::system(command.toLocal8Bit().constData()), 0) << command.toStdString();
    }

    QTemporaryDir m_folder;
};

// Awkward texts for every place a text goes: line breaks, document markers, C1 controls and
// other characters YAML does not allow raw, byte-order marks, non-ASCII, quotes, indicators,
// ": " and " #". The YAML 1.1 words that only older readers take as flags (yes, on) are left
// out: they are written plain on purpose.
const char16_t *const kTexts[] = { u"plain", u"line\nbreak", u"ends in a break\n", u"two\n\n",
    u"two\n\n\n", u"\nleading break", u"--- x", u"... y", u"---", u"a\u0080b", u"c\u009fd",
    u"nel\u0085x", u"ls\u2028x\u2029", u"\uFEFFbom", u"mid\uFEFFbom", u"non\uFFFEchar\uFFFF",
    u"Gr\u00fc\u00dfe", u"\u65e5\u672c", u"emoji \U0001F600", u"it's", u"say \"hi\"", u"'single'",
    u"\"double\"", u"a: b", u"a:", u"a #b", u"#c", u": x", u"- x", u"? x", u"  lead", u"trail ",
    u"tab\there", u"back\\slash", u"true", u"null", u"~", u"1.5", u"0x1F", u"1e3", u"@x", u"`x",
    u"%x", u"|x", u">x", u"*x", u"&x", u"!x", u"{x}", u"[x]", u",x", u"\u00a0nbsp", u"nbsp\u00a0",
    u"cr\r\nlf", u"bell\u0007", u"x\\_y\\N" };

const double kReals[] = { 1e15, 1e-7, 1e21, 1.5e-7, -2e300, 0.1, 3.0, 123456.5, -0.25, 1e100 };

// Whether PyYAML writes the text in a form that YAML 1.1 and 1.2 read differently: 1e3 plain
// (a number only in 1.2), and U+0085, U+2028 and U+2029 raw in a folded text (line breaks only
// in 1.1). The project reads YAML 1.2, so these cannot come back from PyYAML's dump unchanged.
bool readsDifferentlyInDump(const QString &text)
{
    return text == QLatin1String("1e3") || text.contains(QChar(0x85))
        || text.contains(QChar(0x2028)) || text.contains(QChar(0x2029));
}

// The keys of a manifest that hold the table: topics (a list of texts), executables (texts as
// names and scripts) and a key of its own with the texts as keys and values, and the reals.
QVManifest tableManifest(bool forDump = false)
{
    QVManifest manifest(QStringLiteral("."));
    std::vector<QString> topics;
    std::vector<Executable> executables;
    QVManifestMap custom;
    for (const char16_t *text : kTexts) {
        const QString value = QStringView(text).toString();
        if (forDump && readsDifferentlyInDump(value)) {
            continue;
        }
        topics.push_back(value);
        Executable executable(value);
        executable.setValue(value);
        executables.push_back(executable);
        custom.insert(value, value);
    }
    const QVManifestList reals(std::begin(kReals), std::end(kReals));
    manifest.topics.setValue(topics);
    manifest.executables.setValue(executables);
    manifest.unparsed =
        QVManifestMap { { QStringLiteral("custom"), custom }, { QStringLiteral("reals"), reals } };
    return manifest;
}

TEST(QVManifestPeer, PyYamlReadsTheWrittenManifestToTheSameValues)
{
    const QVManifest manifest = tableManifest();
    const QJsonObject expected = json(manifest.toJson()).toObject();
    const QString written = manifest.toString();
    const QJsonObject read = Peer().load(written);
    for (const QString &key : expected.keys()) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(read.value(key), expected.value(key))
            << QJsonDocument(QJsonObject { { key, read.value(key) } }).toJson().toStdString();
    }
    EXPECT_EQ(read.keys(), expected.keys());
}

TEST(QVManifestPeer, TheProjectReadsPyYamlsDumpToTheSameValues)
{
    const QJsonObject expected = json(tableManifest(true).toJson()).toObject();
    const QString dumped = Peer().dump(expected);
    testing::internal::CaptureStderr();
    const QVManifest manifest = QVManifest::fromString(dumped);
    ASSERT_EQ(testing::internal::GetCapturedStderr(), std::string()) << dumped.toStdString();
    QJsonObject read = json(manifest.toJson()).toObject();
    read.remove(QStringLiteral("version")); // the parser's default
    for (const QString &key : expected.keys()) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(read.value(key), expected.value(key))
            << QJsonDocument(QJsonObject { { key, read.value(key) } }).toJson().toStdString();
    }
    EXPECT_EQ(read.keys(), expected.keys());
}

} // namespace
} // namespace qv
