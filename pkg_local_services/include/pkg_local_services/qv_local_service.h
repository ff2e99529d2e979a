#pragma once

#include <QList>
#include <QString>

namespace qv {

// The kinds of local tool an application can require, in declared order.
enum class LocalService {
    brew,
    cpuArchitecture,
    crash,
    exif,
    fileToPreview,
    fileToThumbnail,
    fontInfo,
    imageInfo,
    imagesToMovie,
    depotraMount,
    pdfCustomColors,
    pdfInfo,
    pdfToJpg,
    pdfToPng,
    pdfToText,
    pdfSplit,
    pngOptimize,
    removeBackground,
    spreadsheet,
    sqlQuery,
    xmlValidator,
};

// Every value, in declared order.
QList<LocalService> localServiceValues();

// The value's name, for example "spreadsheet".
QString localServiceName(LocalService service);

// "LocalService." followed by the value's name.
QString toString(LocalService service);

} // namespace qv
