#include "qv_xlsx_decoder_p.h"

#include <pkg_spreadsheet/qv_spreadsheet_error.h>

namespace qv {

XlsxDecoder::XlsxDecoder(std::unique_ptr<ZipArchive> archive)
    : SpreadsheetDecoder(std::move(archive))
{
    throw SpreadsheetError("The xlsx reader is not available yet");
}

} // namespace qv
