#pragma once
// Subject groups and their limits: whether a (nested) group or a plain subject is fulfilled against a
// student's exam records, with the points reached, the date the limit was reached and the report
// lines; the member and requisite-partner lists; small groups expanded inside subject lists; the
// listing of a small group.
//
// Results are remembered in the exam-record list itself (GroupResultRecord), so a code met again in
// the same check is decided without another query.

#include "engine/groups/GroupSource.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace lumo::engine {

struct GroupFlags {
    bool countPreviousYear = false;
    bool countAnyYear = false;
    bool countEnrolled = false;
    bool useInterchangeable = false;
};

// The list window in which a small group is chosen and shown; the program's is
// ProgramSmallGroupWindow() (SmallGroupListWindow.h).
class SmallGroupWindow {
public:
    virtual ~SmallGroupWindow() = default;
    // The chosen line, or empty.
    virtual QString choose(const QStringList& lines, int width, int height,
                           const QString& caption) = 0;
    virtual void show(const QStringList& lines, int width, int height, const QString& caption,
                      bool offerPrint) = 0;
};

class GroupEngine {
public:
    // Receives the texts the evaluation reports about the plan's data ("nenalezena ...").
    using MessageSink = std::function<void(const QString&)>;

    explicit GroupEngine(GroupSource& source, MessageSink message = {});

    // Whether `code` is fulfilled.
    //   year       academic year; empty selects the currently valid versions
    //   records    exam-record lines of the student; results are appended to it
    //   dates      receives the date(s) on which the code was fulfilled, as date-list entries
    //   fulfilledCount  how many times the code is fulfilled
    //   points     a record's points; for an evaluated group the sum reached when the limit is not
    //              met, 0 when it is met
    //   depth      0 for a call that wants the report lines, 1 for a silent call
    //   detail     only inside the recursion; callers pass none
    // A failed member or partner statement raises to the caller.
    bool EvaluateGroupLimit(const QString& code, const QString& year, QStringList& records,
                            int studyId, QStringList* dates, int& fulfilledCount, int& points,
                            int depth, QStringList* detail, QStringList* report,
                            const GroupFlags& flags);

    // Mode "M": the member lines of the group. Modes "P", "K", "N", "Z": the partner subjects of the
    // code's requisite links of that type, filtered by Kind on REQPROCO; for mode "N" with kind "Z"
    // the partners whose link is "N" follow a line of 40 "x". Other modes: nothing.
    void ListLinkedSubjects(QChar mode, QChar kind, const QString& code, const QString& year,
                            QStringList& list, bool includeGroups, int studyId);

    // Keeps the lines whose code is an existing subject for the year; with `expand` small groups are
    // first replaced by their members and only plain subjects are kept, otherwise plain subjects and
    // small groups. A final "@" is kept on its line. The dropped codes, each followed by a blank, go
    // to `missing`.
    void ExpandAndCheckSubjects(QStringList& subjects, const QString& year, bool expand,
                                QString& missing, int studyId);

    // The listing of a small group with its members (nested groups expanded). With `fulfilledRecords`
    // (the student's fulfilled exam records) each line carries "S " or "N ".
    QStringList ListSmallGroup(const QString& code, const QString& year, const QString& planCode,
                               int studyId, const QStringList* fulfilledRecords);

    // Picks a small group and shows its listing: the code of the selected report line
    // ("SPLNĚNO: ..." / "NESPLNĚNO: ..."), else the only candidate, else the user's choice.
    // `loadFulfilled` reads the student's fulfilled exam records for a study id of 0 or more.
    // Without candidates only identities other than "K" are told that there is nothing to show.
    void ChooseSmallGroup(const QStringList& candidates, const QString& year,
                          const std::optional<QString>& selectedReportLine, const QString& planCode,
                          int studyId, SmallGroupWindow& window,
                          const std::function<QStringList(int)>& loadFulfilled, QChar appKind);

private:
    struct CodeState {
        QChar state = u'.';
        int points = 0;
        int fulfilledLines = 0;
    };

    CodeState FindCodeState(const QString& code, const QString& year, const QStringList& records,
                            QStringList& dates, const GroupFlags& flags) const;
    bool Evaluate(const QString& code, const QString& year, QStringList& records, int studyId,
                  QStringList& dates, int& fulfilledCount, int& points, int depth,
                  QStringList* detail, QStringList* report, const GroupFlags& flags);
    bool EvaluateGroup(const QString& code, GroupOrigin origin, const CodeRow& row,
                       const QString& year, QStringList& records, int studyId, QStringList& dates,
                       int& fulfilledCount, int& points, int depth, QStringList* detail,
                       QStringList* report, const GroupFlags& flags);
    bool TryInterchangeable(const QString& code, const QString& year, QStringList& records,
                            int studyId, QStringList& dates, int& fulfilledCount, int& points,
                            int depth, QStringList* report, const GroupFlags& flags);
    void Message(const QString& text) const;

    GroupSource& source_;
    MessageSink message_;
    // Groups whose members are being evaluated: a group met again inside itself is not fulfilled
    // instead of recursing without end.
    std::vector<QString> groupsInProgress_;
};

}  // namespace lumo::engine
