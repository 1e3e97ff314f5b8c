#pragma once
// Small text and list routines used all over the program: star lists ("*a*b*"), separated fields,
// "@"-separated parts, trimming helpers, and the text table TText that serves field splitting.
// Positions are 1-based, as in the texts they index.

#include <QChar>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace lumo {

// --- star lists and fields
// -------------------------------------------------------------------------

// True when "*" + Item + "*" occurs in List. Lists of codes begin and end with "*" and separate
// their items by "*", so this is the membership test of such a list.
bool InStarList(const QString& item, const QString& list);
bool InStarListTwin(const QString& item, const QString& list);

// The N-th field (from 1) of Text split at Separator, read through the shared TText: an empty
// text gives an empty field, N below 1 the first field, N beyond the last field the last one.
QString SplitField(const QString& text, int n, QChar separator);

// The part after the N-th Separator (N from 0: the part before the first one) up to the next
// Separator or the end; empty when Text has fewer than N separators or Separator is empty.
QString NthPart(const QString& text, const QString& separator, int n);
QString NthAtPart(const QString& text, int n);

// The number of Ch in Text, counting one more Ch at the end when Text does not end with it; so
// the number of Ch-terminated fields. 0 for an empty text.
int CountChar(const QString& text, QChar ch);

// Text without its leading and trailing "-".
QString TrimDashes(const QString& text);
// Text without any blank.
QString RemoveBlanks(const QString& text);

// A star list in lower case; when it holds "\\" (two backslashes), each "*"-separated item is cut
// before its first "\\". The result always begins and ends with "*".
QString NormalizeStarList(const QString& text);

// The entry of ValuesA that stands where "*" + Name + "*" stands in Names, as a number, with the
// entry of ValuesB at the same place in ValueB: the three texts are star lists of the same length
// (the code-list picker's field names, display widths and grid widths). 0, ValueB unchanged, when
// Name is not in Names; 0 for an entry that is missing or no number.
int StarListValue(const QString& name, const QString& names, const QString& valuesA,
                  const QString& valuesB, int& valueB);

// --- small choices
// ---------------------------------------------------------------------------------

QString IfTextTwin(bool flag, const QString& a, const QString& b);
int IntMax(int a, int b);
int IntMin(int a, int b);

// True when the three texts are decimal numbers that form a valid date (year 1 to 9999).
bool TryYmdDate(const QString& year, const QString& month, const QString& day);

// The section of Text between the first and the next Marker, when both are given and the first
// character of Marker stands at the third position of Text: Start is the position right after the
// first Marker, End the position of the next Marker from Start (0 when there is none). Otherwise
// both are 0.
void MarkedSection(const QString& marker, const QString& text, int& start, int& end);

// The image of a filter item by its letter: "1" 7, "A" 8, "I" 5, "D" 6, any other 0.
int IconImageIndex(QChar letter);

// With Create: eight new empty lists; without: the eight lists freed.
void CreateOrFreeLists(bool create, std::unique_ptr<QStringList>& l1,
                       std::unique_ptr<QStringList>& l2, std::unique_ptr<QStringList>& l3,
                       std::unique_ptr<QStringList>& l4, std::unique_ptr<QStringList>& l5,
                       std::unique_ptr<QStringList>& l6, std::unique_ptr<QStringList>& l7,
                       std::unique_ptr<QStringList>& l8);

// --- the text table
// -------------------------------------------------------------------------------

// A text file held as lines, and the field access by separator that SplitField uses.
class TText : public QObject {
public:
    // Loads the file Fn when it exists; IsEmpty tells whether nothing was loaded.
    TText(QObject* owner, const QString& fn);
    ~TText() override;

    // The inx-th field (from 1) of Ss split at Split. Ss is read as if it ended with Split; an inx
    // below 1 gives the first field, one beyond the last field the last. Empty for an empty Ss.
    virtual QString GetText(const QString& ss, int inx, const QString& split) const;
    // PStr with its Ind-th field (from 1, split at Split) replaced by NewText; PStr unchanged when
    // it is empty, Split is empty or PStr has fewer than Ind fields. A field list read as ending
    // with Split keeps its own ending.
    virtual QString SetText(const QString& pStr, const QString& newText, int ind,
                            const QString& split) const;
    // Replaces the lines by the file's; false when it does not exist (the lines stay) or cannot be
    // read (the lines are then empty or partial).
    virtual bool LoadText(const QString& fn);

    const QStringList& Lines() const { return fSl; }
    bool IsEmpty() const { return fEmpty; }

protected:
    QStringList fSl;
    bool fEmpty = true;
};

// The shared instance behind SplitField, created on first use.
TText& SharedText();

}  // namespace lumo
