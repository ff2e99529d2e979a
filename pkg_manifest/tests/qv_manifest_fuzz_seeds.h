#pragma once

// Seed inputs of the manifest parser's fuzz target: the tests' manifest files, short texts in the
// YAML forms a manifest may use (flow collections, block scalars, quoting and escapes, anchors,
// tags, comments), and each of them as the project's own writer writes the manifest it parses to.

#include <pkg_manifest/qv_manifest.h>

#include <QDir>
#include <QFile>

#include <string>
#include <utility>
#include <vector>

namespace qv::fuzz {

inline std::vector<std::pair<std::string, std::string>> manifestSeedTexts()
{
    std::vector<std::pair<std::string, std::string>> texts {
        { "update-check", "name: korv\nversion: 1.2.3\ndescription: KORV 1.2.3\n" },
        { "flow-and-tags",
            "name: !!str 0x1F\nversion: \"1.0.0-beta.1+7\"\nenvironment: {sdk: '>=3.0.0 <4.0.0', "
            "flutter: null}\nplatforms: [linux, windows, {macos: x}]\nexecutables:\n  - a: main\n"
            "  - b:\n  - c\ntopics: [!!int 5, ~, 'it''s', \"tab\\there\", \"\\u00e9\\x41\"]\n" },
        { "block-scalars",
            "description: |+\n  two\n\n\nqv_status: >-\n  folded\n  text\n\n  more\n"
            "topics:\n  - |\n    literal\n     kept\n  - >2\n     indented\n" },
        { "anchors-and-comments",
            "# a comment\nname: &n korv # after\nfunding: [&u https://a.example, *u]\n"
            "custom: {*n : 1, ? [a, b] : 2, 3: three, \"quoted: key\": -.inf, .nan: 1e3}\n" },
        { "dependencies",
            "dependencies:\n  a: ^1.0.0\n  b:\n    hosted: {url: https://h.example, version: "
            "1.0.0}\n"
            "  c:\n    hosted: https://h.example\n    version: any\n  d: {path: ../d}\n"
            "  e: {sdk: flutter}\n  f: {git: {url: https://g.example/f.git, ref: main, path: p}}\n"
            "  g: {url: https://g.example/g.git, ref: v1}\n  h:\ndev_dependencies: ~\n"
            "qv_dependency_overrides:\n  i: '>=1.0.0 <2.0.0'\n" },
        { "toolkit-and-msix",
            "flutter:\n  uses-material-design: yes\n  generate: true\n  assets:\n    - a/\n"
            "    - {path: b.png, platforms: [linux]}\n  fonts:\n    - family: F\n      fonts:\n"
            "        - {asset: f.ttf, style: italic, weight: 700}\n"
            "msix_config: {display_name: K, install_certificate: true}\n"
            "screenshots:\n  - {description: 'Main: window', path: s.png}\n" },
        { "documents", "%YAML 1.2\n---\nname: x\n...\n" },
    };
    for (const QString &file : QDir(QStringLiteral(QV_TEST_DATA_DIR))
                                   .entryList({ QStringLiteral("*.yaml") }, QDir::Files)) {
        QFile in(QStringLiteral(QV_TEST_DATA_DIR "/") + file);
        if (in.open(QIODevice::ReadOnly)) {
            texts.emplace_back(file.toStdString(), in.readAll().toStdString());
        }
    }
    // The same manifests as the writer writes them.
    const std::size_t sources = texts.size();
    for (std::size_t i = 0; i < sources; ++i) {
        const QVManifest manifest = QVManifest::fromString(QString::fromStdString(texts[i].second));
        texts.emplace_back(texts[i].first + "-written", manifest.toString().toStdString());
    }
    return texts;
}

} // namespace qv::fuzz
