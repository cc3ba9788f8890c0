#include <QApplication>

#include "app/view/KelvorateView.h"
#include "document/KelvorateDoc.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kv::CKelvorateDoc doc;
    kv::CKelvorateView view(doc);
    view.resize(1280, 800);
    view.show();
    return app.exec();
}
