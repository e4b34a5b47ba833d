// Draws the form's embedded images and the program's icon (installed into
// the desktop's icon theme at two sizes) into the folder given as the only
// argument. The PNG files in this folder were made with it; run it again
// only when the artwork is meant to change.
//   kv_draw_images images/
// With --check it draws them into a temporary folder instead and fails when
// any image in the folder given differs from its fresh drawing (the test
// suite runs it on this folder), so the committed artwork cannot drift from
// the program that made it.
//   kv_draw_images --check images/
#include <cstdio>
#include <cstring>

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
#include <QTemporaryDir>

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

// The logo's mark on the header's blue: three rising bars in the colours of
// the displays' green, yellow and red zones. Drawn in units of the size, so
// every size shows the same picture.
QImage programIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double u = size / 64.0;

    QLinearGradient blue(0, 2 * u, 0, 62 * u);
    blue.setColorAt(0, QColor("#3aa2da"));
    blue.setColorAt(1, QColor("#005da0"));
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawRoundedRect(QRectF(2 * u, 2 * u, 60 * u, 60 * u), 11 * u, 11 * u);

    const QColor zones[] = {QColor("#3cb44b"), QColor("#f2c500"), QColor("#e03a2f")};
    const double heights[] = {17, 28, 39};
    const double base = 50 * u;
    for (int i = 0; i < 3; ++i) {
        p.setBrush(zones[i]);
        p.drawRoundedRect(QRectF((12 + i * 15) * u, base - heights[i] * u, 10 * u, heights[i] * u), 1.5 * u, 1.5 * u);
    }
    p.fillRect(QRectF(10 * u, base + 2 * u, 44 * u, 2.5 * u), QColor("#ffffff"));
    return img;
}

QImage programIcon48()
{
    return programIcon(48);
}

QImage programIcon256()
{
    return programIcon(256);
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

struct Drawn {
    const char* name;
    QImage (*draw)();
};

const Drawn Images[] = {
    {"mervo-logo.png", logo},
    {"title-bar.png", titleBar},
    {"subbullet.png", subBullet},
    {"down-arrow.png", downArrow},
    {"kavrin-configurator-48.png", programIcon48},
    {"kavrin-configurator-256.png", programIcon256},
};

bool drawAll(const QDir& dir)
{
    bool ok = true;
    for (const Drawn& image : Images)
        ok = save(image.draw(), dir, image.name) && ok;
    return ok;
}

// Compared as pixels read back from PNG files on both sides: the encoder's
// byte choices are not the artwork.
bool sameAsFresh(const QDir& committed)
{
    QTemporaryDir scratch;
    if (!scratch.isValid() || !drawAll(QDir(scratch.path()))) {
        std::fprintf(stderr, "cannot draw into a temporary folder\n");
        return false;
    }
    bool same = true;
    for (const Drawn& image : Images) {
        const QString path = committed.filePath(QString::fromLatin1(image.name));
        const QImage have(path);
        const QImage want(QDir(scratch.path()).filePath(QString::fromLatin1(image.name)));
        if (have.isNull()) {
            std::fprintf(stderr, "%s: missing or unreadable\n", qPrintable(path));
            same = false;
        } else if (have.size() != want.size()
                   || have.convertToFormat(QImage::Format_ARGB32) != want.convertToFormat(QImage::Format_ARGB32)) {
            std::fprintf(stderr, "%s: differs from what kv_draw_images draws; run it and commit the images\n",
                         qPrintable(path));
            same = false;
        }
    }
    return same;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: %s [--check] FOLDER\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[argc - 1]));
    if (check)
        return sameAsFresh(dir) ? 0 : 1;
    return drawAll(dir) ? 0 : 1;
}
