// Draws the program's artwork: the strip of toolbar button images (17 images of 24 x 24 pixels
// side by side, in the order of the toolbar's button list), the program icon, the picture list's
// item marks (three 11 x 17 images side by side: the tag dot, the protect shield, both), the
// strips again at twice the size for screens of pixel ratio 2 (@2x), and the
// 64 x 64 placeholder of a thumbnail not made yet, and the program icon of the desktop's icon
// theme (icons/: every hicolor size, and the same drawing as SVG). Run it after a change and
// commit the pictures it writes:
//   QT_QPA_PLATFORM=offscreen build/pixmere-draw-artwork src/resources

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgGenerator>
#include <QtMath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kSize = 24;
// The sizes of the desktop's icon theme (hicolor) the program icon is drawn at.
constexpr int kIconThemeSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

const QColor kInk(40, 52, 70);
const QColor kBlue(46, 110, 200);
const QColor kBlueLight(120, 175, 240);
const QColor kGreen(52, 150, 72);
const QColor kRed(206, 48, 48);
const QColor kYellow(240, 196, 54);
const QColor kPaper(250, 250, 246);
const QColor kSky(150, 200, 245);

QPen Outline(qreal width = 1.2) {
  return QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QBrush Vertical(const QColor& top, const QColor& bottom, qreal y0, qreal y1) {
  QLinearGradient g(0, y0, 0, y1);
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  return g;
}

// A small landscape picture: sky, sun and a green hill, in the given rectangle.
void Landscape(QPainter& p, const QRectF& r) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(Vertical(kSky.lighter(115), kSky, r.top(), r.bottom()));
  p.drawRect(r);
  p.setClipRect(r);
  p.setBrush(kYellow);
  p.drawEllipse(QPointF(r.left() + r.width() * 0.72, r.top() + r.height() * 0.3), r.width() * 0.12,
                r.width() * 0.12);
  QPainterPath hill;
  hill.moveTo(r.left(), r.bottom());
  hill.lineTo(r.left(), r.top() + r.height() * 0.7);
  hill.quadTo(r.left() + r.width() * 0.35, r.top() + r.height() * 0.25, r.left() + r.width() * 0.7,
              r.top() + r.height() * 0.75);
  hill.quadTo(r.left() + r.width() * 0.85, r.top() + r.height() * 0.6, r.right(), r.top() + r.height() * 0.7);
  hill.lineTo(r.right(), r.bottom());
  p.setBrush(Vertical(kGreen.lighter(130), kGreen, r.top() + r.height() * 0.4, r.bottom()));
  p.drawPath(hill);
  p.restore();
  p.setPen(Outline());
  p.setBrush(Qt::NoBrush);
  p.drawRect(r);
}

void Arrow(QPainter& p, bool right) {
  QPainterPath path;
  const qreal s = right ? 1 : -1;
  const qreal c = 12;
  path.moveTo(c - s * 7, 9);
  path.lineTo(c + s * 1, 9);
  path.lineTo(c + s * 1, 4.5);
  path.lineTo(c + s * 8.5, 12);
  path.lineTo(c + s * 1, 19.5);
  path.lineTo(c + s * 1, 15);
  path.lineTo(c - s * 7, 15);
  path.closeSubpath();
  p.setPen(Outline());
  p.setBrush(Vertical(kBlueLight, kBlue, 4, 20));
  p.drawPath(path);
}

void Magnifier(QPainter& p, bool plus) {
  p.setPen(QPen(kInk, 3.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(14.5, 14.5), QPointF(20.5, 20.5));
  QRadialGradient glass(QPointF(8, 8), 8);
  glass.setColorAt(0, Qt::white);
  glass.setColorAt(1, kBlueLight);
  p.setPen(Outline(1.6));
  p.setBrush(glass);
  p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
  p.setPen(QPen(kInk, 1.8, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(7, 10), QPointF(13, 10));
  if (plus) p.drawLine(QPointF(10, 7), QPointF(10, 13));
}

void Screen(QPainter& p) {
  p.setPen(Outline());
  p.setBrush(Vertical(Qt::white, QColor(225, 230, 238), 3, 16));
  p.drawRect(QRectF(2.5, 3.5, 19, 13));
  p.setPen(QPen(kInk, 1.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(12, 16.5), QPointF(12, 19.5));
  p.drawLine(QPointF(8, 21), QPointF(12, 19.5));
  p.drawLine(QPointF(16, 21), QPointF(12, 19.5));
}

// A luggage tag centred at centre, scale 1 filling a button.
void Tag(QPainter& p, const QPointF& centre, qreal scale) {
  p.save();
  p.translate(centre);
  p.rotate(-40);
  p.scale(scale, scale);
  QPainterPath tag;
  tag.moveTo(-10, 0);
  tag.lineTo(-4.5, -6);
  tag.lineTo(10, -6);
  tag.lineTo(10, 6);
  tag.lineTo(-4.5, 6);
  tag.closeSubpath();
  p.setPen(Outline(1.2 / scale));
  p.setBrush(Vertical(kYellow.lighter(125), kYellow.darker(108), -6, 6));
  p.drawPath(tag);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(-4, 0), 1.9, 1.9);
  p.setPen(QPen(kInk.lighter(160), 1.0 / scale));
  p.drawLine(QPointF(0, -2.5), QPointF(7, -2.5));
  p.drawLine(QPointF(0, 0.5), QPointF(7, 0.5));
  p.drawLine(QPointF(0, 3.5), QPointF(5, 3.5));
  p.restore();
}

using Drawing = std::function<void(QPainter&)>;

std::vector<Drawing> ButtonDrawings() {
  return {
      // Previous, Next
      [](QPainter& p) { Arrow(p, false); },
      [](QPainter& p) { Arrow(p, true); },
      // Toggle Image Mode: a framed picture
      [](QPainter& p) {
        p.setPen(Outline());
        p.setBrush(QColor(196, 150, 96));
        p.drawRoundedRect(QRectF(1.5, 3.5, 21, 17), 1.5, 1.5);
        Landscape(p, QRectF(4.5, 6.5, 15, 11));
      },
      // Properties: a sheet with lines and a pencil stroke
      [](QPainter& p) {
        p.setPen(Outline());
        p.setBrush(kPaper);
        QPainterPath sheet;
        sheet.moveTo(4.5, 2.5);
        sheet.lineTo(14.5, 2.5);
        sheet.lineTo(19.5, 7.5);
        sheet.lineTo(19.5, 21.5);
        sheet.lineTo(4.5, 21.5);
        sheet.closeSubpath();
        p.drawPath(sheet);
        p.drawLine(QPointF(14.5, 2.5), QPointF(14.5, 7.5));
        p.drawLine(QPointF(14.5, 7.5), QPointF(19.5, 7.5));
        p.setPen(QPen(kBlue, 1.4));
        for (qreal y : {10.5, 13.5, 16.5}) p.drawLine(QPointF(7, y), QPointF(17, y));
        p.drawLine(QPointF(7, 7.5), QPointF(12, 7.5));
      },
      // Delete: a red cross
      [](QPainter& p) {
        p.setPen(QPen(kRed.darker(130), 5.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        p.setPen(QPen(kRed.lighter(110), 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
      },
      // Tag Image
      [](QPainter& p) { Tag(p, QPointF(12, 12), 1.0); },
      // Slideshow Tagged: a screen with a tag
      [](QPainter& p) {
        Screen(p);
        Tag(p, QPointF(12, 10), 0.55);
      },
      // Slideshow All: a screen with a play mark
      [](QPainter& p) {
        Screen(p);
        QPainterPath play;
        play.moveTo(9.5, 6.5);
        play.lineTo(15.5, 10);
        play.lineTo(9.5, 13.5);
        play.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawPath(play);
      },
      // Thumbnails: four small pictures
      [](QPainter& p) {
        for (int row = 0; row < 2; ++row)
          for (int column = 0; column < 2; ++column)
            Landscape(p, QRectF(2.5 + column * 10, 3.5 + row * 9, 8, 7));
      },
      // This Session Only: a clock
      [](QPainter& p) {
        QRadialGradient face(QPointF(10, 9), 11);
        face.setColorAt(0, Qt::white);
        face.setColorAt(1, QColor(220, 228, 240));
        p.setPen(Outline(1.5));
        p.setBrush(face);
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.setPen(QPen(kInk, 1.0));
        for (int i = 0; i < 12; ++i) {
          const qreal a = i * M_PI / 6;
          p.drawLine(QPointF(12 + 7 * qCos(a), 12 + 7 * qSin(a)),
                     QPointF(12 + 8 * qCos(a), 12 + 8 * qSin(a)));
        }
        p.setPen(QPen(kInk, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 12), QPointF(12, 6.5));
        p.setPen(QPen(kRed, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 12), QPointF(16, 14));
      },
      // Set Wallpaper: a monitor showing a picture
      [](QPainter& p) {
        Screen(p);
        Landscape(p, QRectF(4.5, 5.5, 15, 9));
      },
      // Spawn Window: a picture window coming out of another
      [](QPainter& p) {
        p.setPen(Outline());
        p.setBrush(QColor(230, 234, 240));
        p.drawRect(QRectF(1.5, 2.5, 14, 11));
        p.setBrush(kBlue);
        p.drawRect(QRectF(1.5, 2.5, 14, 2.5));
        p.setBrush(kPaper);
        p.drawRect(QRectF(7.5, 9.5, 15, 12));
        p.setBrush(kBlue);
        p.drawRect(QRectF(7.5, 9.5, 15, 2.5));
        Landscape(p, QRectF(9.5, 13.5, 11, 6));
      },
      // Enlarge, Reduce
      [](QPainter& p) { Magnifier(p, true); },
      [](QPainter& p) { Magnifier(p, false); },
      // Refresh: two green arrows round a circle
      [](QPainter& p) {
        p.setBrush(Qt::NoBrush);
        for (int half = 0; half < 2; ++half) {
          p.save();
          p.translate(12, 12);
          p.rotate(half * 180);
          p.setPen(QPen(kGreen.darker(140), 4.2, Qt::SolidLine, Qt::FlatCap));
          p.drawArc(QRectF(-7.5, -7.5, 15, 15), 20 * 16, 140 * 16);
          p.setPen(QPen(kGreen.lighter(120), 2.2, Qt::SolidLine, Qt::FlatCap));
          p.drawArc(QRectF(-7.5, -7.5, 15, 15), 20 * 16, 140 * 16);
          QPainterPath head;
          const qreal a = qDegreesToRadians(160.0);
          const QPointF tip(7.5 * qCos(a), -7.5 * qSin(a));
          head.moveTo(tip + QPointF(-4.2, -1.0));
          head.lineTo(tip + QPointF(3.4, -1.6));
          head.lineTo(tip + QPointF(-0.2, 4.6));
          head.closeSubpath();
          p.setPen(QPen(kGreen.darker(140), 1.0));
          p.setBrush(kGreen.lighter(120));
          p.drawPath(head);
          p.restore();
        }
      },
      // Options: a gear
      [](QPainter& p) {
        QPainterPath gear;
        const int teeth = 8;
        for (int i = 0; i < teeth * 2; ++i) {
          const qreal a0 = i * M_PI / teeth - 0.17;
          const qreal a1 = i * M_PI / teeth + 0.17;
          const qreal r = (i % 2 == 0) ? 10.0 : 7.6;
          const QPointF p0(12 + r * qCos(a0), 12 + r * qSin(a0));
          const QPointF p1(12 + r * qCos(a1), 12 + r * qSin(a1));
          if (i == 0)
            gear.moveTo(p0);
          else
            gear.lineTo(p0);
          gear.lineTo(p1);
        }
        gear.closeSubpath();
        gear.addEllipse(QPointF(12, 12), 3.2, 3.2);
        gear.setFillRule(Qt::OddEvenFill);
        p.setPen(Outline(1.1));
        p.setBrush(Vertical(QColor(200, 206, 216), QColor(128, 138, 154), 2, 22));
        p.drawPath(gear);
      },
      // Move: a folder with an arrow going in
      [](QPainter& p) {
        p.setPen(Outline());
        p.setBrush(kYellow.darker(115));
        QPainterPath back;
        back.moveTo(1.5, 7.5);
        back.lineTo(1.5, 4.5);
        back.lineTo(7.5, 4.5);
        back.lineTo(9.5, 7.5);
        back.lineTo(17.5, 7.5);
        back.lineTo(17.5, 20.5);
        back.lineTo(1.5, 20.5);
        back.closeSubpath();
        p.drawPath(back);
        p.setBrush(Vertical(kYellow.lighter(125), kYellow, 10, 20));
        QPainterPath front;
        front.moveTo(1.5, 20.5);
        front.lineTo(3.5, 10.5);
        front.lineTo(19.5, 10.5);
        front.lineTo(17.5, 20.5);
        front.closeSubpath();
        p.drawPath(front);
        QPainterPath arrow;
        arrow.moveTo(12.5, 1.5);
        arrow.lineTo(18.5, 1.5);
        arrow.lineTo(18.5, 6.5);
        arrow.lineTo(21.5, 6.5);
        arrow.lineTo(16.5, 12.5);
        arrow.lineTo(11.5, 6.5);
        arrow.lineTo(14.5, 6.5);
        arrow.lineTo(14.5, 3.5);
        arrow.lineTo(12.5, 3.5);
        arrow.closeSubpath();
        p.setBrush(Vertical(kBlueLight, kBlue, 1, 12));
        p.drawPath(arrow);
      },
  };
}

// scale 2: the same drawing on twice the pixels, for screens of pixel ratio 2.
QImage ButtonStrip(int scale) {
  const std::vector<Drawing> drawings = ButtonDrawings();
  QImage strip(scale * kSize * static_cast<int>(drawings.size()), scale * kSize,
               QImage::Format_ARGB32_Premultiplied);
  strip.fill(Qt::transparent);
  QPainter p(&strip);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(scale, scale);
  for (size_t i = 0; i < drawings.size(); ++i) {
    p.save();
    p.translate(static_cast<qreal>(i) * kSize, 0);
    p.setClipRect(0, 0, kSize, kSize);
    drawings[i](p);
    p.restore();
  }
  return strip;
}

// The program icon: a stack of two photographs, the top one a landscape, drawn on a square of
// the given size. Below 32 pixels the stack would blur into one grey patch, so small icons show
// the top photograph alone, square to the pixel grid.
void DrawProgramIcon(QPainter& p, int size) {
  p.setRenderHint(QPainter::Antialiasing);
  if (size < 32) {
    p.save();
    p.scale(size / 16.0, size / 16.0);
    const QRectF card(0.5, 1.5, 15, 13);
    p.setPen(QPen(QColor(110, 110, 110), 1));
    p.setBrush(kPaper);
    p.drawRect(card);
    const QRectF inner(2, 3, 12, 8);
    Landscape(p, inner);
    p.restore();
    return;
  }
  p.save();
  p.scale(size / 128.0, size / 128.0);
  auto photo = [&](qreal angle, const QPointF& centre, bool picture) {
    p.save();
    p.translate(centre);
    p.rotate(angle);
    const QRectF card(-46, -38, 92, 76);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRoundedRect(card.translated(3, 4), 5, 5);
    p.setPen(QPen(QColor(150, 150, 150), 1.5));
    p.setBrush(kPaper);
    p.drawRoundedRect(card, 5, 5);
    const QRectF inner = card.adjusted(7, 7, -7, -16);
    if (picture) {
      Landscape(p, inner);
    } else {
      p.setPen(Qt::NoPen);
      p.setBrush(Vertical(QColor(255, 190, 120), QColor(220, 110, 90), inner.top(), inner.bottom()));
      p.drawRect(inner);
    }
    p.restore();
  };
  photo(-12, QPointF(58, 58), false);
  photo(8, QPointF(68, 70), true);
  p.restore();
}

QImage ProgramIcon(int size) {
  QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  DrawProgramIcon(p, size);
  return icon;
}

// The large drawing as SVG, for the icon theme's scalable size.
bool SaveProgramIconSvg(const QString& path) {
  QSvgGenerator svg;
  svg.setFileName(path);
  svg.setSize(QSize(128, 128));
  svg.setViewBox(QRect(0, 0, 128, 128));
  svg.setTitle(QStringLiteral("Image Pixmere"));
  svg.setDescription(QStringLiteral("The program icon of Image Pixmere: two photographs, one a landscape"));
  QPainter p;
  if (!p.begin(&svg)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  DrawProgramIcon(p, 128);
  return p.end();
}

// The picture list's marks: a green dot for a picture tagged for the slide show, a blue shield
// for a protected one, and both together.
void TagDot(QPainter& p, const QPointF& centre, qreal radius) {
  QRadialGradient g(centre - QPointF(radius * 0.35, radius * 0.35), radius * 1.4);
  g.setColorAt(0, kGreen.lighter(160));
  g.setColorAt(1, kGreen.darker(115));
  p.setBrush(g);
  p.setPen(QPen(kGreen.darker(170), 0.9));
  p.drawEllipse(centre, radius, radius);
}

void Shield(QPainter& p, const QRectF& r) {
  QPainterPath shield;
  shield.moveTo(r.center().x(), r.top());
  shield.lineTo(r.right(), r.top() + r.height() * 0.18);
  shield.lineTo(r.right(), r.top() + r.height() * 0.5);
  shield.quadTo(r.right(), r.top() + r.height() * 0.85, r.center().x(), r.bottom());
  shield.quadTo(r.left(), r.top() + r.height() * 0.85, r.left(), r.top() + r.height() * 0.5);
  shield.lineTo(r.left(), r.top() + r.height() * 0.18);
  shield.closeSubpath();
  p.setBrush(Vertical(kBlueLight, kBlue.darker(110), r.top(), r.bottom()));
  p.setPen(QPen(kInk, 0.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(shield);
  // A light band down the middle, as on a heraldic shield.
  p.setPen(QPen(QColor(255, 255, 255, 200), 1.1));
  p.drawLine(QPointF(r.center().x(), r.top() + 2), QPointF(r.center().x(), r.bottom() - 2.5));
}

QImage ItemMarks(int scale) {
  constexpr int kMarkWidth = 11, kMarkHeight = 17;
  QImage strip(scale * 3 * kMarkWidth, scale * kMarkHeight, QImage::Format_ARGB32);
  strip.fill(Qt::transparent);
  QPainter p(&strip);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(scale, scale);
  TagDot(p, QPointF(5.5, 8.5), 4.2);
  Shield(p, QRectF(kMarkWidth + 1, 2.5, 9, 12));
  Shield(p, QRectF(2 * kMarkWidth + 0.5, 1.5, 8, 11));
  TagDot(p, QPointF(2 * kMarkWidth + 7.3, 12.6), 3.2);
  return strip;
}

// The placeholder of a thumbnail: a magenta card with a black question mark on light grey, in
// few flat colours, as a small icon of the old kind.
QImage Placeholder() {
  QImage image(64, 64, QImage::Format_RGB32);
  image.fill(QColor(192, 192, 192));
  QPainter p(&image);
  const QColor magenta(255, 0, 255), shadow(128, 128, 128), edge(128, 0, 128);
  p.setPen(Qt::NoPen);
  p.setBrush(shadow);
  p.drawRect(QRect(17, 11, 34, 46));
  p.setBrush(magenta);
  p.setPen(edge);
  p.drawRect(QRect(13, 7, 34, 46));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRect(QRect(15, 9, 30, 2));
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(34);
  font.setBold(true);
  font.setStyleStrategy(QFont::NoAntialias);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(QRect(13, 8, 34, 46), Qt::AlignCenter, QStringLiteral("?"));
  return image;
}

bool Save(const QImage& image, const QString& path) {
  if (image.save(path, "PNG")) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s RESOURCE-DIRECTORY\n", argv[0]);
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]);
  bool ok = Save(ButtonStrip(1), dir + "/buttons.png");
  ok = Save(ButtonStrip(2), dir + "/buttons@2x.png") && ok;
  ok = Save(ProgramIcon(128), dir + "/pixmere.png") && ok;
  for (const int size : kIconThemeSizes)
    ok = Save(ProgramIcon(size), dir + QStringLiteral("/icons/pixmere-%1.png").arg(size)) && ok;
  ok = SaveProgramIconSvg(dir + "/icons/pixmere.svg") && ok;
  ok = Save(ItemMarks(1), dir + "/item_marks.png") && ok;
  ok = Save(ItemMarks(2), dir + "/item_marks@2x.png") && ok;
  ok = Save(Placeholder(), dir + "/placeholder.png") && ok;
  return ok ? 0 : 1;
}
