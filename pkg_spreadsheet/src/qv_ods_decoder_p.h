#pragma once

#include "qv_spreadsheet_decoder_p.h"

#include <string>
#include <unordered_map>

namespace qv {

// Reads an OpenDocument spreadsheet (ods): the values of every table of "content.xml" and the
// background colour of every cell from the automatic cell styles. The part is read in pieces as
// it inflates, row by row, like an xlsx worksheet: only the row being read is held.
class OdsDecoder : public SpreadsheetDecoder
{
public:
    // Decodes every table; throws SpreadsheetError naming the table and cell that failed.
    explicit OdsDecoder(std::unique_ptr<ZipArchive> archive);

private:
    class ContentPass;

    // What one pass over "content.xml" reads.
    enum class Pass {
        // The styles and the tables, in one pass: the styles come before the tables in every
        // document a spreadsheet program writes.
        StylesAndTables,
        Styles,
        Tables,
    };

    // Returns false when a StylesAndTables pass met a style after a table had begun: its tables
    // may lack a colour, and the part is read again in two passes.
    bool _parseContent(Pass pass);

    std::unordered_map<std::string, CellStyle> _cellStylesByName;
};

} // namespace qv
