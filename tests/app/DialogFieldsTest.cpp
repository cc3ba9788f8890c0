// Field exchange and the grid control: the framework behaviour every dialog rests on.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "DialogTestSupport.h"
#include "app/framework/FieldExchange.h"
#include "app/framework/VexGrid.h"

namespace kv {
namespace {

// Each case pairs the text typed into a field with the message the check returns for it; an empty
// message means the text is accepted. Integer cases are checked against gap and real cases against
// space.
TEST(FieldExchange, MessagesOfIntegerAndRealFields) {
    struct Case {
        const char* text;
        bool integer;
        const char* message;
    };
    // Both bounds are inclusive: with 1..43200, "1" and " 43200 " pass while "0" and "43201" get
    // the range message, and a value below 0.1 such as "0.05" gets the real range message.
    const IntRange gap{1, 43200};
    const RealRange space{0.1, 10000};
    // Text that does not read as a whole integer gets the plain parse message rather than the
    // range message. This covers decimals, trailing letters, empty text and a value too large for
    // an int such as 99999999999.
    const Case cases[] = {
        {"0", true, "Enter an integer between 1 and 43200."},
        {"1", true, ""},
        {" 43200 ", true, ""},
        {"43201", true, "Enter an integer between 1 and 43200."},
        {"abc", true, "Enter an integer."},
        {"12abc", true, "Enter an integer."},
        {"2.5", true, "Enter an integer."},
        {"99999999999", true, "Enter an integer."},
        {"", true, "Enter an integer."},
        {"0.1", false, ""},
        {"1e4", false, ""},
        {"0.05", false, "Enter a number between 0.1 and 10000."},
        {"0,5", false, "Enter a number."},  // a comma decimal separator is not read as 0
        {"abc", false, "Enter a number."},
        {"-", false, "Enter a number."},
        {"1e", false, "Enter a number."},
    };
    // Each text goes to the check matching its kind, and the case text is streamed on failure so
    // the failing row is named.
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        const QString message = c.integer ? FieldExchange::IntFieldMessage(text, gap)
                                          : FieldExchange::RealFieldMessage(text, space);
        EXPECT_EQ(message.toStdString(), c.message) << c.text;
    }
    // With no range (std::nullopt) only the parse is checked, so a negative value in exponent form
    // passes. ParseFieldReal ignores surrounding blanks, so " -3.5e2 " gives -350.
    EXPECT_EQ(FieldExchange::RealFieldMessage(QStringLiteral("-3.5e2"), std::nullopt), "");
    EXPECT_EQ(*ParseFieldReal(QStringLiteral(" -3.5e2 ")), -350.0);
}

// Formatting keeps at most ten significant digits, with no trailing zeros and no exponent for
// small values. For example, 9.994044303894043 becomes 9.994044304 and 12.100000000000001 becomes
// 12.1.
TEST(FieldExchange, NumbersShowAtMostTenSignificantDigitsAndUntouchedFieldsKeepTheirValue) {
    EXPECT_EQ(FormatFieldNumber(12.100000000000001), "12.1");
    EXPECT_EQ(FormatFieldNumber(9.994044303894043), "9.994044304");
    EXPECT_EQ(FormatFieldNumber(0.00001234), "0.00001234");
    QWidget dialog;
    auto* edit = new QLineEdit(&dialog);
    double value = 9.994044303894043;
    FieldExchange fields(&dialog);
    fields.BindReal(edit, &value);
    fields.Load();
    EXPECT_EQ(edit->text(), "9.994044304");
    // The text still equals what Load wrote, so Save leaves the bound double as it was and the
    // ten-digit rounding shown in the field never reaches the stored value.
    ASSERT_TRUE(fields.Save());
    EXPECT_EQ(value, 9.994044303894043) << "not edited: the stored value stays";
    // Once the text differs, Save parses it and stores the new value.
    edit->setText(QStringLiteral("9.5"));
    ASSERT_TRUE(fields.Save());
    EXPECT_EQ(value, 9.5);
}

// Whole numbers show without a decimal point, and large ones stay in plain digits; 1000000000 is
// also how the range messages quote such a bound.
TEST(FieldExchange, BoundsInTheirShortestNaturalForm) {
    EXPECT_EQ(FormatFieldNumber(1), "1");
    EXPECT_EQ(FormatFieldNumber(43200), "43200");
    EXPECT_EQ(FormatFieldNumber(0.0001), "0.0001");
    EXPECT_EQ(FormatFieldNumber(1000000000), "1000000000");
    EXPECT_EQ(FormatFieldNumber(0.1), "0.1");
    EXPECT_EQ(FormatFieldNumber(-48123.4), "-48123.4");
}

// A refused OK shows the message, leaves every bound value as it was and puts the focus on the
// failing field; an accepted one stores all fields.
TEST(FieldExchange, RefusedSaveKeepsValuesAndFocusesTheField) {
    // Every widget is parented to the dialog so it is destroyed with it; the layout gives the
    // widgets a place in the shown dialog.
    QWidget dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* real = new QLineEdit(&dialog);
    auto* integer = new QLineEdit(&dialog);
    auto* check = new QCheckBox(&dialog);
    auto* group = new QButtonGroup(&dialog);
    // The two radio buttons get ids 0 and 1. BindRadio ties the group's checked id to choice, so
    // Load with choice 1 checks the second button.
    for (int i = 0; i < 2; ++i) {
        auto* radio = new QRadioButton(&dialog);
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    for (QWidget* w : {static_cast<QWidget*>(real), static_cast<QWidget*>(integer),
                       static_cast<QWidget*>(check)})
        layout->addWidget(w);
    double r = 0.2;
    int n = 60;
    bool b = false;
    int choice = 1;
    FieldExchange fields(&dialog);
    fields.BindReal(real, &r);
    fields.BindInt(integer, &n, IntRange{1, 43200});
    fields.BindCheck(check, &b);
    fields.BindRadio(group, &choice);
    fields.Load();
    // Focus can only land on a visible widget, and the refusal check below reads focusWidget.
    dialog.show();
    EXPECT_EQ(real->text(), "0.2");
    EXPECT_TRUE(group->button(1)->isChecked());

    real->setText(QStringLiteral("0.35"));
    integer->setText(QStringLiteral("43201"));
    check->setChecked(true);
    QString message;
    // The message box answer is armed before Save, so the box that a refused Save opens is
    // answered and its text captured.
    test::AnswerMessageBox(&message);
    // The integer field is out of range, so Save returns false and stores no field. r stays 0.2
    // and b stays false, although their widgets changed and the real field was bound first.
    EXPECT_FALSE(fields.Save());
    EXPECT_EQ(message, "Enter an integer between 1 and 43200.");
    EXPECT_EQ(dialog.focusWidget(), integer);
    EXPECT_EQ(r, 0.2);
    EXPECT_FALSE(b);

    // With the integer back in range, every field is stored at once, including the radio choice
    // moved to id 0.
    integer->setText(QStringLiteral("43200"));
    group->button(0)->setChecked(true);
    EXPECT_TRUE(fields.Save());
    EXPECT_EQ(r, 0.35);
    EXPECT_EQ(n, 43200);
    EXPECT_TRUE(b);
    EXPECT_EQ(choice, 0);
}

// The fixture grid has 4 rows by 3 columns: row 0 is the header and column 0 holds the row numbers
// 1..3. The begin-edit filter allows editing only in column 1.
class VexGrid : public ::testing::Test {
protected:
    void SetUp() override {
        grid_.SetGridSize(4, 3);
        grid_.SetGridColumnWidth(0, 40);
        grid_.SetCellText(0, 1, QStringLiteral("Name"));
        grid_.SetCellText(0, 2, QStringLiteral("Value"));
        for (int r = 1; r < 4; ++r) grid_.SetCellText(r, 0, QString::number(r));
        grid_.SetBeginEditFilter([](int, int column) { return column == 1; });
        grid_.resize(300, 200);
        grid_.show();
    }
    // Clicks into a data cell and starts editing it with F2.
    bool StartEdit(int row, int column) {
        // Grid rows are one past the table's item rows because row 0 is the header, hence row - 1
        // in the item lookup.
        const QRect rect = grid_.visualItemRect(grid_.item(row - 1, column));
        QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, rect.center());
        QTest::keyClick(&grid_, Qt::Key_F2);
        // Editing started only if an inline QLineEdit now exists in the viewport.
        return grid_.viewport()->findChild<QLineEdit*>() != nullptr;
    }
    CVexGrid grid_;
};

TEST_F(VexGrid, FixedHeaderRowAndFirstColumn) {
    EXPECT_EQ(grid_.GridRows(), 4);
    EXPECT_EQ(grid_.GridColumns(), 3);
    EXPECT_EQ(grid_.CellText(0, 2), "Value");
    EXPECT_EQ(grid_.CellText(3, 0), "3");
    EXPECT_EQ(grid_.GridColumnWidth(0), 40);
    // The fixed column takes no selection.
    grid_.SelectCellRange(1, 0, 2, 2);
    EXPECT_FALSE(grid_.IsCellSelected(1, 0));
    const CVexGrid::CellRange range = grid_.SelectedCellRange();
    EXPECT_EQ(range.FirstRow, 1);
    EXPECT_EQ(range.LastRow, 2);
    EXPECT_EQ(range.FirstColumn, 1);
    EXPECT_EQ(range.LastColumn, 2);
    grid_.SetCellBackground(2, 2, QColor(255, 0, 0));
    EXPECT_EQ(grid_.CellBackground(2, 2), QColor(255, 0, 0));
}

TEST_F(VexGrid, EditsRefusedPerColumnAndTrimmedWhenTheyEnd) {
    QSignalSpy edited(&grid_, &CVexGrid::CellEdited);
    // Column 2 is refused by the filter, so no editor opens; column 1 is allowed.
    EXPECT_FALSE(StartEdit(2, 2));
    ASSERT_TRUE(StartEdit(2, 1));
    auto* editor = grid_.viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    // Blanks and tabs at both ends are removed when the edit ends. CellEdited then carries "North
    // 7" with row 2 and column 1 in grid numbering.
    editor->setText(QStringLiteral(" \t North 7 \t"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the delegate commits through a queued call
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited[0][0].toInt(), 2);
    EXPECT_EQ(edited[0][1].toInt(), 1);
    EXPECT_EQ(edited[0][2].toString(), "North 7");
    EXPECT_EQ(grid_.CellText(2, 1), "North 7");
}

TEST_F(VexGrid, DoubleClicksOnCellsAndHeaderCells) {
    // Editing is refused everywhere, so a double click is reported instead of opening an editor.
    grid_.SetBeginEditFilter([](int, int) { return false; });
    QSignalSpy clicks(&grid_, &CVexGrid::CellDoubleClicked);
    // Table item row 2 is grid row 3 because of the header row, which is why the first signal
    // reports 3.
    const QRect cell = grid_.visualItemRect(grid_.item(2, 1));
    QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid_.viewport(), Qt::LeftButton, {}, cell.center());
    // A double click on section 2 of the horizontal header is reported as row 0, column 2, the
    // grid's header row.
    QHeaderView* header = grid_.horizontalHeader();
    const int x = header->sectionViewportPosition(2) + header->sectionSize(2) / 2;
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(clicks[0][0].toInt(), 3);
    EXPECT_EQ(clicks[0][1].toInt(), 1);
    EXPECT_EQ(clicks[1][0].toInt(), 0);
    EXPECT_EQ(clicks[1][1].toInt(), 2);
}

// Only spaces and tabs are stripped: a newline between blanks survives, and text of blanks alone
// becomes empty.
TEST(VexGridText, TrimsOnlyBlanksAndTabs) {
    EXPECT_EQ(CVexGrid::TrimBlanksAndTabs(QStringLiteral("\t a b \t")), "a b");
    EXPECT_EQ(CVexGrid::TrimBlanksAndTabs(QStringLiteral(" \n ")), "\n");
    EXPECT_EQ(CVexGrid::TrimBlanksAndTabs(QStringLiteral("  ")), "");
}

}  // namespace
}  // namespace kv
