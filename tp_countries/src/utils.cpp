#include <tp_countries/utils.h>

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QWidget>

namespace qv {

namespace {

QString resourcePath(const QString &isoCode)
{
    return QStringLiteral(":/tp_countries/") + CountryUtils::getFlagImageAssetPath(isoCode);
}

// A flag drawn at a fixed size; the drawing is stretched to the box, whatever its own ratio.
class FlagImage : public QWidget
{
public:
    FlagImage(const QString &isoCode, QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(30, 20);
        if (CountryUtils::hasFlagImage(isoCode)) {
            m_renderer.load(resourcePath(isoCode));
            m_renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
        }
        setAccessibleName(isoCode);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_renderer.isValid()) {
            return;
        }
        QPainter painter(this);
        m_renderer.render(&painter, QRectF(rect()));
    }

private:
    QSvgRenderer m_renderer;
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
