// Renders the program's SVG icon at the hicolor theme's PNG sizes, at build time:
//     tolvane_render_icons ICON.svg FOLDER SIZE...
// writes FOLDER/<size>x<size>/apps/<icon name>.png for each size.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

// Prints the message on standard error under the program's name and returns 1, the exit code every
// failed step hands back from main.
static int fail(const QString& message) {
    std::fprintf(stderr, "tolvane_render_icons: %s\n", qPrintable(message));
    return 1;
}

int main(int argc, char** argv) {
    // The SVG, the folder and at least one size are needed; with fewer arguments only the usage is
    // printed.
    if (argc < 4)
        return fail("usage: tolvane_render_icons ICON.svg FOLDER SIZE...");
    const QString svg = QFile::decodeName(argv[1]);
    const QString folder = QFile::decodeName(argv[2]);
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return fail("cannot read " + svg);

    for (int i = 3; i < argc; ++i) {
        bool isNumber = false;
        // Only a whole number above zero is a size, so "48px", "0" or "-16" end the run, leaving
        // any earlier sizes already written.
        const int size = QByteArray(argv[i]).toInt(&isNumber);
        if (!isNumber || size <= 0)
            return fail(QStringLiteral("not a size: %1").arg(argv[i]));
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // Filled transparent first, so whatever the SVG does not cover stays see-through in the
        // PNG.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        // Painting is ended before the image is saved.
        painter.end();

        const QString sizeFolder = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        // For example, folder "out", size 48 and "tolvane.svg" give out/48x48/apps/tolvane.png;
        // completeBaseName drops only the last suffix.
        const QString png = sizeFolder + '/' + QFileInfo(svg).completeBaseName() + ".png";
        if (!QDir().mkpath(sizeFolder) || !image.save(png))
            return fail("cannot write " + png);
    }
    return 0;
}
