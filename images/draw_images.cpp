// Draws the form's four embedded images into the folder given as the only
// argument. The PNG files in this folder were made with it; run it again
// only when the artwork is meant to change.
//   kv_draw_images images/
#include <cstdio>

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QString>

namespace {

QColor mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// One pixel wide; the label stretches it across the whole header.
QImage titleBar()
{
    QImage img(1, 55, QImage::Format_RGB32);
    int y = 0;
    img.setPixelColor(0, y++, QColor("#98c5dd"));
    const QColor top("#3aa2da");
    const QColor bottom("#005da0");
    for (int i = 0; i < 45; ++i)
        img.setPixelColor(0, y++, mix(top, bottom, i / 44.0));
    img.setPixelColor(0, y++, QColor("#004f88"));
    img.setPixelColor(0, y++, QColor("#00426f"));
    const QColor greyTop("#6b818e");
    const QColor greyBottom("#7a8991");
    for (int i = 0; i < 6; ++i)
        img.setPixelColor(0, y++, mix(greyTop, greyBottom, i / 5.0));
    img.setPixelColor(0, y++, QColor("#aab3b8"));
    return img;
}

QImage logo()
{
    QImage img(320, 71, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // A plain mark: three rising bars, as on a level meter.
    const QColor blue("#006cb1");
    const QColor grey("#7c7c7c");
    const int barW = 11;
    const int heights[] = {22, 36, 50};
    for (int i = 0; i < 3; ++i) {
        QRectF bar(8 + i * (barW + 5), 60 - heights[i], barW, heights[i]);
        p.fillRect(bar, i == 2 ? blue : grey);
    }

    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(52);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    p.setFont(font);
    p.setPen(QColor("#333333"));
    p.drawText(QRectF(66, 0, 254, 66), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Mervo"));

    p.fillRect(QRectF(66, 63, 246, 3), blue);
    return img;
}

void chevron(QPainter& p, const QPointF& a, const QPointF& tip, const QPointF& b)
{
    QPen pen(QColor("#7a7a7a"), 2.0);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    QPainterPath path(a);
    path.lineTo(tip);
    path.lineTo(b);
    p.drawPath(path);
}

QImage subBullet()
{
    QImage img(9, 10, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    chevron(p, QPointF(2.5, 1.5), QPointF(6.0, 5.0), QPointF(2.5, 8.5));
    return img;
}

QImage downArrow()
{
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    chevron(p, QPointF(1.5, 3.0), QPointF(5.0, 6.5), QPointF(8.5, 3.0));
    return img;
}

bool save(const QImage& img, const QDir& dir, const char* name)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const bool ok = save(logo(), dir, "mervo-logo.png") && save(titleBar(), dir, "title-bar.png")
        && save(subBullet(), dir, "subbullet.png") && save(downArrow(), dir, "down-arrow.png");
    return ok ? 0 : 1;
}
