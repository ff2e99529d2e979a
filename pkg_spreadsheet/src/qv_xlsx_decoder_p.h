#pragma once

#include "qv_spreadsheet_decoder_p.h"
#include "qv_xlsx_cell_rules_p.h"
#include "qv_xlsx_worksheet_scan_p.h"
#include "qv_xml_document_p.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace qv {

class XmlScanner;

// How a number cell of one cell format is shown, decided once per cell format.
enum class NumberDisplay { Number, WholeOrFraction, Text, Date, Time };

// Reads an Office Open XML spreadsheet (xlsx, xlsm): one table per worksheet with its values and
// the background colour of each cell. Worksheets are read in pieces as they inflate; the small
// parts (relationships, workbook, styles, shared strings) as whole documents.
class XlsxDecoder : public SpreadsheetDecoder
{
public:
    // Decodes every table; throws SpreadsheetError naming the part, sheet and cell that failed.
    explicit XlsxDecoder(std::unique_ptr<ZipArchive> archive);

    ~XlsxDecoder() override;

private:
    class SharedStringsLoad;
    class TableReader;

    void _parseRelations();
    void _parseStyles();
    // Reads the shared strings (the part at path) through the archive given; a load hears of
    // them as they come.
    void _parseSharedStrings(ZipArchive &archive, const std::string &path, SharedStringsLoad *load);
    void _parseContent();
    void _parseTable(const std::string &name, const std::string &target);

    NumberDisplay numberDisplay(std::int64_t styleIndex) const;

    // Counts the text of a cell that shows the shared string index (known to be read). While the
    // strings still load, their pool may grow on the loading thread: such cells are counted once
    // it has ended.
    template <typename Where> void chargeSharedText(std::uint32_t index, const Where &where);
    void chargePendingSharedText(const std::string &where);

    std::vector<std::int64_t> _numFormats;
    std::map<std::int64_t, std::string> _customNumFormats;
    std::shared_ptr<TextPool> _sharedStrings = std::make_shared<TextPool>();
    std::unordered_map<std::string, std::string> _worksheetTargets;
    std::vector<std::string> _indexedColors;
    std::vector<std::string> _fillBackgrounds;
    std::vector<std::unique_ptr<CellStyle>> _cellStyleDefinitions;
    std::optional<std::string> _stylesTarget;
    std::optional<std::string> _sharedStringsTarget;
    // The number display of each cell format, parallel to _numFormats.
    std::vector<NumberDisplay> m_displays;
    // Shared strings that cells showed while the strings were still loading, to be counted.
    std::vector<std::uint32_t> m_pendingSharedTexts;
    // The shared strings being read on a thread of their own while the worksheets decode; last,
    // so that its thread ends before the members it fills go.
    std::unique_ptr<SharedStringsLoad> m_sharedStringsLoad;
};

// A large shared-strings part is read on a thread of its own, through a second handle on the
// archive, while the worksheets decode; a cell waits only for a string that is not read yet. The
// outcome is the one of reading the strings first: a fault in them is the one reported, before
// any fault of the worksheets.
class XlsxDecoder::SharedStringsLoad
{
public:
    SharedStringsLoad(XlsxDecoder &decoder, std::unique_ptr<ZipArchive> archive, std::string path)
        : m_archive(std::move(archive))
        , m_path(std::move(path))
    {
        m_thread = std::thread([this, &decoder] {
            std::exception_ptr error;
            try {
                decoder._parseSharedStrings(*m_archive, m_path, this);
                m_complete.store(true, std::memory_order_release);
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(m_mutex);
            m_ready = decoder._sharedStrings->size();
            m_error = error;
            m_done = true;
            m_changed.notify_all();
        });
    }

    ~SharedStringsLoad()
    {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    // From the loading thread: the first count strings are in the pool.
    void publish(std::size_t count)
    {
        std::lock_guard lock(m_mutex);
        m_ready = count;
        if (m_waiting) {
            m_changed.notify_all();
        }
    }

    // The number of strings read once more than index are, or all are; throws the fault of
    // the strings if they failed.
    std::size_t waitBeyond(std::uint64_t index)
    {
        std::unique_lock lock(m_mutex);
        m_waiting = true;
        m_changed.wait(lock, [&] { return m_done || m_ready > index; });
        m_waiting = false;
        if (m_error) {
            std::rethrow_exception(m_error);
        }
        return m_ready;
    }

    // Whether every string is read and the pool no longer changes.
    bool complete() const { return m_complete.load(std::memory_order_acquire); }

    // Waits for the end of the strings; throws their fault if they failed.
    void finish()
    {
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_error) {
            std::rethrow_exception(m_error);
        }
    }

private:
    std::unique_ptr<ZipArchive> m_archive;
    std::string m_path;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_ready = 0;
    bool m_waiting = false;
    bool m_done = false;
    std::atomic<bool> m_complete = false;
    std::exception_ptr m_error;
    std::thread m_thread; // last: it starts once the rest is in place
};

// Applies the cell rules to one worksheet's cells and row ends as the scan hands them over,
// filling the table's cells, styles and counts. Throws SpreadsheetError naming the cell or row.
class XlsxDecoder::TableReader final : public WorksheetSink
{
public:
    // where names the sheet and its part in errors.
    TableReader(XlsxDecoder &decoder, SpreadsheetTable &table, const std::string &where);

    void cell(const CellFields &cell) override;
    void rowEnd(bool hasNumber, std::string_view number) override;

private:
    // The cell's value and style; the cell has children.
    void addValue(const CellFields &cell);
    // The text a number cell shows under its cell format.
    void addNumber(const CellFields &cell, std::string_view raw, std::int64_t styleIndex);
    void addStyle(std::int64_t styleIndex);
    std::string_view requireValue(const CellFields &cell) const;
    std::string cellWhere(const CellFields &cell) const;

    XlsxDecoder &m_decoder;
    SpreadsheetTable &m_table;
    SheetCells &m_cells;
    const std::string &m_where;
    bool m_rowHasValue = false;
    std::string m_scratch;
    std::optional<std::int64_t> m_dateEpochUtc;
    std::optional<std::int64_t> m_timeEpochUtc;
    // The palette entry of each cell format, found once per table.
    std::vector<std::int64_t> m_paletteOfFormat;
    // Shared strings known to be read (all of them unless they are still loading).
    std::uint64_t m_sharedStringsRead;
};

template <typename Where>
void XlsxDecoder::chargeSharedText(std::uint32_t index, const Where &where)
{
    if (m_sharedStringsLoad && !m_sharedStringsLoad->complete()) {
        m_pendingSharedTexts.push_back(index);
        return;
    }
    if (!m_pendingSharedTexts.empty()) {
        chargePendingSharedText(where());
    }
    chargeText((*_sharedStrings)[index].size(), where);
}

namespace xlsx {

// The most of a part's declared size that its arrays are sized for ahead: the size is the
// archive's word only, and a larger part grows its arrays as it goes.
constexpr std::uint64_t kMaxSizeGuess = std::uint64_t(64) << 20;

// The attribute's text, or "null" when it is missing.
std::string textOrNull(const pugi::xml_attribute &attribute);
// Reads the part at path and parses it whole into document, which refers into the bytes
// returned; nullopt when the archive has no such part.
std::optional<std::string> readPart(
    ZipArchive &archive, const std::string &path, pugi::xml_document &document);

} // namespace xlsx

} // namespace qv
