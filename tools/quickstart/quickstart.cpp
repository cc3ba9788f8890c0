// quickstart GUIDE.md OUT.pdf: lays the guide (Markdown with pictures beside it) out on A4 pages
// with Qt's text layout and writes it with Qt's PDF writer. Pictures wider than the text are
// scaled down to its width; every page gets its number at the foot.
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextStream>
#include <QUrl>
#include <cstdio>

namespace {

constexpr int kDpi = 300;
constexpr double kMarginMm = 18.0;
constexpr double kFooterMm = 8.0;  // room for the page number under the text
constexpr double kMmPerInch = 25.4;
constexpr double kBodyPointSize = 10.5;
constexpr double kCssDpi = 96.0;       // unit of picture sizes in the text layout
constexpr double kPictureShare = 0.8;  // of the column: a screenshot stays beside its words

// Loads every picture into the document (so that layout never depends on where the program
// runs) and gives it its width: its pixel width, or the text column's if that is narrower.
bool AddPictures(QTextDocument& doc, const QString& folder, double columnCssPx) {
    bool ok = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat()) continue;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            const QString path = QDir(folder).filePath(image.name());
            const QImage picture(path);
            if (picture.isNull()) {
                std::fprintf(stderr, "quickstart: cannot read picture %s\n", qPrintable(path));
                ok = false;
                continue;
            }
            doc.addResource(QTextDocument::ImageResource, QUrl(image.name()), picture);
            const double width = std::min<double>(picture.width(), kPictureShare * columnCssPx);
            image.setWidth(width);
            image.setHeight(width * picture.height() / picture.width());
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: quickstart GUIDE.md OUT.pdf\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "quickstart: cannot open %s\n", argv[1]);
        return 1;
    }
    const QString folder = QFileInfo(source).absolutePath();

    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                          QPageLayout::Millimeter);
    writer.setResolution(kDpi);
    writer.setTitle(QStringLiteral("Kelvorate Quick Start Guide"));
    writer.setCreator(QStringLiteral("Kelvorate"));

    QTextDocument doc;
    QFont body(QStringLiteral("Liberation Sans"));
    body.setPointSizeF(kBodyPointSize);
    doc.setDefaultFont(body);
    doc.setMarkdown(QString::fromUtf8(file.readAll()));
    const double footer = kFooterMm / kMmPerInch * kDpi;
    const QSizeF page(writer.width(), writer.height() - footer);
    // The document is complete before it is laid out in the writer's pixels.
    if (!AddPictures(doc, folder, page.width() * kCssDpi / kDpi)) return 1;
    doc.documentLayout()->setPaintDevice(&writer);
    doc.setPageSize(page);

    QPainter painter(&writer);
    QFont numberFont = body;
    numberFont.setPointSizeF(kBodyPointSize - 1.5);
    const int pages = doc.pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0) writer.newPage();
        painter.save();
        painter.translate(0, -i * page.height());
        doc.drawContents(&painter, QRectF(0, i * page.height(), page.width(), page.height()));
        painter.restore();
        painter.setFont(numberFont);
        painter.drawText(QRectF(0, page.height(), page.width(), footer), Qt::AlignCenter,
                         QStringLiteral("%1 / %2").arg(i + 1).arg(pages));
    }
    painter.end();
    std::printf("wrote %s (%d pages)\n", argv[2], pages);
    return 0;
}
