#pragma once

#include <stdexcept>
#include <string>

namespace qv {

// The error of the spreadsheet reader: a refused extension, an unreadable file, an invalid row
// of delimited text or a workbook that cannot be decoded. what() is the text shown to the user;
// it says what failed and where (part, sheet, cell).
class SpreadsheetError : public std::runtime_error
{
public:
    explicit SpreadsheetError(const std::string &message)
        : std::runtime_error(message)
    { }
};

// An operation that the reader does not support, such as a workbook format it does not know.
// message() is the bare message; what() is "Unsupported operation: " followed by it.
class UnsupportedOperationError : public SpreadsheetError
{
public:
    explicit UnsupportedOperationError(const std::string &message)
        : SpreadsheetError("Unsupported operation: " + message)
        , m_message(message)
    { }

    const std::string &message() const { return m_message; }

private:
    std::string m_message;
};

} // namespace qv
