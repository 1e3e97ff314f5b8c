/*
 * Decides whether a subject or group code is fulfilled by a student's exam records, and builds the
 * related subject lists and small-group listings. Evaluate first asks FindCodeState what the
 * records say; a code without a usable record is looked up in the GroupSource, and a group goes to
 * EvaluateGroup, which calls Evaluate again for its members. TryInterchangeable recurses the same
 * way through partner subjects. The recursion shares the records list, which it extends with
 * results and temporary "?" marks, and groupsInProgress_, which stops a group from entering
 * itself. ListSmallGroup expands a group first and then evaluates its lines against one private
 * copy of the records.
 */
#include "engine/groups/GroupLimit.h"

#include "engine/core/EngineText.h"

#include <QRegularExpression>

#include <algorithm>
#include <exception>

namespace lumo::engine {

namespace {

const QString& StateRanks()
{
    // The order of the characters is the ranking itself: FindCodeState lets an earlier one win
    // over a later one, so moving a character changes which record decides a code.
    static const QString ranks = QStringLiteral("SZN?.");
    return ranks;
}

// 1-based rank of a state; anything outside "SZN?." ranks with "." as no record.
int StateRank(QChar state)
{
    const qsizetype i = StateRanks().indexOf(state);
    // "S" is found at index 0 and ranks 1, "N" at index 2 and ranks 3; "." at index 4 gives 5, the
    // same as an unknown character.
    return i < 0 ? 5 : static_cast<int>(i) + 1;
}

std::optional<DaySerial> LineDate(const QString& line)
{
    return ParseDateText(ExamColumns::DateField(line));
}

// The "?" record that marks a code whose interchangeable subjects are being tried; removed again
// when the try ends, also when a statement failure leaves the try early.
class UnderEvaluationMark {
public:
    UnderEvaluationMark(QStringList& records, const QString& line) : records_(records), line_(line)
    {
        // If an equal line is already there, position_ stays -1 and the destructor leaves the list
        // alone, so an inner mark cannot remove the line an outer one still relies on.
        if (!ContainsOrdinal(records_, line_)) {
            records_.append(line_);
            position_ = records_.size() - 1;
        }
    }
    ~UnderEvaluationMark()
    {
        if (position_ < 0)
            return;
        // Evaluations during the try append their results behind the mark, so it normally still
        // sits at its remembered index. The line is compared before removal, and searched for by
        // content if the index no longer fits.
        if (position_ < records_.size() && OrdinalEqual(records_.at(position_), line_))
            records_.removeAt(position_);
        else if (const qsizetype i = records_.indexOf(line_); i >= 0)
            records_.removeAt(i);
    }
    UnderEvaluationMark(const UnderEvaluationMark&) = delete;
    UnderEvaluationMark& operator=(const UnderEvaluationMark&) = delete;

private:
    QStringList& records_;
    QString line_;
    qsizetype position_ = -1;
};

// Keeps a group's key on the stack for the length of a scope. Scopes nest strictly, so pop_back
// removes the key this object pushed, also when a member query throws and the stack unwinds.
class InProgress {
public:
    InProgress(std::vector<QString>& stack, const QString& key) : stack_(stack)
    {
        stack_.push_back(key);
    }
    ~InProgress() { stack_.pop_back(); }
    InProgress(const InProgress&) = delete;
    InProgress& operator=(const InProgress&) = delete;

private:
    std::vector<QString>& stack_;
};

}  // namespace

// The source is held by reference and has to outlive the engine.
GroupEngine::GroupEngine(GroupSource& source, MessageSink message)
    : source_(source), message_(std::move(message))
{}

void GroupEngine::Message(const QString& text) const
{
    // The sink is optional, and calling an empty std::function would throw.
    if (message_)
        message_(text);
}

bool GroupEngine::EvaluateGroupLimit(const QString& code, const QString& year, QStringList& records,
                                     int studyId, QStringList* dates, int& fulfilledCount,
                                     int& points, int depth, QStringList* detail,
                                     QStringList* report, const GroupFlags& flags)
{
    // Dates are always worked out, so that a remembered result carries its date even when this call
    // did not ask for one and a later call does.
    QStringList ownDates;
    return Evaluate(code, year, records, studyId, dates ? *dates : ownDates, fulfilledCount, points,
                    depth, detail, report, flags);
}

// Reduces all records of one code to a single state: the best-ranked line wins, and the first line
// of that rank supplies the points. Lines "N", "S", "S" give state "S", the points of the first
// "S", fulfilledLines 2 and two date entries.
GroupEngine::CodeState GroupEngine::FindCodeState(const QString& code, const QString& year,
                                                  const QStringList& records, QStringList& dates,
                                                  const GroupFlags& flags) const
{
    // The code column is compared at its full width of 10, so the code is padded the same way
    // before the comparison.
    const QString key = PadRight(code, 10);
    QString previousYear;
    if (flags.countPreviousYear) {
        bool ok = false;
        const int y = year.trimmed().toInt(&ok);
        // A year that is not a plain number leaves previousYear empty, which switches the
        // previous-year match off below; "2024" gives "2023".
        if (ok)
            previousYear = QString::number(y - 1);
    }

    CodeState st;
    // Starting at the rank of "no record" means that a "." or unknown line cannot win, and the
    // points then stay 0.
    int bestRank = 5;
    dates.clear();
    for (const QString& line : records) {
        if (!OrdinalEqual(ExamColumns::Code(line), key))
            continue;
        QChar state = ExamColumns::State(line);
        // An unfulfilled record counts as an enrolment; a remembered result never does.
        if (state == u'N' && flags.countEnrolled && !GroupResultRecord::isGroupResult(line)) {
            const QString y1 = ExamColumns::Year(line);
            const QString y2 = ExamColumns::SecondYear(line);
            if (year.isEmpty() || flags.countAnyYear || y1 == year || y2 == year
                || (!previousYear.isEmpty() && (y1 == previousYear || y2 == previousYear)))
                state = u'Z';
        }
        const int rank = StateRank(state);
        if (rank < bestRank) {
            bestRank = rank;
            st.state = state;
            st.points = ExamColumns::Points(line);
        }
        if (state == u'S') {
            ++st.fulfilledLines;
            dates.append(DateListEntry(LineDate(line)));
        }
    }
    if (bestRank >= 5)
        st.state = u'.';
    // Callers rely on this order: Evaluate dates its remembered result by the first entry, and
    // EvaluateGroup takes the first entries of a member's list.
    SortOrdinal(dates);
    return st;
}

// Settles one code in three steps: its state in the records, a source query if they hold nothing
// usable, then interchangeable partners where the case permits them. The outcome is appended to
// records at the end; the early returns skip that because the state is already recorded or holds
// only for the moment.
bool GroupEngine::Evaluate(const QString& code, const QString& year, QStringList& records,
                           int studyId, QStringList& dates, int& fulfilledCount, int& points,
                           int depth, QStringList* detail, QStringList* report,
                           const GroupFlags& flags)
{
    fulfilledCount = 0;
    points = 0;
    const CodeState st = FindCodeState(code, year, records, dates, flags);

    bool fulfilled = false;
    bool mayUsePartners = false;
    switch (st.state.unicode()) {
    // The code is itself being tried further up the call chain. Answering false ends the circle
    // between partners, and nothing is remembered because the verdict is valid only inside that
    // try.
    case u'?':
        return false;
    case u'S':
        fulfilledCount = st.fulfilledLines;
        points = st.points;
        return true;
    case u'N':
        // the record's points: for a remembered group result the sum it reached
        points = st.points;
        mayUsePartners = true;
        break;
    // An enrolment counts as one fulfilment, with 0 points, when the flags accept enrolments;
    // otherwise the code is still open and its partners may decide.
    case u'Z':
        fulfilledCount = 1;
        fulfilled = flags.countEnrolled;
        mayUsePartners = !fulfilled;
        break;
    default: {
        const GroupOrigin origin = GroupOriginOf(code);
        CodeRowLookup lookup;
        try {
            lookup = source_.codeRow(origin, code, year);
        } catch (const std::exception&) {
            // A failed lookup is handled like a missing code: a message, then an "N" record. A
            // later call finds that record and neither repeats the query nor the message.
            // Exceptions from the member and partner queries are not caught here.
            lookup.status = CodeRowLookup::Status::Failed;
        }
        switch (lookup.status) {
        case CodeRowLookup::Status::Failed:
        case CodeRowLookup::Status::NotFound:
            Message(QStringLiteral("nenalezena ") + code);
            break;
        case CodeRowLookup::Status::Ambiguous:
            Message(QStringLiteral("více než jedna ") + code);
            break;
        case CodeRowLookup::Status::Found:
            // Group letter "V" is reported and remembered as not fulfilled, "M" is evaluated
            // through its members, and other letters are treated as plain subjects.
            if (lookup.row.groupLetter == u"V") {
                Message(QStringLiteral("Velké skupiny se nevyhodnocují ") + code);
            } else if (lookup.row.groupLetter == u"M") {
                const QString key = PadRight(code, 10);
                if (std::find(groupsInProgress_.begin(), groupsInProgress_.end(), key)
                    != groupsInProgress_.end())
                    return false;  // a group inside itself: not fulfilled, and nothing to remember
                fulfilled = EvaluateGroup(code, origin, lookup.row, year, records, studyId, dates,
                                          fulfilledCount, points, depth, detail, report, flags);
            } else {
                mayUsePartners = true;  // a plain subject without records
            }
            break;
        }
    }
    }

    // A successful partner replaces the points, the count and, if it has a date, the dates of the
    // code; a failed try leaves the values worked out above.
    if (!fulfilled && mayUsePartners && flags.useInterchangeable)
        fulfilled = TryInterchangeable(code, year, records, studyId, dates, fulfilledCount, points,
                                       depth, report, flags);

    // With countEnrolled a positive result may rest on a mere enrolment. Stored as "S" it would
    // pass for a real fulfilment in a later call without that flag, so then only negative results
    // are stored.
    if (!fulfilled || !flags.countEnrolled) {
        GroupResultRecord memo;
        memo.code = code;
        memo.state = fulfilled ? u'S' : u'N';
        memo.points = points;
        if (!dates.isEmpty())
            memo.date = ParseDateListEntry(dates.first());
        const QString line = memo.toLine();
        // A second identical "S" line would raise fulfilledLines in FindCodeState and make the
        // code look fulfilled twice; repeated "N" results would just lengthen the list.
        if (!ContainsOrdinal(records, line))
            records.append(line);
    }
    return fulfilled;
}

// Adds up what the fulfilled members are worth, compares the sum with the limit and, if it is met,
// replays the contributions in date order to find the day it was reached. Each member is evaluated
// one level deeper with the same records, so a code shared by several groups is not worked out
// again once it has a result.
bool GroupEngine::EvaluateGroup(const QString& code, GroupOrigin origin, const CodeRow& row,
                                const QString& year, QStringList& records, int studyId,
                                QStringList& dates, int& fulfilledCount, int& points, int depth,
                                QStringList* detail, QStringList* report, const GroupFlags& flags)
{
    // Has to live through the whole member loop, since Evaluate checks this stack before it enters
    // a group.
    const InProgress inProgress(groupsInProgress_, PadRight(code, 10));
    const int limit = row.limit;
    const int absLimit = limit < 0 ? -limit : limit;
    // The sign says what the limit counts (a POVINN group's type letter is always "B").
    const bool subjectLimit = limit < 0;

    // At the top, a new-model group collects the detail block of each of its sub-groups.
    QStringList ownDetail;
    QStringList* memberDetail = detail;
    if (depth == 0) {
        if (limit != 0)
            AddIndentedLine(report, 0,
                            GroupLimitHeader{0, row.limitType, absLimit, std::nullopt}.toLine());
        // Levels below the top write into the list handed down to them. For other origins a null
        // pointer is handed down, and the nested levels then collect no detail.
        memberDetail = origin == GroupOrigin::NewModel ? &ownDetail : nullptr;
    }
    if (limit == 0)
        AddIndentedLine(report, 0,
                        QStringLiteral("!!! ") + code
                            + QStringLiteral(" Nezadán limit pro splnění !!!"));

    const QList<GroupMemberLine> members = source_.members(origin, code, year, studyId);

    struct DatedEntry {
        QString date;
        int weight;
    };
    // One entry per dated contribution. They are kept apart from sum because a member without
    // enough dates still counts towards the limit.
    std::vector<DatedEntry> entries;
    int sum = 0;
    for (const GroupMemberLine& m : members) {
        // The list is reused, so it is emptied here to keep one member's block from appearing
        // under the next.
        if (depth == 0 && memberDetail)
            memberDetail->clear();
        QStringList memberDates;
        int n = 0;
        int evaluatedPoints = 0;
        const bool ok = Evaluate(m.code, year, records, studyId, memberDates, n, evaluatedPoints,
                                 depth + 1, memberDetail, report, flags);
        // What a member is worth comes from the plan (its member line), not from the exam record.
        const int p = m.points;
        const int q = m.limitPoints;
        if (ok) {
            // limitPoints is the minimum this member has to bring. With 5 points, fulfilled once,
            // against a minimum of 10, the report shows "(5/10)" and nothing is added to the sum;
            // fulfilled twice, 10 is enough.
            if (p * n < q) {
                AddIndentedLine(report, 1,
                                m.code + u' ' + QStringLiteral("(%1/%2)").arg(p * n).arg(q));
            } else if (subjectLimit) {
                // A negative limitPoints marks the student's own subject. Worth 3 points, it adds
                // 3 to the sum and three entries of weight 1 with the same date; value(0) gives an
                // empty text if there is no date.
                if (q < 0) {
                    // a student's own subject counts as its points' worth of subjects
                    sum += p;
                    const QString first = memberDates.value(0);
                    for (int i = 0; i < p; ++i)
                        entries.push_back({first, 1});
                } else {
                    sum += 1;
                    // counted once, so it is dated once: by its first fulfilment
                    if (n >= 1 && memberDates.size() >= n)
                        entries.push_back({memberDates.first(), 1});
                }
            } else {
                // Under a point limit repeated fulfilments add up: 4 points fulfilled twice add 8,
                // with one entry of weight 4 for each date.
                sum += p * n;
                // The size check keeps at(i) in range. An accepted enrolment has a count of 1 but
                // no date, so it adds points without an entry.
                if (memberDates.size() >= n)
                    for (int i = 0; i < n; ++i)
                        entries.push_back({memberDates.at(i), p});
            }
            if (depth >= 1 && memberDetail)
                AddIndentedLine(memberDetail, depth + 1,
                                QStringLiteral("S %1 ").arg(p * n) + m.code);
        } else if (depth == 0) {
            // Here the detail gathered while the member was evaluated is used: it follows the code
            // of the unfulfilled member. The block of a fulfilled member is discarded.
            AddIndentedLine(report, 1, m.code);
            if (report && memberDetail)
                report->append(*memberDetail);
        } else if (memberDetail) {
            AddIndentedLine(memberDetail, depth + 1, QStringLiteral("N %1 ").arg(p) + m.code);
        }
    }

    // The sum is known only after the loop, so the header is put in front of the lines already
    // collected, including those of deeper groups.
    if (depth == 1 && memberDetail)
        memberDetail->prepend(GroupLimitHeader{1, row.limitType, absLimit, sum}.toLine());

    // The sum reached is handed back as points, and Evaluate stores it in the "N" record, from
    // where a later call reads it again.
    if (sum < absLimit) {
        fulfilledCount = 0;
        points = sum;
        return false;
    }
    // A fulfilled group counts once, however far the sum exceeds the limit.
    fulfilledCount = 1;
    points = 0;
    std::stable_sort(entries.begin(), entries.end(), [](const DatedEntry& a, const DatedEntry& b) {
        return OrdinalLess(a.date, b.date);
    });
    dates.clear();
    int running = 0;
    for (const DatedEntry& e : entries) {
        // Finds the entry that reaches the limit. With limit 10 and three entries of weight 4 the
        // running value is 4, 8, 12, so the third date is taken. If the dated entries fall short
        // of the limit, dates stays empty.
        running += subjectLimit ? 1 : e.weight;
        if (running >= absLimit) {
            // Undated entries sort to the front and still add their weight. If one of them reaches
            // the limit, the group is left without a date.
            if (!e.date.trimmed().isEmpty())
                dates.append(e.date);
            break;
        }
    }
    return true;
}

// Looks for a partner that can stand in for the code, first in its records and then by evaluating
// it. The loop goes on after a success, because a later partner's record may carry an earlier
// date; the points stay those of the first fulfilled partner found.
bool GroupEngine::TryInterchangeable(const QString& code, const QString& year, QStringList& records,
                                     int studyId, QStringList& dates, int& fulfilledCount,
                                     int& points, int depth, QStringList* report,
                                     const GroupFlags& flags)
{
    QStringList partners;
    ListLinkedSubjects(u'Z', u'Z', code, year, partners, true, studyId);

    // Must be in the records before a partner is evaluated, because that partner may name this
    // code as its own partner. It is removed on return, before Evaluate appends the final result.
    const UnderEvaluationMark mark(records,
                                   GroupResultRecord{code, u'?', points, std::nullopt}.toLine());

    bool fulfilled = false;
    bool triesAllowed = true;
    std::optional<DaySerial> earliest;
    // Undated fulfilments are ignored here, so they cannot displace a known date.
    auto offer = [&](std::optional<DaySerial> d) {
        if (d && (!earliest || *d < *earliest))
            earliest = d;
    };

    for (const QString& partner : partners) {
        const QString key = PadRight(partner, 10);
        for (qsizetype i = 0; i < records.size(); ++i) {
            // This reference points into records. Evaluate appends to that list and could move its
            // contents, which is why it is called after this loop and not inside it.
            const QString& line = records.at(i);
            if (!OrdinalEqual(ExamColumns::Code(line), key))
                continue;
            const QChar state = ExamColumns::State(line);
            if (state == u'S') {
                if (!fulfilled) {
                    fulfilled = true;
                    points = ExamColumns::Points(line);
                }
                offer(LineDate(line));
            } else if (state != u'N') {
                // This also stops circles between codes that already have an "N" record: "N"
                // outranks "?" in FindCodeState, but here the "?" line is still seen. Once
                // cleared, the flag stays off for the remaining partners too.
                triesAllowed = false;  // a partner under evaluation or otherwise undecided
            }
        }
        if (!fulfilled && triesAllowed) {
            QStringList partnerDates;
            int n = 0;
            int p = 0;
            // The deeper level and the null detail list keep the partner's header and member lists
            // out of the report, while lines about a missed minimum or a missing limit can still
            // reach it.
            if (Evaluate(partner, year, records, studyId, partnerDates, n, p, depth + 1, nullptr,
                         report, flags)) {
                fulfilled = true;
                points = p;
                if (!partnerDates.isEmpty())
                    offer(ParseDateListEntry(partnerDates.first()));
            }
        }
    }
    if (fulfilled)
        fulfilledCount = 1;
    // Without a known date the list is left as it was passed in.
    if (!partners.isEmpty() && earliest) {
        dates.clear();
        dates.append(DateListEntry(earliest));
    }
    return fulfilled;
}

// Appends to the list without clearing it, so callers can gather several results in one. Partners
// already present are skipped, whereas the member lines of mode "M" are added as they come.
void GroupEngine::ListLinkedSubjects(QChar mode, QChar kind, const QString& code,
                                     const QString& year, QStringList& list, bool includeGroups,
                                     int studyId)
{
    if (mode == u'M') {
        for (const GroupMemberLine& m : source_.members(GroupOriginOf(code), code, year, studyId))
            list.append(m.toLine());
        return;
    }
    if (mode != u'P' && mode != u'K' && mode != u'N' && mode != u'Z')
        return;

    // This combination lets "N" links through as well, but collects them separately so that they
    // can follow the others.
    const bool holdBackIncompatible = mode == u'N' && kind == u'Z';
    QStringList heldBack;
    bool anyHeldBack = false;
    for (const PartnerRow& r : source_.partners(code, mode, year)) {
        const QString proCo = r.reqProCo.trimmed();
        bool pass = true;
        if (kind == u'A') {
            pass = true;
        } else if (kind == u'X') {
            pass = proCo == u"P";
        } else if (holdBackIncompatible) {
            // A blank value counts as "Z" here, so it lands in the first part of the list; the
            // later test looks at the raw value and holds back only an explicit "N".
            const QString v = proCo.isEmpty() ? QStringLiteral("Z") : proCo;
            pass = v == u"Z" || v == u"N";
        } else {
            // A blank value passes for whichever kind is asked: with kind "Z" both blank and "Z"
            // rows pass, and an "N" row does not.
            const QString v = proCo.isEmpty() ? QString(kind) : proCo;
            pass = v == QString(kind);
        }
        if (!pass)
            continue;
        const QString partner = r.partner.trimmed();
        if (partner.isEmpty())
            continue;
        if (!includeGroups && !r.partnerGroup.trimmed().isEmpty())
            continue;
        if (holdBackIncompatible && proCo == u"N") {
            anyHeldBack = true;
            heldBack.append(partner);
            continue;
        }
        if (!ContainsOrdinal(list, partner))
            list.append(partner);
    }
    if (anyHeldBack) {
        // The separator is written once, after the ordinary partners. A held-back partner that is
        // already listed above it is not repeated below.
        list.append(QString(40, u'x'));
        for (const QString& partner : heldBack)
            if (!ContainsOrdinal(list, partner))
                list.append(partner);
    }
}

// Expansion runs in passes until no line was replaced by members, and the existence check comes
// afterwards, so it sees the final lines. The list is changed in place.
void GroupEngine::ExpandAndCheckSubjects(QStringList& subjects, const QString& year, bool expand,
                                         QString& missing, int studyId)
{
    missing.clear();
    auto codeOf = [](const QString& line) {
        // The mark has to go before the cut to 10 characters, since behind a short code it would
        // become part of it: "ABC@" gives "ABC".
        const QString bare = line.endsWith(u'@') ? line.chopped(1) : line;
        return bare.left(10).trimmed();
    };

    if (expand) {
        struct WorkLine {
            bool done;
            QString text;
            QStringList groupsAbove;  // a group never expands inside itself
        };
        std::vector<WorkLine> work;
        for (const QString& line : subjects)
            work.push_back({false, line, {}});
        bool changed = true;
        while (changed) {
            changed = false;
            std::vector<WorkLine> next;
            for (WorkLine& w : work) {
                if (w.done) {
                    next.push_back(std::move(w));
                    continue;
                }
                const QString code = codeOf(w.text);
                const std::optional<QString> letter =
                    code.isEmpty() ? std::nullopt : source_.smallGroupLetter(code, year);
                // groupsAbove belongs to one branch, so the same group may be expanded in two
                // places but not below itself. That bounds the depth and lets the passes end.
                if (letter && letter->trimmed() == u"M" && !ContainsOrdinal(w.groupsAbove, code)) {
                    QStringList above = w.groupsAbove;
                    above.append(code);
                    for (const GroupMemberLine& m :
                         source_.members(GroupOriginOf(code), code, year, studyId))
                        next.push_back({false, m.code, above});
                    changed = true;
                } else {
                    w.done = true;
                    next.push_back(std::move(w));
                }
            }
            work = std::move(next);
        }
        subjects.clear();
        for (const WorkLine& w : work)
            subjects.append(w.text);
    }

    QStringList kept;
    const QChar letter = expand ? u'P' : u'M';
    for (const QString& line : subjects) {
        const QString code = codeOf(line);
        if (code.isEmpty())
            continue;
        if (source_.subjectExists(code, year, letter))
            kept.append(line);
        else
            missing += code + u' ';
    }
    subjects = kept;
}

// Works in three stages: expand nested groups pass by pass, drop members that are not valid in the
// year, then format the remaining lines. With a study id of 0 or more and records given, each
// listed line is also evaluated for the student.
QStringList GroupEngine::ListSmallGroup(const QString& code, const QString& year,
                                        const QString& planCode, int studyId,
                                        const QStringList* fulfilledRecords)
{
    struct Item {
        bool heading = false;
        int level = 0;
        QString code;
        QString points;  // the two characters of the member line's points
        QString limit;
        QString name;
        QStringList groupsAbove;
    };
    std::vector<Item> items{{false, 0, code.trimmed(), QString(), QString(), QString(), {}}};
    // Runs parallel to items: open[i] tells whether items[i] still has to be checked for being a
    // group, so the two vectors must grow together.
    std::vector<bool> open{true};

    bool changed = true;
    while (changed) {
        changed = false;
        std::vector<Item> nextItems;
        std::vector<bool> nextOpen;
        for (size_t i = 0; i < items.size(); ++i) {
            Item& it = items[i];
            if (!open[i]) {
                nextItems.push_back(std::move(it));
                nextOpen.push_back(false);
                continue;
            }
            const GroupOrigin origin = GroupOriginOf(it.code);
            // A code that already stands above itself is not looked up. It gets a default heading,
            // which has to mean "no group", and is closed as an ordinary line.
            const GroupHeading h = ContainsOrdinal(it.groupsAbove, it.code)
                                       ? GroupHeading{}
                                       : source_.heading(origin, it.code, year);
            if (!h.isGroup) {
                nextItems.push_back(std::move(it));
                nextOpen.push_back(false);
                continue;
            }
            it.heading = true;
            it.limit = h.limit;
            it.name = h.name;
            QStringList above = it.groupsAbove;
            above.append(it.code);
            // The level is printed as a number in the line, in steps of three: 0 for the requested
            // group, 3 for its members, 6 for theirs.
            const int memberLevel = it.level + 3;
            // Copied because the item is moved into the next list before its members are fetched.
            const QString groupCode = it.code;
            nextItems.push_back(std::move(it));
            nextOpen.push_back(false);
            for (const GroupMemberLine& m : source_.members(origin, groupCode, year, studyId)) {
                nextItems.push_back({false, memberLevel, m.code,
                                     PadLeft(QString::number(m.points), 2), QString(), QString(),
                                     above});
                nextOpen.push_back(true);
            }
            changed = true;
        }
        items = std::move(nextItems);
        open = std::move(nextOpen);
    }

    QStringList invalid;
    std::vector<Item> listed;
    for (Item& it : items) {
        // Headings and the requested code itself stay in the listing without this check; dropped
        // members are named at its end.
        if (!it.heading && it.level > 0 && !source_.subjectValidInYear(it.code, year)) {
            invalid.append(it.code);
            continue;
        }
        listed.push_back(std::move(it));
    }

    auto trimRight = [](QString s) {
        while (!s.isEmpty() && s.back().isSpace())
            s.chop(1);
        return s;
    };

    QStringList out;
    QStringList records;
    const bool withStudent = studyId >= 0 && fulfilledRecords;
    if (withStudent) {
        // A private copy, because evaluation appends results to it. All lines share it, so what
        // the top group's evaluation settled is reused for the members below.
        records = *fulfilledRecords;
        out.append(QStringLiteral("ID studia: ") + QString::number(studyId)
                   + QStringLiteral("   Plán: ") + planCode);
        out.append(QString());
    }
    int pointSum = 0;
    for (const Item& it : listed) {
        QString line;
        if (it.heading) {
            line = u'M' + PadLeft(QString::number(it.level), 2) + PadRight(it.code, 10)
                   + PadRight(it.points, 2) + QStringLiteral(" Limit = ") + PadRight(it.limit, 4)
                   + PadRight(it.name, 120);
        } else {
            line = u'-' + PadLeft(QString::number(it.level), 2) + PadRight(it.code, 10) + u' '
                   + PadLeft(it.points, 2);
        }
        if (withStudent) {
            int n = 0;
            int p = 0;
            GroupFlags flags;
            flags.useInterchangeable = true;
            // Depth 0 with no report list: the result is wanted, not the lines.
            const bool ok = EvaluateGroupLimit(it.code, year, records, studyId, nullptr, n, p, 0,
                                               nullptr, nullptr, flags);
            line = (ok ? QStringLiteral("S ") : QStringLiteral("N ")) + line;
            // Groups are left out, as their subjects are listed and added themselves. The value
            // added is the plan's points from the member line, not the points returned by the
            // evaluation.
            if (ok && !it.heading)
                pointSum += NumberOr(it.points, 0);
            if (!it.heading)
                line += u' ' + source_.subjectName(it.code, year);
        } else if (!it.heading) {
            line += u' ' + source_.subjectName(it.code, year);
        }
        out.append(trimRight(line));
    }
    if (!invalid.isEmpty())
        out.append(QStringLiteral("Neexistují předměty: ") + invalid.join(u' '));
    if (withStudent && pointSum > 0) {
        out.append(QString());
        out.append(QStringLiteral("Součet interních bodů ze splněných předmětů skupiny: ")
                   + QString::number(pointSum));
    }
    return out;
}

// Settles on a code, loads the student's records if there is a student, and shows the listing. A
// report line that does not match the pattern falls back to the candidates.
void GroupEngine::ChooseSmallGroup(const QStringList& candidates, const QString& year,
                                   const std::optional<QString>& selectedReportLine,
                                   const QString& planCode, int studyId, SmallGroupWindow& window,
                                   const std::function<QStringList(int)>& loadFulfilled,
                                   QChar appKind)
{
    QString code;
    if (selectedReportLine) {
        // The code ends at the first blank, and one leading "#" is dropped: "NESPLNĚNO: #ABC12
        // ..." gives "ABC12".
        static const QRegularExpression re(QStringLiteral("^(NE)?SPLNĚNO: #?([A-Z0-9$§#]+) "));
        const auto m = re.match(*selectedReportLine);
        if (m.hasMatch())
            code = m.captured(2);
    }
    if (code.isEmpty()) {
        if (candidates.isEmpty()) {
            if (appKind != u'K')
                Message(QStringLiteral("Není co zobrazit"));
            return;
        }
        const QString chosen =
            candidates.size() == 1
                ? candidates.first()
                : window.choose(candidates, 600, 300, QStringLiteral("Výběr malé skupiny"));
        // The code is taken from the first 10 characters of the line. An empty choice gives an
        // empty code, and the method ends below without showing anything.
        code = chosen.left(10).trimmed();
    }
    if (code.isEmpty())
        return;
    QStringList fulfilled;
    // Without a loader the group is still shown, but without the "S " and "N " marks.
    const bool withStudent = studyId >= 0 && loadFulfilled;
    if (withStudent)
        fulfilled = loadFulfilled(studyId);
    const QStringList listing =
        ListSmallGroup(code, year, planCode, studyId, withStudent ? &fulfilled : nullptr);
    window.show(listing, 600, 500, QStringLiteral("Malá skupina ") + code, true);
}

}  // namespace lumo::engine
