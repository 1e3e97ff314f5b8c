/*
 * Reads and edits texts that hold several values between separators, plus a few small choices on
 * numbers, dates and lists. Two field readers exist with different edges. TText::GetText, reached
 * through SplitField and the shared instance, clamps a place out of range to the first or last
 * field, while NthPart walks from separator to separator and gives an empty text. StarListValue
 * builds on NthPart: it finds a name's place in one star list and reads the same place in two
 * others.
 */
#include "foundation/util/_PROC_text.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <memory>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

// The fields of Text read as ending with Split: "a*b" and "a*b*" both give a, b.
QStringList fieldsOf(const QString& text, const QString& split)
{
    // Split must not be empty here; GetText and SetText both test that before calling.
    QStringList fields = text.split(split);
    // "a*b*" splits into a, b and an empty rest, and the rest is dropped. A text that ends with
    // Split yields at least two pieces, so one field remains even for "*" alone.
    if (text.endsWith(split))
        fields.removeLast();
    return fields;
}

// A whole text of ASCII digits as a number; -1 otherwise.
int digitsValue(const QString& text)
{
    // Nine digits at most, so the value stays within 999999999 and cannot overflow an int.
    if (text.isEmpty() || text.size() > 9)
        return -1;
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

}  // namespace

bool InStarList(const QString& item, const QString& list)
{
    // The stars around the item keep "a" from matching inside "*ab*". An item at either end is
    // found because the list carries its outer stars.
    return list.contains(u'*' + item + u'*');
}

bool InStarListTwin(const QString& item, const QString& list) { return InStarList(item, list); }

QString SplitField(const QString& text, int n, QChar separator)
{
    // The shared table needs no loaded lines for this, since GetText works on the text passed in.
    return SharedText().GetText(text, n, QString(separator));
}

QString NthPart(const QString& text, const QString& separator, int n)
{
    if (separator.isEmpty() || n < 0)
        return {};
    // For "a@b@c" with n 1 the loop finds the separator at 1 and sets from to 2; the next one is
    // at 3, so the part is "b".
    qsizetype from = 0;
    for (int i = 0; i < n; ++i) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0)
            return {};
        from = at + separator.size();
    }
    const qsizetype next = text.indexOf(separator, from);
    return next < 0 ? text.mid(from) : text.mid(from, next - from);
}

QString NthAtPart(const QString& text, int n) { return NthPart(text, u"@"_s, n); }

int CountChar(const QString& text, QChar ch)
{
    if (text.isEmpty())
        return 0;
    // "a;b" and "a;b;" both give 2, the same count of fields that fieldsOf yields.
    const int count = static_cast<int>(text.count(ch));
    return text.endsWith(ch) ? count : count + 1;
}

QString TrimDashes(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u'-')
        ++first;
    while (last > first && text.at(last - 1) == u'-')
        --last;
    return text.mid(first, last - first);
}

QString RemoveBlanks(const QString& text)
{
    QString result = text;
    result.remove(u' ');
    return result;
}

QString NormalizeStarList(const QString& text)
{
    QString result = text.toLower();
    if (result.contains(u"\\\\"_s)) {
        // An item without the double backslash stays whole, and joining with the same star keeps
        // the number and order of items.
        QStringList items = result.split(u'*');
        for (QString& item : items) {
            const qsizetype cut = item.indexOf(u"\\\\"_s);
            if (cut >= 0)
                item.truncate(cut);
        }
        result = items.join(u'*');
    }
    if (!result.startsWith(u'*'))
        result.prepend(u'*');
    // A lone "*" is both the opening and the closing star, so the length test adds a second one;
    // an empty text becomes "**".
    if (result.size() < 2 || !result.endsWith(u'*'))
        result.append(u'*');
    return result;
}

QString IfTextTwin(bool flag, const QString& a, const QString& b) { return flag ? a : b; }

int IntMax(int a, int b) { return a > b ? a : b; }

int IntMin(int a, int b) { return a < b ? a : b; }

bool TryYmdDate(const QString& year, const QString& month, const QString& day)
{
    const int y = digitsValue(year);
    const int m = digitsValue(month);
    const int d = digitsValue(day);
    // A text that is empty, signed or too long arrives here as -1. Month 0 and day 0 pass this
    // test and are refused by QDate::isValid.
    if (y < 1 || y > 9999 || m < 0 || d < 0)
        return false;
    return QDate::isValid(y, m, d);
}

void MarkedSection(const QString& marker, const QString& text, int& start, int& end)
{
    start = 0;
    end = 0;
    if (marker.isEmpty() || text.size() < 3 || text.at(2) != marker.at(0))
        return;
    const qsizetype first = text.indexOf(marker);
    // Results are 1-based, hence the added 1. For marker "#" and text "ab#cd#e" the first marker
    // is at index 2, so start is 4 (the c) and end is 6.
    start = static_cast<int>(first + marker.size()) + 1;
    const qsizetype next = text.indexOf(marker, start - 1);
    end = next < 0 ? 0 : static_cast<int>(next) + 1;
}

int StarListValue(const QString& name, const QString& names, const QString& valuesA,
                  const QString& valuesB, int& valueB)
{
    // With names "*a*b*" and name b the match is at index 2. The text up to there, "*a*", holds
    // two stars, so k is 2, and NthPart reads "20" from "*10*20*".
    const qsizetype at = names.indexOf(u'*' + name + u'*');
    if (at < 0)
        return 0;
    // the entry's place: the stars up to and including the one in front of it
    const int k = static_cast<int>(names.left(at + 1).count(u'*'));
    const auto entry = [k](const QString& list) {
        bool ok = false;
        const int v = NthPart(list, u"*"_s, k).trimmed().toInt(&ok, 10);
        return ok ? v : 0;
    };
    valueB = entry(valuesB);
    return entry(valuesA);
}

void CreateOrFreeLists(bool create, std::unique_ptr<QStringList>& l1,
                       std::unique_ptr<QStringList>& l2, std::unique_ptr<QStringList>& l3,
                       std::unique_ptr<QStringList>& l4, std::unique_ptr<QStringList>& l5,
                       std::unique_ptr<QStringList>& l6, std::unique_ptr<QStringList>& l7,
                       std::unique_ptr<QStringList>& l8)
{
    // Creating over lists that already exist frees the old ones, as assigning to the unique_ptr
    // releases what it held.
    for (std::unique_ptr<QStringList>* l : {&l1, &l2, &l3, &l4, &l5, &l6, &l7, &l8}) {
        if (create)
            *l = std::make_unique<QStringList>();
        else
            l->reset();
    }
}

int IconImageIndex(QChar letter)
{
    switch (letter.unicode()) {
    case u'1':
        return 7;
    case u'A':
        return 8;
    case u'I':
        return 5;
    case u'D':
        return 6;
    default:
        return 0;
    }
}

// LoadText is virtual, but during construction this class's own version runs, not an override of a
// derived class.
TText::TText(QObject* owner, const QString& fn) : QObject(owner) { fEmpty = !LoadText(fn); }

TText::~TText() = default;

QString TText::GetText(const QString& ss, int inx, const QString& split) const
{
    if (ss.isEmpty())
        return {};
    if (split.isEmpty())
        return ss;
    const QStringList fields = fieldsOf(ss, split);
    const int count = static_cast<int>(fields.size());
    // The upper clamp comes first and the lower one second. With "a*b*" an inx of 5 becomes 2 and
    // gives b; 0 or a negative inx becomes 1.
    int index = inx > count ? count : inx;
    if (index < 1)
        index = 1;
    return fields.at(index - 1);
}

QString TText::SetText(const QString& pStr, const QString& newText, int ind,
                       const QString& split) const
{
    if (pStr.isEmpty() || split.isEmpty() || ind < 1)
        return pStr;
    QStringList fields = fieldsOf(pStr, split);
    if (ind > fields.size())
        return pStr;
    fields[ind - 1] = newText;
    QString result = fields.join(split);
    // fieldsOf dropped the closing separator, so it is put back. Replacing field 2 of "a*b*" by x
    // joins to "a*x" and ends as "a*x*".
    if (pStr.endsWith(split))
        result += split;
    return result;
}

bool TText::LoadText(const QString& fn)
{
    if (fn.isEmpty() || !QFileInfo(fn).isFile())
        return false;
    // Cleared after the existence test, so a missing file leaves the former lines in place.
    fSl.clear();
    QFile file(fn);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);  // UTF-8 unless the file carries another byte-order mark
    while (!in.atEnd())
        fSl.append(in.readLine());
    return in.status() == QTextStream::Ok;
}

TText& SharedText()
{
    // It has no parent object, so the unique_ptr is its sole owner. The empty file name means that
    // nothing is loaded.
    static const std::unique_ptr<TText> shared = std::make_unique<TText>(nullptr, QString());
    return *shared;
}

}  // namespace lumo
