// The processing and display dialogs driven through their runners as a user would: fields typed,
// OK or Cancel pressed, the framework's messages answered.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

#include "DialogTestSupport.h"
#include "app/dialogs/AcqSplitDlg.h"
#include "app/dialogs/AutoLineDlg.h"
#include "app/dialogs/BaseCorDlg.h"
#include "app/dialogs/DialogRunners.h"
#include "app/dialogs/DisplaySettingDlg.h"
#include "app/dialogs/LevelCorDlg.h"
#include "app/dialogs/LowPassFltDlg.h"
#include "app/dialogs/SplitAcqDlg.h"

namespace kv {
namespace {

// Builds 40 readings one metre and 0.1 s apart. Whole seconds come from i / 10 and tenths from i %
// 10, so reading 25 is 2 s and 500 ms after the first. Mag cycles through 50000, 50001 and 50002,
// and FltMag starts equal to it.
CMagAcq Flight(const std::string& name) {
    CMagAcq a;
    a.Name = name;
    for (int i = 0; i < 40; ++i) {
        CMagRecord r;
        r.MagValid = true;
        r.TimeSeconds = 1700000000 + i / 10;
        r.Milliseconds = (i % 10) * 100;
        r.LocalY = static_cast<float>(i);
        r.Track = 0.0f;
        r.Mag = 50000.0f + static_cast<float>(i % 3);
        r.FltMag = r.Mag;
        a.Records.push_back(r);
    }
    // The rate and spacing match the readings: 10 per second, one metre apart. The automatic line
    // dialog shows this spacing as "1".
    a.SampleRate = 10.0;
    a.MedianReadSpace = 1.0;
    return a;
}

// Presses the radio button `index` of the group box named `group`.
void ChooseRadio(QWidget* dialog, const char* group, int index) {
    // index counts the radios in findChildren order within the box. ASSERT_TRUE returns only from
    // this void helper, so a missing box fails the test and skips the click.
    auto* box = dialog->findChild<QGroupBox*>(QString::fromLatin1(group));
    ASSERT_TRUE(box);
    const QList<QRadioButton*> radios = box->findChildren<QRadioButton*>();
    test::Click(radios.at(index));
}

// Returns the position of the checked radio, in the same order ChooseRadio uses, or -1 when none
// is checked.
int CheckedRadio(QWidget* dialog, const char* group) {
    auto* box = dialog->findChild<QGroupBox*>(QString::fromLatin1(group));
    const QList<QRadioButton*> radios = box->findChildren<QRadioButton*>();
    for (int i = 0; i < radios.size(); ++i)
        if (radios[i]->isChecked()) return i;
    return -1;
}

// The fixture holds two flights named A and B, with A current.
class DialogRunners : public ::testing::Test {
protected:
    void SetUp() override {
        doc_.Survey.Acquisitions.push_back(Flight("A"));
        doc_.Survey.Acquisitions.push_back(Flight("B"));
        doc_.Survey.CurrentAcq = 0;
    }
    // Runs a dialog D, types `text` into `field` and presses OK; a refusal's message is
    // answered and returned, and the dialog is then cancelled.
    template <class D>
    QString TypeAndOk(bool (*run)(CKelvorateDoc&, QWidget*), const char* field,
                      const QString& text) {
        // message lives in a shared pointer because the lambda is copied and runs later, when run
        // opens the dialog; both sides must see the same string.
        auto message = std::make_shared<QString>();
        test::WhenModal<D>([=](D* d) {
            test::TypeInto(d, field, text);
            // The answer is armed before OK, so a refusal's box is answered with Ok and its text
            // kept. An accepted OK opens no box, so message stays empty.
            test::AnswerMessageBox(message.get(), QMessageBox::Ok, d);
            test::PressOk(d);
            // A refused OK leaves the dialog open, so it is rejected to let run return.
            if (d->isVisible()) d->reject();
        });
        run(doc_, &parent_);
        return *message;
    }
    CKelvorateDoc doc_;
    QWidget parent_;
};

TEST_F(DialogRunners, SplitGapAcceptsWholeMinutesFrom1To43200) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {{"0", "Enter an integer between 1 and 43200."},
                          {"1", ""},
                          {"43200", ""},
                          {"43201", "Enter an integer between 1 and 43200."},
                          {"abc", "Enter an integer."}};
    for (const Case& c : cases) {
        // The gap is reset to 60 before each case, so a refused case can be checked against it.
        doc_.Survey.SplitGapMinutes = 60;
        bool focused = false;
        auto message = std::make_shared<QString>();
        auto nothingSplit = std::make_shared<QString>();
        test::WhenModal<CSplitAcqDlg>([&, message, nothingSplit](CSplitAcqDlg* d) {
            EXPECT_EQ(d->windowTitle(), "Split Acauisition ");
            test::TypeInto(d, "gapMinutes", QString::fromLatin1(c.text));
            test::AnswerMessageBox(message.get(), QMessageBox::Ok, d);
            test::PressOk(d);
            // On the accepted path the next box is the runner's report, armed here with its own
            // string.
            if (!d->isVisible()) {
                // Four seconds of readings have no such gap: the user is told so.
                test::AnswerMessageBox(nothingSplit.get());
                return;
            }
            // A refused OK leaves the dialog open; the test records whether focus sits on the gap
            // field and then cancels.
            focused = d->focusWidget() == d->findChild<QLineEdit*>(QStringLiteral("gapMinutes"));
            d->reject();
        });
        const bool accepted = RunSplitGapDialog(doc_, &parent_);
        // A case with an empty expected message must be accepted, and std::atoi then gives the
        // stored minutes, for example "43200" stores 43200.
        const bool expectAccepted = *c.message == '\0';
        EXPECT_EQ(accepted, expectAccepted) << c.text;
        EXPECT_EQ(message->toStdString(), c.message) << c.text;
        EXPECT_EQ(focused, !expectAccepted) << c.text;
        EXPECT_EQ(doc_.Survey.SplitGapMinutes, expectAccepted ? std::atoi(c.text) : 60);
        if (expectAccepted) {
            EXPECT_EQ(*nothingSplit, QStringLiteral("No acquisition has a time gap longer than %1 "
                                                    "minutes: nothing was split.")
                                         .arg(QString::fromLatin1(c.text)));
        }
    }
}

TEST_F(DialogRunners, SplitAtTimeGapsOfTheCurrentOrEveryAcquisition) {
    // Radio 0 splits only the current acquisition A, and radio 1 splits every acquisition. The
    // parts take their source's place in the list.
    const struct {
        int Radio;
        std::vector<std::string> Names;
    } cases[] = {{0, {"A_1", "A_2", "B"}}, {1, {"A_1", "A_2", "B_1", "B_2"}}};
    for (const auto& c : cases) {
        doc_.Survey.Acquisitions.clear();
        SetUp();  // two fresh flights, each with a ten-minute pause after 20 readings
        // Adding 600 s from reading 20 on opens a ten-minute gap. A 5-minute threshold then splits
        // each treated flight into two parts of 20 readings, named _1 and _2.
        for (CMagAcq& acq : doc_.Survey.Acquisitions)
            for (std::size_t i = 20; i < acq.Records.size(); ++i) acq.Records[i].TimeSeconds += 600;
        test::WhenModal<CSplitAcqDlg>([&](CSplitAcqDlg* d) {
            EXPECT_EQ(CheckedRadio(d, "applyTo"), 1) << "all acquisitions unless told";
            test::TypeInto(d, "gapMinutes", QStringLiteral("5"));
            ChooseRadio(d, "applyTo", c.Radio);
            test::PressOk(d);
        });
        ASSERT_TRUE(RunSplitGapDialog(doc_, &parent_));
        std::vector<std::string> names;
        for (const CMagAcq& a : doc_.Survey.Acquisitions) names.push_back(a.Name);
        EXPECT_EQ(names, c.Names);
        // The first part holds readings 0..19, the ones before the gap.
        EXPECT_EQ(doc_.Survey.Acquisitions.front().Records.size(), 20u);
        EXPECT_EQ(doc_.Survey.SplitGapMinutes, 5);
    }
}

TEST_F(DialogRunners, SplittingIntoPartsOfFewerThanTenReadingsAsksFirst) {
    // Both answers are tried. 40 readings in 5 parts gives 8 each, under 10, so a question follows
    // OK.
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        // resize(2) drops the parts left by the previous pass, so each answer starts from the two
        // flights.
        doc_.Survey.Acquisitions.resize(2);
        doc_.Survey.CurrentAcq = 0;
        auto question = std::make_shared<QString>();
        test::WhenModal<CAcqSplitDlg>([&, question](CAcqSplitDlg* d) {
            test::TypeInto(d, "parts", QStringLiteral("5"));  // 8 readings each
            test::PressOk(d);
            test::AnswerMessageBox(question.get(), answer);
        });
        ASSERT_TRUE(RunSplitPartsDialog(doc_, &parent_));
        EXPECT_EQ(*question,
                  QStringLiteral("Each of the 5 parts would hold fewer than 10 readings. "
                                 "Split anyway?"));
        // Yes adds the 5 parts to the two flights, 7 in all. No leaves 2, and the runner still
        // returns true.
        EXPECT_EQ(doc_.Survey.Acquisitions.size(), answer == QMessageBox::Yes ? 7u : 2u);
    }
}

TEST_F(DialogRunners, CancelReadsNothing) {
    test::WhenModal<CSplitAcqDlg>([](CSplitAcqDlg* d) {
        test::TypeInto(d, "gapMinutes", QStringLiteral("5"));
        test::ClickButton(d, "cancel");
    });
    EXPECT_FALSE(RunSplitGapDialog(doc_, &parent_));
    // The typed gap is discarded on Cancel, so SplitGapMinutes keeps the 60 it starts with.
    EXPECT_EQ(doc_.Survey.SplitGapMinutes, 60);
}

TEST_F(DialogRunners, SplitIntoPartsAndDeleteTheOriginal) {
    test::WhenModal<CAcqSplitDlg>([](CAcqSplitDlg* d) {
        // The parts field opens on 4. Three parts with deleteOriginal replace A in place by
        // A_1..A_3, with B after them.
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("parts"))->text(), "4");
        test::TypeInto(d, "parts", QStringLiteral("3"));
        test::ClickButton(d, "deleteOriginal");
        test::PressOk(d);
    });
    ASSERT_TRUE(RunSplitPartsDialog(doc_, &parent_));
    std::vector<std::string> names;
    for (const CMagAcq& a : doc_.Survey.Acquisitions) names.push_back(a.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"A_1", "A_2", "A_3", "B"}));
}

TEST_F(DialogRunners, LowPassFilterCutoffFollowsDisableFiltering) {
    // BaseMode 1 and zeroed FltMag make it visible whether the dialog copies Mag into FltMag and
    // whether it changes the mode.
    doc_.Survey.Acquisitions.front().BaseMode = 1;
    for (CMagRecord& r : doc_.Survey.Acquisitions.front().Records) r.FltMag = 0.0f;
    test::WhenModal<CLowPassFltDlg>([](CLowPassFltDlg* d) {
        auto* cutoff = d->findChild<QLineEdit*>(QStringLiteral("cutoff"));
        EXPECT_EQ(cutoff->text(), "0.2");
        EXPECT_TRUE(cutoff->isEnabled());
        EXPECT_EQ(CheckedRadio(d, "applyTo"), kApplyToAll);
        // disableFiltering switches the cutoff field's enabled state each time it is clicked.
        test::ClickButton(d, "disableFiltering");
        EXPECT_FALSE(cutoff->isEnabled());
        test::ClickButton(d, "disableFiltering");
        EXPECT_TRUE(cutoff->isEnabled());
        // A comma from a desktop locale is refused rather than read as 0.
        QString message;
        test::TypeInto(d, "cutoff", QStringLiteral("0,3"));
        test::AnswerMessageBox(&message, QMessageBox::Ok, d);
        test::PressOk(d);
        EXPECT_EQ(message, "Enter a number.");
        test::TypeInto(d, "cutoff", QStringLiteral("0.3"));
        // Filtering is disabled after typing 0.3, and only the current acquisition is chosen.
        test::ClickButton(d, "disableFiltering");
        ChooseRadio(d, "applyTo", kApplyToCurrent);
        test::PressOk(d);
    });
    ASSERT_TRUE(RunLowPassFilterDialog(doc_, &parent_));
    EXPECT_EQ(doc_.Survey.CutoffFrequency, 0.3);  // stored although filtering was disabled
    const CMagAcq& a = doc_.Survey.Acquisitions.front();
    EXPECT_EQ(a.Records[5].FltMag, a.Records[5].Mag);
    EXPECT_EQ(a.BaseMode, 1);  // disabled filtering only copies
    // B was outside the current-only choice, and its FltMag already equalled Mag from Flight.
    EXPECT_EQ(doc_.Survey.Acquisitions.back().Records[5].FltMag,
              doc_.Survey.Acquisitions.back().Records[5].Mag);
}

TEST_F(DialogRunners, BaseCorrectionOpensOnTheFilteredMode) {
    // Only B is marked with BaseMode 1, while A stays current.
    doc_.Survey.Acquisitions.back().BaseMode = 1;
    test::WhenModal<CBaseCorDlg>([](CBaseCorDlg* d) {
        EXPECT_EQ(CheckedRadio(d, "correctionBy"), 2);  // "Corr. by Flt. Data" after filtering
        test::TypeInto(d, "offset", QStringLiteral("100"));
        ChooseRadio(d, "correctionBy", 1);
        ChooseRadio(d, "applyTo", kApplyToCurrent);
        test::PressOk(d);
    });
    ASSERT_TRUE(RunBaseCorrectionDialog(doc_, &parent_));
    EXPECT_EQ(doc_.Survey.BaseCorrectedOffset, 100.0);
    // Correcting A by radio 1 sets both its BaseMode and LevelSource to 2. B, outside the
    // current-only choice, keeps BaseMode 1.
    EXPECT_EQ(doc_.Survey.Acquisitions.front().BaseMode, 2);
    EXPECT_EQ(doc_.Survey.Acquisitions.front().LevelSource, 2);
    EXPECT_EQ(doc_.Survey.Acquisitions.back().BaseMode, 1);
}

TEST_F(DialogRunners, AutoLineStoresItsThresholdsInTheCurrentAcquisition) {
    test::WhenModal<CAutoLineDlg>([](CAutoLineDlg* d) {
        // The fields open on 45 and on the acquisition's MedianReadSpace, which cannot be edited.
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("azimuthDiff"))->text(), "45");
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("medianReadSpace"))->text(), "1");
        EXPECT_TRUE(d->findChild<QLineEdit*>(QStringLiteral("medianReadSpace"))->isReadOnly());
        ChooseRadio(d, "method", 2);
        test::TypeInto(d, "minLineLength", QStringLiteral("10"));
        test::PressOk(d);
    });
    ASSERT_TRUE(RunAutoLineDialog(doc_, &parent_));
    // Only the current acquisition takes the new method and length; B keeps the 20 it starts with.
    EXPECT_EQ(doc_.Survey.Acquisitions.front().AutoLineMethod, 2);
    EXPECT_EQ(doc_.Survey.Acquisitions.front().MinLineLength, 10.0);
    EXPECT_EQ(doc_.Survey.Acquisitions.back().MinLineLength, 20.0);
}

TEST_F(DialogRunners, LevelCorrectionSource) {
    test::WhenModal<CLevelCorDlg>([](CLevelCorDlg* d) {
        EXPECT_EQ(CheckedRadio(d, "levelBy"), 1);
        ChooseRadio(d, "levelBy", 2);
        test::PressOk(d);
    });
    ASSERT_TRUE(RunLevelCorrectionDialog(doc_, &parent_));
    // Unlike the automatic line thresholds, the level source is written to every acquisition.
    for (const CMagAcq& a : doc_.Survey.Acquisitions) EXPECT_EQ(a.LevelSource, 2);
}

TEST_F(DialogRunners, ProfileDisplayRanges) {
    // With PlotType 3 the profile dialog opens.
    doc_.Survey.PlotType = 3;
    EXPECT_EQ(
        TypeAndOk<CDisplaySettingDlg>(RunProfileDisplayDialog, "linesPerPage", QStringLiteral("0")),
        "Enter an integer between 1 and 10000.");
    EXPECT_EQ(TypeAndOk<CDisplaySettingDlg>(RunProfileDisplayDialog, "resampleSpace",
                                            QStringLiteral("0.05")),
              "Enter a number between 0.1 and 1000000000.");
    EXPECT_EQ(TypeAndOk<CDisplaySettingDlg>(RunProfileDisplayDialog, "resampleSpace",
                                            QStringLiteral("1000000000")),
              "");
    EXPECT_EQ(doc_.Profile.ResampleSpace, 1e9);
    doc_.Survey.PlotType = 0;  // the command serves the profile plots only
    EXPECT_FALSE(RunProfileDisplayDialog(doc_, &parent_));
}

TEST(DialogRunnersEmpty, NothingOpensWithoutAcquisitions) {
    // A document without acquisitions makes every runner return false.
    CKelvorateDoc doc;
    QWidget parent;
    EXPECT_FALSE(RunSplitGapDialog(doc, &parent));
    EXPECT_FALSE(RunSplitPartsDialog(doc, &parent));
    EXPECT_FALSE(RunLowPassFilterDialog(doc, &parent));
    EXPECT_FALSE(RunBaseCorrectionDialog(doc, &parent));
    EXPECT_FALSE(RunAutoLineDialog(doc, &parent));
    EXPECT_FALSE(RunLineDefinitionDialog(doc, &parent));
    EXPECT_FALSE(RunLevelCorrectionDialog(doc, &parent));
    EXPECT_FALSE(RunImageDisplayDialog(doc, &parent));
    EXPECT_FALSE(RunProfileDisplayDialog(doc, &parent));
    EXPECT_FALSE(RunLineEditSelectionDialog(doc, 1, &parent));
}

}  // namespace
}  // namespace kv
