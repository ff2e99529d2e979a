#include "qv_manifest_fuzz_seeds.h"
#include "qv_manifest_fuzz_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

bool fuzzOne(const std::string &text)
{
    return qv::fuzz::fuzzOne(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
}

// The fuzz target's checks over its seed corpus and over every input that a fuzzing run found
// and that is kept here since its fault was mended.
TEST(QVManifestFuzz, SeedsAndKeptFindingsPassTheFuzzChecks)
{
    for (const auto &[name, text] : qv::fuzz::manifestSeedTexts()) {
        EXPECT_TRUE(fuzzOne(text)) << name;
    }
    const QDir kept(QStringLiteral(QV_TEST_DATA_DIR "/fuzz-regressions"));
    const QStringList files = kept.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString &name : files) {
        QFile file(kept.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_TRUE(fuzzOne(file.readAll().toStdString())) << name.toStdString();
    }
}

} // namespace
