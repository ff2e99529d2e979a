// Times the decoding of package-server answers at the update check's size limit
// (QVPackageServerCheck::kMaxAnswerBytes), in the shapes that cost the JSON reader most, the way
// the check decodes them (one value wrapped in an array). It shows why the check decodes on a
// pool thread: some answers within the limit take longer than a frame (16 ms).
//
// Usage: pkg_widgets_package_record_bench [rounds]

#include <pkg_widgets/qv_package_server_check.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

constexpr qsizetype kLimit = qsizetype(qv::QVPackageServerCheck::kMaxAnswerBytes);

// `head`, then `unit` as often as it fits within the limit, then `tail`.
QByteArray repeated(const QByteArray &head, const QByteArray &unit, const QByteArray &tail)
{
    QByteArray text = head;
    while (text.size() + unit.size() + tail.size() <= kLimit) {
        text += unit;
    }
    if (text.endsWith(',')) {
        text.chop(1);
    }
    return text + tail;
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QByteArray keys = "{";
    for (int i = 0; keys.size() < kLimit - 40; ++i) {
        keys += "\"k" + QByteArray::number(i) + "\":0,";
    }
    keys.chop(1);
    keys += '}';

    const struct
    {
        const char *name;
        QByteArray text;
    } shapes[] = {
        { "a record padded with blanks", "{\"latest\":{}}" + QByteArray(kLimit - 20, ' ') },
        { "one long text", '"' + QByteArray(kLimit - 2, 'a') + '"' },
        { "an array of zeros", repeated("[", "0,", "]") },
        { "an array of empty objects", repeated("[", "{},", "]") },
        { "an object of many keys", keys },
        { "arrays nested 1,000 deep, side by side",
            repeated("[", QByteArray(1000, '[') + QByteArray(1000, ']') + ',', "]") },
    };

    std::printf("%-40s %10s %10s\n", "answer (1 MiB)", "bytes", "best ms");
    for (const auto &shape : shapes) {
        qint64 best = std::numeric_limits<qint64>::max();
        bool valid = true;
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer timer;
            timer.start();
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson('[' + shape.text + ']', &error);
            best = std::min(best, timer.nsecsElapsed());
            valid = valid && error.error == QJsonParseError::NoError && !document.isNull();
        }
        std::printf("%-40s %10lld %10.2f%s\n", shape.name,
            static_cast<long long>(shape.text.size()), double(best) / 1e6,
            valid ? "" : " (not JSON)");
    }
    return 0;
}
