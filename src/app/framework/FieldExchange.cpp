/*
 * Number formatting and strict parsing for dialog edit fields, plus the FieldExchange binding
 * list. Each Bind call appends a Field that holds its kind, its widget, an untyped pointer to the
 * caller's value and an optional range. Load writes the values into the controls and remembers the
 * text shown in real fields. Save checks every number field before it writes anything back. The
 * bound pointers are kept and written through in Save, so the values must outlive the exchange,
 * and the Bind calls must come before Load.
 */
#include "app/framework/FieldExchange.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "app/framework/MessageBoxes.h"
#include "common/Text.h"

namespace kv {

namespace {

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Length of the run of digits starting at i.
qsizetype Digits(const QString& t, qsizetype i) {
    qsizetype j = i;
    while (j < t.size() && IsDigit(t[j])) ++j;
    return j - i;
}

// Whether the whole text is one decimal number: sign, digits with an optional point, exponent.
bool IsWholeNumber(const QString& t) {
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
    // The mantissa counts digits on both sides of the point, so ".5" and "5." pass but "." and the
    // empty text fail at the check below.
    qsizetype mantissa = Digits(t, i);
    i += mantissa;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        const qsizetype fraction = Digits(t, i + 1);
        mantissa += fraction;
        i += 1 + fraction;
    }
    if (mantissa == 0) return false;
    // An exponent needs at least one digit: "1e5" and "1E-3" pass, "1e" and "1e+" fail.
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
        const qsizetype exponent = Digits(t, i);
        if (exponent == 0) return false;
        i += exponent;
    }
    // Leftover characters fail here, e.g. "12abc" or "1,5" (the comma stops the scan).
    return i == t.size();
}

constexpr double kLargestPlainInteger = 1e15;   // beyond, doubles print in exponent form
constexpr double kSmallestPlainDecimal = 1e-5;  // below, the zeros would hide the digits
constexpr int kShownDigits = 10;                // significant digits a field shows

}  // namespace

QString FormatFieldNumber(double value) {
    // Integral values below 1e15 print without a point: 43200.0 gives "43200".
    if (std::isfinite(value) && value == std::trunc(value) &&
        std::abs(value) < kLargestPlainInteger)
        return QString::number(static_cast<long long>(value));
    // At most ten significant digits: 12.100000000000001 reads 12.1. An untouched field keeps
    // the exact value the dialog opened with (see Save), so nothing is lost by rounding here.
    char text[64];
    const double magnitude = std::abs(value);
    const bool plain = magnitude >= kSmallestPlainDecimal && magnitude < kLargestPlainInteger;
    // General format with 10 significant digits still uses an exponent for small magnitudes:
    // 0.00002 gives "2e-05".
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, kShownDigits);
    QString shown = QString::fromLatin1(text, result.ptr - text);
    // Inside the plain range, exponent text is rewritten in fixed notation with 10 decimals, and
    // the trailing zeros and a lone point are stripped: "2e-05" becomes "0.0000200000", then
    // "0.00002". Values below 1e-5, and infinities or NaN, keep the to_chars text.
    if (plain && shown.contains(QLatin1Char('e')))
        shown = QString::number(value, 'f', kShownDigits)
                    .remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    return shown;
}

std::optional<double> ParseFieldReal(const QString& text) {
    const QString t = text.trimmed();
    if (!IsWholeNumber(t)) return std::nullopt;
    const double value = ToDouble(t.toStdString());
    // A non-finite result is refused, so this function never returns an infinity.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int> ParseFieldInt(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
    // The digits must reach the end: "+12" passes; "12.0", "1e3", "+" and "" fail.
    if (Digits(t, i) == 0 || i + Digits(t, i) != t.size()) return std::nullopt;
    bool ok = false;
    const long long wide = t.toLongLong(&ok);
    // The wider read catches values that do not fit an int, e.g. "3000000000", before ToInt runs.
    if (!ok || wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        return std::nullopt;
    return ToInt(t.toStdString());
}

QString FieldExchange::RealFieldMessage(const QString& text, std::optional<RealRange> range) {
    const std::optional<double> v = ParseFieldReal(text);
    if (!v) return QObject::tr("Enter a number.");
    // The bounds print through FormatFieldNumber, so the message shows them as the fields would.
    if (range && !range->Contains(*v))
        return QObject::tr("Enter a number between %1 and %2.")
            .arg(FormatFieldNumber(range->Min), FormatFieldNumber(range->Max));
    return {};
}

QString FieldExchange::IntFieldMessage(const QString& text, std::optional<IntRange> range) {
    const std::optional<int> v = ParseFieldInt(text);
    if (!v) return QObject::tr("Enter an integer.");
    if (range && !range->Contains(*v))
        return QObject::tr("Enter an integer between %1 and %2.")
            .arg(QString::number(range->Min), QString::number(range->Max));
    return {};
}

void FieldExchange::BindReal(QLineEdit* edit, double* value, std::optional<RealRange> range) {
    // A real field keeps no int range and an int field no real range; shown stays empty until
    // Load.
    fields_.push_back({Field::Real, edit, nullptr, value, range, std::nullopt, {}});
}

void FieldExchange::BindInt(QLineEdit* edit, int* value, std::optional<IntRange> range) {
    fields_.push_back({Field::Int, edit, nullptr, value, std::nullopt, range, {}});
}

void FieldExchange::BindRadio(QButtonGroup* group, int* index) {
    fields_.push_back({Field::Radio, nullptr, group, index, std::nullopt, std::nullopt, {}});
}

void FieldExchange::BindCheck(QCheckBox* box, bool* value) {
    // The check box goes in widget, not group; Load and Save cast it back to QCheckBox.
    fields_.push_back({Field::Check, box, nullptr, value, std::nullopt, std::nullopt, {}});
}

void FieldExchange::Load() const {
    for (const Field& f : fields_) {
        switch (f.kind) {
            case Field::Real:
                // shown is mutable so that this const Load can record the exact text, which Save
                // compares against.
                f.shown = FormatFieldNumber(*static_cast<double*>(f.value));
                static_cast<QLineEdit*>(f.widget)->setText(f.shown);
                break;
            case Field::Int:
                static_cast<QLineEdit*>(f.widget)->setText(
                    QString::number(*static_cast<int*>(f.value)));
                break;
            case Field::Radio:
                // When no button carries the value's id, the group's check is left as it is.
                if (QAbstractButton* b = f.group->button(*static_cast<int*>(f.value)))
                    b->setChecked(true);
                break;
            case Field::Check:
                static_cast<QCheckBox*>(f.widget)->setChecked(*static_cast<bool*>(f.value));
                break;
        }
    }
}

bool FieldExchange::Save() {
    // Every field is checked before any value is stored, so a refused OK changes nothing. A
    // disabled number field that fails keeps its value: the user could not correct it.
    std::vector<const Field*> kept;
    for (const Field& f : fields_) {
        if (f.kind != Field::Real && f.kind != Field::Int) continue;
        auto* edit = static_cast<QLineEdit*>(f.widget);
        const QString message = f.kind == Field::Real ? RealFieldMessage(edit->text(), f.realRange)
                                                      : IntFieldMessage(edit->text(), f.intRange);
        if (message.isEmpty()) continue;
        // A disabled field with bad text is left out of the storing pass; it shows no message.
        if (!edit->isEnabled()) {
            kept.push_back(&f);
            continue;
        }
        // Only the first failing enabled field is reported; taking the focus and selecting its
        // text put the user on it.
        ShowMessage(dialog_, message);
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        return false;
    }
    for (const Field& f : fields_) {
        // Fields kept above keep their old values; every other field is stored.
        if (std::find(kept.begin(), kept.end(), &f) != kept.end()) continue;
        switch (f.kind) {
            case Field::Real:
                // A field the user left as shown keeps its value to the last digit.
                if (static_cast<QLineEdit*>(f.widget)->text() != f.shown)
                    *static_cast<double*>(f.value) =
                        *ParseFieldReal(static_cast<QLineEdit*>(f.widget)->text());
                break;
            case Field::Int:
                *static_cast<int*>(f.value) =
                    *ParseFieldInt(static_cast<QLineEdit*>(f.widget)->text());
                break;
            case Field::Radio:
                // With no button checked, checkedId() is -1 and the value is left unchanged.
                if (f.group->checkedId() >= 0) *static_cast<int*>(f.value) = f.group->checkedId();
                break;
            case Field::Check:
                *static_cast<bool*>(f.value) = static_cast<QCheckBox*>(f.widget)->isChecked();
                break;
        }
    }
    return true;
}

}  // namespace kv
