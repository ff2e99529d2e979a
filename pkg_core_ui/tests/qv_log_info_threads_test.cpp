#include <pkg_core/qv_file_extension.h>
#include <pkg_core/qv_paths.h>
#include <pkg_core_ui/qv_log_info.h>

#include <QSet>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// The background worker builds entries and uses the path utilities while the window thread
// does the same; entries cross threads as copies.
TEST(QVLogInfoThreads, EntriesAndPathsFromSeveralThreads)
{
    qv::QVPaths::resetForTests();
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    std::vector<std::vector<qv::QVLogInfo>> made(kThreads);
    // std::thread, whose join the thread sanitizer sees (Qt is not instrumented).
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kPerThread; ++i) {
                made[t].emplace_back(qv::FileExtension::changeExtension(
                    QStringLiteral("/x/in%1.xlsx").arg(i), QStringLiteral("log")));
            }
        });
    }
    for (auto &thread : threads) {
        thread.join();
    }
    QSet<QString> ids;
    for (const auto &list : made) {
        ASSERT_EQ(list.size(), std::size_t(kPerThread));
        for (const auto &entry : list) {
            ids.insert(entry.id());
        }
        EXPECT_EQ(list[7].message(), QStringLiteral("/x/in7.log"));
    }
    EXPECT_EQ(ids.size(), kThreads * kPerThread);
}

} // namespace
