/*
 * Gives a test a scratch directory under the system's temporary path, fills it with files of given
 * bytes and returns their paths, which stay usable only while the TempFolder object lives.
 */
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace qv::test {

// A private folder for one test, removed afterwards.
class TempFolder
{
public:
    TempFolder()
    {
        static std::atomic<int> counter { 0 };
        // The process id keeps test processes running at once apart; the counter does so for
        // folders within one process.
        m_path = std::filesystem::temp_directory_path()
            / ("qv_spreadsheet_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        // A killed process that had the same id may have left files here.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }

    ~TempFolder() { std::filesystem::remove_all(m_path); }

    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    std::filesystem::path write(const std::string &name, const std::string &bytes) const
    {
        const auto file = m_path / name;
        std::ofstream out(file, std::ios::binary);
        out << bytes;
        return file;
    }

    const std::filesystem::path &path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace qv::test
