#include "qv_ods_decoder_p.h"

#include <pkg_spreadsheet/qv_spreadsheet_error.h>

namespace qv {

OdsDecoder::OdsDecoder(std::unique_ptr<ZipArchive> archive)
    : SpreadsheetDecoder(std::move(archive))
{
    throw SpreadsheetError("The ods reader is not available yet");
}

} // namespace qv
