// Every dialog can be pictured on a document; with KELVORATE_DIALOG_SHOTS naming a project and an
// output folder ("project.Mag:folder") the pictures of that project are written for inspection.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "app/dialogs/DialogScreenshots.h"
#include "document/KelvorateDoc.h"

namespace kv {
namespace {

TEST(DialogScreenshots, EveryDialogIsPictured) {
    CKelvorateDoc doc;
    CMagAcq& acq = doc.Survey.Acquisitions.emplace_back();
    acq.Name = "Flight1";
    acq.Records.resize(3);
    doc.Survey.CurrentAcq = 0;
    QTemporaryDir dir;
    TakeDialogScreenshots(doc, nullptr, dir.path());
    const QStringList names = QDir(dir.path()).entryList({QStringLiteral("dialog-*.png")});
    EXPECT_EQ(names.size(), 13) << names.join(QLatin1Char(' ')).toStdString();
    for (const QString& name : names) EXPECT_FALSE(QImage(dir.filePath(name)).isNull());
    EXPECT_EQ(doc.Survey.PlotType, 0);  // put back after the display settings
}

TEST(DialogScreenshots, OfAProjectWhenAsked) {
    const QString request = qEnvironmentVariable("KELVORATE_DIALOG_SHOTS");
    if (request.isEmpty()) GTEST_SKIP() << "KELVORATE_DIALOG_SHOTS not set";
    const qsizetype colon = request.lastIndexOf(QLatin1Char(':'));
    CKelvorateDoc doc;
    ASSERT_EQ(doc.Open(request.left(colon).toStdString()), "");
    TakeDialogScreenshots(doc, nullptr, request.mid(colon + 1));
}

}  // namespace
}  // namespace kv
