#pragma once

#include "qv_spreadsheet_decoder_p.h"

#include <string>
#include <unordered_map>

namespace pugi {
class xml_node;
}

namespace qv {

// Reads an OpenDocument spreadsheet (ods): the values of every table of "content.xml" and the
// background colour of every cell from the automatic cell styles.
class OdsDecoder : public SpreadsheetDecoder
{
public:
    // Decodes every table; throws SpreadsheetError naming the table and cell that failed.
    explicit OdsDecoder(std::unique_ptr<ZipArchive> archive);

private:
    void _parseContent();
    void _parseStyles(const pugi::xml_node &document);
    void _parseTable(const pugi::xml_node &table, const std::string &name);
    void _parseRow(const pugi::xml_node &row, SpreadsheetTable &table, const std::string &name);

    std::unordered_map<std::string, CellStyle> _cellStylesByName;
};

} // namespace qv
