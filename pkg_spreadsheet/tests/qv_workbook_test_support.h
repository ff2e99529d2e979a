#pragma once

#include "qv_test_files.h"

#include <pkg_spreadsheet/qv_spreadsheet.h>
#include <test_support/qv_workbook_writer.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace qv::test {

// The text of a part that inflates far beyond its deflated size: a prefix, count copies of one
// character and a suffix, made as it is compressed so that a huge part never sits in memory.
struct SwollenText
{
    std::string prefix;
    char fill = ' ';
    std::uint64_t count = 0; // bytes between the prefix and the suffix
    std::string suffix;
    std::string pattern = {}; // repeated to fill them in place of `fill`, when not empty
};

// A zip archive of the entries and one entry at path whose text is swollen.
inline std::string makeSwollenZip(
    std::vector<ZipEntry> entries, const std::string &path, const SwollenText &swollen)
{
    struct Source
    {
        const SwollenText *text;
        std::uint64_t position = 0;

        std::uint64_t size() const
        {
            return text->prefix.size() + text->count + text->suffix.size();
        }

        zip_int64_t read(char *out, std::uint64_t length)
        {
            std::uint64_t done = 0;
            const std::uint64_t prefix = text->prefix.size();
            while (done < length && position < size()) {
                std::uint64_t count;
                if (position < prefix) {
                    count = std::min(length - done, prefix - position);
                    std::memcpy(out + done, text->prefix.data() + position, count);
                } else if (position < prefix + text->count) {
                    count = std::min(length - done, prefix + text->count - position);
                    if (text->pattern.empty()) {
                        std::memset(out + done, text->fill, count);
                    } else {
                        const std::string &pattern = text->pattern;
                        for (std::uint64_t i = 0; i < count; ++i) {
                            out[done + i] = pattern[(position - prefix + i) % pattern.size()];
                        }
                    }
                } else {
                    const std::uint64_t at = position - prefix - text->count;
                    count = std::min(length - done, text->suffix.size() - at);
                    std::memcpy(out + done, text->suffix.data() + at, count);
                }
                done += count;
                position += count;
            }
            return static_cast<zip_int64_t>(done);
        }

        static zip_int64_t call(void *self, void *data, zip_uint64_t length, zip_source_cmd_t cmd)
        {
            auto *source = static_cast<Source *>(self);
            switch (cmd) {
            case ZIP_SOURCE_OPEN:
                source->position = 0;
                return 0;
            case ZIP_SOURCE_READ:
                return source->read(static_cast<char *>(data), length);
            case ZIP_SOURCE_CLOSE:
                return 0;
            case ZIP_SOURCE_STAT: {
                auto *stat = static_cast<zip_stat_t *>(data);
                zip_stat_init(stat);
                stat->size = source->size();
                stat->valid |= ZIP_STAT_SIZE;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return 2 * sizeof(int);
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                    ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                return -1;
            }
        }
    };

    Source state { &swollen };
    return makeZip(entries, [&](zip_t *archive) {
        zip_source_t *source = zip_source_function(archive, &Source::call, &state);
        const zip_int64_t index = zip_file_add(archive, path.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            throw std::runtime_error("cannot add " + path);
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    });
}

// The first sheet of the workbook as text, or "ERROR: " and the message, in which the file's
// private folder reads "<folder>" (so that the messages of two reads compare equal).
inline std::string readFirstSheet(
    const std::string &bytes, const std::string &fileName = "book.xlsx")
{
    TempFolder folder;
    try {
        qv::Spreadsheet spreadsheet(folder.write(fileName, bytes));
        spreadsheet.readSync();
        return spreadsheet.getFirstSheet().toString();
    } catch (const std::exception &error) {
        std::string message = std::string("ERROR: ") + error.what();
        const std::string path = folder.path().string();
        for (std::size_t at = message.find(path); at != std::string::npos;
             at = message.find(path, at)) {
            message.replace(at, path.size(), "<folder>");
        }
        return message;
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
        if (old) {
            m_old = old;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }

    ~TimeZone()
    {
        if (m_had) {
            ::setenv("TZ", m_old.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

} // namespace qv::test
