// smoke_reference IN.Mag OUT.Mag COMMAND...: applies the document commands that the smoke test's
// key presses stand for (plot:N, previous, next, hide) straight to the document and saves the
// result, so that the project the desktop program saved can be compared byte for byte.
#include <cstdio>
#include <string>

#include "document/KelvorateDoc.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: smoke_reference IN.Mag OUT.Mag [plot:N|previous|next|hide]...\n");
        return 2;
    }
    kv::CKelvorateDoc doc;
    if (const std::string error = doc.Open(argv[1]); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.rfind("plot:", 0) == 0)
            doc.SelectPlotType(std::stoi(word.substr(5)));
        else if (word == "previous")
            doc.Previous();
        else if (word == "next")
            doc.Next();
        else if (word == "hide")
            doc.ToggleHide();
        else {
            std::fprintf(stderr, "unknown command %s\n", word.c_str());
            return 2;
        }
    }
    if (const std::string error = doc.Save(argv[2]); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
