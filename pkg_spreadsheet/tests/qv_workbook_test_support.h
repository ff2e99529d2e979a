#pragma once

#include "qv_test_files.h"

#include <pkg_spreadsheet/qv_spreadsheet.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <test_support/qv_workbook_writer.h>

namespace qv::test {

// The first sheet of the workbook as text, or "ERROR: " and the message.
inline std::string readFirstSheet(
    const std::string &bytes, const std::string &fileName = "book.xlsx")
{
    TempFolder folder;
    try {
        qv::Spreadsheet spreadsheet(folder.write(fileName, bytes));
        spreadsheet.readSync();
        return spreadsheet.getFirstSheet().toString();
    } catch (const std::exception &error) {
        return std::string("ERROR: ") + error.what();
    }
}

// Sets the process's time zone for one test and restores it afterwards.
class TimeZone
{
public:
    explicit TimeZone(const char *zone)
    {
        const char *old = std::getenv("TZ");
        m_had = old != nullptr;
        if (old)
            m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }

    ~TimeZone()
    {
        if (m_had)
            ::setenv("TZ", m_old.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

} // namespace qv::test
