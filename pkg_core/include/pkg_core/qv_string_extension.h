#pragma once

#include <QString>

#include <optional>

namespace qv {

// Slices like JavaScript's slice: a negative start or end counts from the end; an absent end
// means the length; the end is lowered to the length and the start raised to 0. Gives the
// characters from start up to, not including, end, or the empty text when start is not below
// end. Positions count UTF-16 code units. Never throws.
QString stringSlice(const QString &text, qsizetype start, std::optional<qsizetype> end = {});

// Text utilities. Positions and lengths count UTF-16 code units; nothing changes its argument.
namespace StringExtension {

QString slice(const QString &text, qsizetype start, std::optional<qsizetype> end = {});

// The characters from start up to end; an end beyond the length (or absent) is the length.
// Throws RangeError unless 0 <= start <= end.
QString getRange(const QString &text, qsizetype start, std::optional<qsizetype> end = {});

// The first n characters, or the whole text when shorter. Throws RangeError for negative n.
QString left(const QString &text, qsizetype n);

// Each gives the whole text when the separator does not occur in it.
QString beforeFirst(const QString &text, const QString &separator);
QString afterFirst(const QString &text, const QString &separator);
QString beforeLast(const QString &text, const QString &separator);
QString afterLast(const QString &text, const QString &separator);

// The text without one trailing occurrence of `suffix`, when it ends with it.
QString removeTrailing(const QString &text, const QString &suffix);

// `around`, the text and `around` again.
QString surround(const QString &text, const QString &around);

// Every run of two or more whitespace characters becomes one blank; a single tab or line
// break stays.
QString trimMid(const QString &text);

// Whitespace removed at both ends, then trimMid.
QString trimAll(const QString &text);

bool isBlank(const QString &text);
bool isNotBlank(const QString &text);

// An optional sign and ASCII digits only: "+7", "-12", "007"; not "", "1.5", " 7", "1e3".
bool isInteger(const QString &text);

// Both lower-cased (Unicode mapping), then compared.
bool equalsIgnoreCase(const QString &text, const QString &other);

// Both lower-cased, then compared by code unit: negative, zero or positive.
int compareToIgnoreCase(const QString &text, const QString &other);

bool notEquals(const QString &text, const QString &other);

// Exactly "--" stays; otherwise every "--", left to right without overlap, becomes a soft
// hyphen (U+00AD).
QString resolveSoftHyphen(const QString &text);

// Whitespace as JavaScript and Dart see it (used by trimAll and the whitespace runs).
bool isWhitespace(QChar c);

} // namespace StringExtension

// The most characters of one text that the window draws (a log row, a toast, a notice): a
// message of a megabyte helps no one on screen, and laying it out holds the window thread for
// a long time. What is stored and written to files keeps the whole text.
inline constexpr qsizetype kReadableTextLength = 1000;

// `text` itself when it is at most kReadableTextLength characters long; otherwise its first
// kReadableTextLength characters (one fewer rather than half a surrogate pair) and "…". Costs
// nothing for a text within the length (it shares the text) and never reads past the cut.
QString readableText(const QString &text);

// Starts with "{" and ends with "}".
bool looksLikeJsonObject(const QString &text);

// Starts with "[" and ends with "]".
bool looksLikeJsonArray(const QString &text);

// Decoding the text as JSON succeeds (any JSON value, also a bare number or text).
bool isJsonParsable(const QString &text);

// (looksLikeJsonObject or looksLikeJsonArray) and isJsonParsable.
bool looksLikeJson(const QString &text);

// "#" followed by three or six hexadecimal digits.
bool looksLikeHexColor(const QString &text);

} // namespace qv
