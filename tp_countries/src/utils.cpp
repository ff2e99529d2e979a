#include <tp_countries/utils.h>

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QWidget>

namespace qv {

namespace {

QString resourcePath(const QString &isoCode)
{
    return QStringLiteral(":/tp_countries/") + CountryUtils::getFlagImageAssetPath(isoCode);
}

// The picture of a flag stretched to `size` at `ratio` device pixels per pixel, drawn once and
// kept: the language switch that shows the flags is built anew whenever a job starts or ends,
// and parsing and drawing the SVG each time cost a good part of that turn. Null when the
// country has no flag.
QPixmap flagPixmap(const QString &isoCode, QSize size, qreal ratio)
{
    const QString key = QStringLiteral("tp_countries/%1/%2x%3@%4")
                            .arg(isoCode)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) {
        return pixmap;
    }
    if (!CountryUtils::hasFlagImage(isoCode)) {
        return pixmap;
    }
    QSvgRenderer renderer(resourcePath(isoCode));
    if (!renderer.isValid()) {
        return pixmap;
    }
    renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
    pixmap = QPixmap((QSizeF(size) * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// A flag drawn at a fixed size; the drawing is stretched to the box, whatever its own ratio.
class FlagImage : public QWidget
{
public:
    FlagImage(const QString &isoCode, QWidget *parent)
        : QWidget(parent)
        , m_isoCode(isoCode)
    {
        setFixedSize(30, 20);
        setAccessibleName(isoCode);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QPixmap pixmap = flagPixmap(m_isoCode, size(), devicePixelRatioF());
        if (pixmap.isNull()) {
            return;
        }
        QPainter painter(this);
        painter.drawPixmap(QPointF(0, 0), pixmap);
    }

private:
    QString m_isoCode;
};

} // namespace

QString CountryUtils::getFlagImageAssetPath(const QString &isoCode)
{
    return QStringLiteral("assets/") + isoCode.toLower() + QStringLiteral(".svg");
}

bool CountryUtils::hasFlagImage(const QString &isoCode)
{
    return QFile::exists(resourcePath(isoCode));
}

QWidget *CountryUtils::getDefaultFlagImage(const Country &country, QWidget *parent)
{
    return new FlagImage(country.isoCode, parent);
}

} // namespace qv
