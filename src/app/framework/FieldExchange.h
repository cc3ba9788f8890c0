// Dialog field exchange: edit fields bound to real or whole-number values (optionally range
// checked), radio groups bound to the index of the chosen button and check boxes bound to a flag.
// Load puts the values into the controls; Save reads and checks every field and stores the
// values only when all of them pass. A failing field shows the framework's message and takes the
// focus, so the dialog stays open on it.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "document/DialogModels.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QWidget;

namespace kv {

// The text of a number as the fields show it and as range messages name bounds: at most ten
// significant digits, plain decimals for everyday magnitudes (1, 43200, 0.0001, 1000000000, 12.1).
QString FormatFieldNumber(double value);

// Strict reading of a whole field (blanks around it allowed): the same numbers the engine reads,
// but text that is not entirely a number (a comma as decimal separator, "12abc") is refused
// instead of being read in part.
std::optional<double> ParseFieldReal(const QString& text);
std::optional<int> ParseFieldInt(const QString& text);

class FieldExchange {
public:
    explicit FieldExchange(QWidget* dialog) : dialog_(dialog) {}

    void BindReal(QLineEdit* edit, double* value, std::optional<RealRange> range = std::nullopt);
    void BindInt(QLineEdit* edit, int* value, std::optional<IntRange> range = std::nullopt);
    // Buttons of the group carry the ids 0, 1, ... of the index they stand for.
    void BindRadio(QButtonGroup* group, int* index);
    void BindCheck(QCheckBox* box, bool* value);

    // Values into the controls.
    void Load() const;
    // Controls into the values; false (values untouched) after showing the first failure.
    bool Save();

    // The message a field's text gets, empty when it is accepted.
    static QString RealFieldMessage(const QString& text, std::optional<RealRange> range);
    static QString IntFieldMessage(const QString& text, std::optional<IntRange> range);

private:
    struct Field {
        enum Kind { Real, Int, Radio, Check } kind;
        QWidget* widget = nullptr;
        QButtonGroup* group = nullptr;
        void* value = nullptr;
        std::optional<RealRange> realRange;
        std::optional<IntRange> intRange;
        mutable QString shown;  // the text Load put into a number field
    };
    QWidget* dialog_;
    std::vector<Field> fields_;
};

}  // namespace kv
