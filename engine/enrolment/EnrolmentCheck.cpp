/*
 * Checks the subjects a student wants to enrol against the enrolment rules, removes the lines that
 * may not be enrolled and writes the reasons as Czech and English report lines. The caller's list
 * is edited in place: the first pass judges the lines one after another by their own rules, the
 * second repeats the requisite and incompatibility rules until a round removes nothing. A rule
 * reports through AddEnrolmentProblem, which also decides whether the line is blocked; the pass
 * acts on that mark only after the line's other rules have run. The limits and plan subjects
 * loaded by the preparation must be there before either pass. The exam records the second pass
 * leaves behind, with the remaining subjects added as enrolled, feed the plan and credit checks at
 * the end.
 */
#include "engine/enrolment/EnrolmentCheck.h"

#include "engine/core/EngineText.h"
#include "engine/core/StudyLines.h"

#include "foundation/params/_params.h"
#include "foundation/util/_PROC_text.h"

#include <algorithm>

namespace lumo::engine {

using namespace Qt::StringLiterals;

namespace {

// The name column of a report line. The indent of 24 in EnrolmentContinuationLine contains this
// width, so the two must change together.
constexpr int kNameWidth = 20;
// An allowed number of enrolments of 9 or more means no limit.
constexpr int kNoLimit = 9;
// Upper bound of the ordinal that enrolmentOrdinal writes back into a subject line.
constexpr int kMaxOrdinal = 9;
// An entry of this text can stand in a list of incompatible subjects and divides it in two; it is
// no subject code. The partners behind it are tested without counting mere enrolments.
const QString kSeparator = QString(40, u'x');

// A null character belongs to no set. A study without a kind therefore fails the tests that demand
// one of several kinds and passes those that forbid some.
bool IsOneOf(QChar c, const char16_t* letters)
{
    return !c.isNull() && QStringView(letters).contains(c);
}

QString LowerFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toLower();
    return text;
}

QString Quoted(const QString& text) { return u'"' + text + u'"'; }

SubjectCatalogueLine Parse(const QString& line) { return SubjectCatalogueLine::fromLine(line); }

// Whether the study kind rules out the subject's class of study; the texts of problem K.
struct KindProblem {
    const char16_t* czech;
    const char16_t* english;
};

// Class C names the kinds that are ruled out, while D, M, P and R name the kinds that are
// admitted. A subject of class P for a study of kind D gives the undergraduate text; a class
// without a case here gives no problem.
std::optional<KindProblem> KindOfStudyProblem(QChar subjectClass, QChar kind)
{
    switch (subjectClass.unicode()) {
    case u'C':
        if (IsOneOf(kind, u"BDMNR"))
            return KindProblem{u"předmět je určen pro CŽV",
                               u"subject intended for life-long study"};
        break;
    case u'D':
        if (kind != u'D')
            return KindProblem{u"předmět je určen pro doktorské studium",
                               u"subject intended for Ph.D. study"};
        break;
    case u'M':
        if (!IsOneOf(kind, u"BDMN"))
            return KindProblem{
                u"předmět je určen pro bakalářské, magisterské, magisterské navazující a doktorské "
                u"studium",
                u"subject intended for Bachelor study, Post-Bachelor study (Master's) and Ph.D. "
                u"study"};
        break;
    case u'P':
        if (!IsOneOf(kind, u"BMN"))
            return KindProblem{u"předmět je určen pro pregraduální studia",
                               u"subject intended for undergraduate studies"};
        break;
    case u'R':
        if (kind != u'R')
            return KindProblem{u"předmět je určen pro rigorózní řízení",
                               u"subject intended for rigorosum"};
        break;
    default:
        break;
    }
    return std::nullopt;
}

// The kinds of lifelong learning, whose students may enrol a subject again under
// pmCZVZapsatOpakovane.
bool LifelongKind(QChar kind) { return IsOneOf(kind, u"IOPU"); }

// The record list can hold group results among the exam lines. They must be skipped before
// ExamColumns reads a code from a line.
bool IsExamRecord(const QString& line) { return !GroupResultRecord::isGroupResult(line); }

}  // namespace

// Builds the record that makes a subject of the list look enrolled to the group evaluation: the
// code padded to ten, Z, and a zero padded to three. The padding has to match the ten-character
// keys with which exam records are compared.
QString EnrolledRecordLine(const QString& code)
{
    return PadRight(code, 10) + u'Z' + PadLeft(u"0"_s, 3);
}

// Tells whether a problem removes the line. The letters fall into three groups: those that block
// in any mode, those that block when the check is strict or withdraws, and the rest, such as J, K
// and L, that block only when it is strict. With withdraw alone, H removes the line and K only
// reports it.
bool EnrolmentProblemBlocks(QChar letter, const EnrolmentOptions& options)
{
    switch (letter.unicode()) {
    case u'X':
    case u'Y':
        return false;
    // The duplicates are removed from the list, so the subject is enrolled once, as its line says.
    case u'A':
        return false;
    case u'B':
    case u'C':
    case u'D':
    case u'E':
    case u'G':
    case u'P':
    case u'R':
    case u'S':
        return true;
    case u'F':
    case u'H':
    case u'M':
    case u'Q':
        return options.strict || options.withdraw;
    default:
        return options.strict;
    }
}

// The marked letters get "!!! " in front. The text follows the dots, so its capital is lowered,
// for example "Nezapíše se" to "nezapíše se"; an X text keeps its case.
QString EnrolmentProblemLine(QChar letter, const QString& code, const QString& name,
                             const QString& text)
{
    const QString prefix = IsOneOf(letter, u"ABCDEG") ? u"!!! "_s : QString();
    const QString shown = letter == u'X' ? text : LowerFirst(text);
    return prefix + code.trimmed() + u' ' + PadRight(name, kNameWidth) + u"..."_s + shown;
}

QString EnrolmentContinuationLine(const QString& code, const QString& text)
{
    // The 24 is one space, the 20 characters of the name and the three dots, so the continuation
    // starts below the text of a line without a "!!! " prefix. A six-character code gives 30
    // blanks.
    return QString(code.trimmed().size() + 24, u' ') + text;
}

// ---------------------------------------------------------------------------------------------

EnrolmentCheck::EnrolmentCheck(const EnrolmentServices& services, EnrolmentCall& call)
    : lookup_(services.lookup),
      groups_(services.groups),
      definitions_(services.definitions),
      credits_(services.credits),
      call_(call)
{}

// Every rule reports here. Y adds a continuation line and skips a language whose text is empty, so
// a caller can write to one report alone; X goes to the tail lists; the other letters go to the
// main lists. X and Y never block, so a rule that uses only these leaves the line in the list.
void EnrolmentCheck::AddEnrolmentProblem(QChar letter, const QString& code, const QString& czech,
                                         const QString& english)
{
    // This stands before the test for a report, because a check that runs without one must still
    // remove the blocked lines.
    if (letter != u'X' && letter != u'Y' && EnrolmentProblemBlocks(letter, call_.options))
        blocked_ = true;
    if (!call_.reports.czech)
        return;

    // A later round of the requisite passes tests the remaining lines again; what an earlier round
    // already said about them is not said twice.
    auto write = [this](QStringList* list, const QString& line) {
        if (!list)
            return;
        // The lines already written are remembered per report list, since the Czech and the
        // English list each need their own copy of a text that is the same in both. Lines from
        // outside the second pass are neither remembered nor held back.
        if (inPassTwo_) {
            QSet<QString>& written = writtenInPassTwo_[list];
            if (written.contains(line))
                return;
            written.insert(line);
        }
        list->append(line);
    };

    if (letter == u'Y') {
        if (!czech.isEmpty())
            write(call_.reports.czech, EnrolmentContinuationLine(code, czech));
        if (!english.isEmpty())
            write(call_.reports.english, EnrolmentContinuationLine(code, english));
        return;
    }
    if (letter == u'X') {
        write(call_.reports.czechTail,
              EnrolmentProblemLine(letter, code, name(code, false), czech));
        if (call_.reports.english && call_.reports.englishTail)
            write(call_.reports.englishTail,
                  EnrolmentProblemLine(letter, code, name(code, true), english));
        return;
    }
    write(call_.reports.czech, EnrolmentProblemLine(letter, code, name(code, false), czech));
    write(call_.reports.english, EnrolmentProblemLine(letter, code, name(code, true), english));
}

QString EnrolmentCheck::name(const QString& code, bool english)
{
    return lookup_.subjectName(code.trimmed(), call_.year, english);
}

// Reads the list as it is now, so the answer for a code can change from true to false while the
// passes remove lines.
bool EnrolmentCheck::listed(const QString& code) const
{
    const QString wanted = code.trimmed();
    return std::any_of(call_.subjects.cbegin(), call_.subjects.cend(),
                       [&](const QString& line) { return OrdinalEqual(Parse(line).code, wanted); });
}

// Evaluates one subject or group against the given records; the flags decide what counts besides a
// fulfilled exam. The count and the points are not used here. The records are handed on as a
// changeable list, so a caller that must not mix evaluations passes a copy of its own.
bool EnrolmentCheck::fulfilled(const QString& code, QStringList& records, const GroupFlags& flags)
{
    int count = 0;
    int points = 0;
    return groups_.EvaluateGroupLimit(code, yearText(), records, call_.studyId, nullptr, count,
                                      points, 1, nullptr, nullptr, flags);
}

// The mode picks the relation as the rules here use it: P for prerequisites, K for corequisites, N
// for incompatibilities and Z for interchangeable subjects. With N the list can contain the
// separator entry, which the caller has to handle.
QStringList EnrolmentCheck::linked(QChar mode, QChar kind, const QString& code, bool includeGroups)
{
    QStringList list;
    groups_.ListLinkedSubjects(mode, kind, code, yearText(), list, includeGroups, call_.studyId);
    return list;
}

// ---------------------------------------------------------------------------------------------
// Preparation

bool EnrolmentCheck::prepare()
{
    // The parameters come first because the limits below and several rules of both passes read
    // them. Without them there is no sensible default, so the check ends with an exception and not
    // with an unchecked list.
    params_ = FacultyParams(call_.faculty);
    if (!params_)
        throw EnrolmentCheckError(u"Parametry fakulty "_s + call_.faculty
                                  + u" nejsou načteny, zápis nelze zkontrolovat"_s);
    const TParamsF& p = params();
    if (call_.kindOfStudy == u'B') {
        limits_.mandatory = p.pmZkMaxZapisPBc;
        limits_.elective = p.pmZkMaxZapisPVBc;
        limits_.other = p.pmZkMaxZapisVBc;
    } else {
        limits_.mandatory = p.pmZkMaxZapisP;
        limits_.elective = p.pmZkMaxZapisPV;
        limits_.other = p.pmZkMaxZapisV;
    }
    limits_.immediateMandatory = p.pmZkZapisHnedP;
    limits_.immediateElective = p.pmZkZapisHnedPV;
    limits_.immediateOther = p.pmZkZapisHnedV;
    // A plan whose compulsory subjects form a sequence allows one enrolment of them, whatever the
    // faculty parameter says. This must come before the common limit is worked out, since it can
    // make the three limits differ.
    if (!call_.plan.isEmpty() && lookup_.compulsorySubjectsInSequence(call_.plan))
        limits_.mandatory = 1;

    financing_ = lookup_.studyFinancing(call_.studyId);

    // Switches off the year-of-study rhythm for all three categories and marks them as equal, so
    // the category of a subject no longer matters for it.
    auto clearFlags = [this] {
        limits_.immediateMandatory = limits_.immediateElective = limits_.immediateOther = false;
        limits_.flagsEqual = true;
    };
    // Without a plan no subject can be told to be mandatory or elective, so one common limit
    // applies and there are no plan subjects to load.
    if (call_.plan.isEmpty()) {
        limits_.common = MaxRepeatEnrolments;
        clearFlags();
        return true;
    }

    // Zero stands for "the categories differ" and makes SubjectCategoryLimit use the limit of the
    // subject's own category. Limits of 2, 2 and 2 give 2; limits of 2, 2 and 3 give 0.
    limits_.common = limits_.mandatory == limits_.elective && limits_.elective == limits_.other
                         ? limits_.mandatory
                         : 0;
    limits_.flagsEqual = limits_.immediateMandatory == limits_.immediateElective
                         && limits_.immediateElective == limits_.immediateOther;

    // One failed read spoils the whole load: with half of the plan known, a mandatory subject
    // would be judged by the limit for the others. The compulsory subjects of the plan itself are
    // read only for the plan mode, whose rules alone use them.
    bool loaded = false;
    if (const auto plans = lookup_.subPlans(call_.plan)) {
        loaded = true;
        for (const PlanEntry& plan : *plans) {
            if (!lookup_.planBlockSubjects(u'A', call_.year, plan.code, mandatory_, true)
                || !lookup_.planBlockSubjects(u'B', call_.year, plan.code, elective_, true)) {
                loaded = false;
                break;
            }
        }
        if (loaded && call_.options.planMode)
            loaded = lookup_.planBlockSubjects(u'A', call_.year, call_.plan, compulsory_, false);
    }
    if (!loaded) {
        // Emptying the list is what refuses the enrolment here, because the Y line written below
        // blocks nothing. The false result then keeps both passes from running.
        call_.subjects.clear();
        const QString text = u"Nelze zjistit P a PV předměty plánu studenta."_s;
        AddEnrolmentProblem(u'Y', QString(), text, text);
        return false;
    }
    // When the plan has neither mandatory nor elective subjects, each subject would fall under the
    // limit for the others. Limits that differ by category are then replaced by the general
    // maximum, and differing rhythm flags are switched off; a common limit stays as it is.
    if (mandatory_.isEmpty() && elective_.isEmpty()) {
        if (limits_.common == 0)
            limits_.common = MaxRepeatEnrolments;
        if (!limits_.flagsEqual)
            clearFlags();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The whole check

void EnrolmentCheck::run()
{
    // Kept before anything is added, because the second pass rebuilds the records from this copy
    // at the start of each round.
    startRecords_ = call_.examRecords;
    if (!prepare())
        return;
    // The first pass must see the records as they came in. Once the second has appended the listed
    // subjects as enrolled, CheckRepeatedEnrolment would take those entries for earlier
    // enrolments.
    passOne();
    passTwo();
    // This and the credit check come last because they need the final list and the records of the
    // last round, which hold just the subjects that stayed in at its start.
    if (call_.options.planMode)
        compulsoryIncompatibilities();
    if (call_.options.termCredits)
        termCredits();
}

// Walks by index because lines disappear on the way: duplicates takes out lines behind the current
// one, and a blocked line is removed itself. With a single subject asked for, the other lines are
// passed over and stay in the list.
void EnrolmentCheck::passOne()
{
    qsizetype i = 0;
    while (i < call_.subjects.size()) {
        const SubjectCatalogueLine s = Parse(call_.subjects.at(i));
        if (!call_.onlySubject.isEmpty() && !OrdinalEqual(s.code, call_.onlySubject.trimmed())) {
            ++i;
            continue;
        }
        startLine();
        if (AttribEnrolmentLimits)
            attributeLimits(i);
        // Skipped for a single subject, since it would remove other lines of the list.
        if (call_.onlySubject.isEmpty())
            duplicates(i);
        const QString line = call_.subjects.at(i);
        teachingState(line);
        const RepeatedEnrolment repeated = CheckRepeatedEnrolment(line);
        kindOfStudy(line);
        medicalCertificate(line);
        CheckTrainingValidity(line);
        const bool freelyRepeatable = s.lzeOpakovat == u"T";
        const bool lifelongRepeats =
            LifelongKind(call_.kindOfStudy) && params().pmCZVZapsatOpakovane;
        // The limit is not tested for a subject that may be repeated freely, for lifelong learning
        // with the matching parameter, or when the repeat check has already reported the subject.
        // This avoids a second report of the same obstacle.
        if (!freelyRepeatable && !repeated.reported && !lifelongRepeats)
            SubjectCategoryLimit(line, repeated);
        // Rewrites the line in the list with its new ordinal, whereas the limit above worked with
        // the ordinal as it came in. It has to run before the blocked test because its own problem
        // J can block as well.
        enrolmentOrdinal(i, repeated);
        if (blocked_) {
            // The withdrawal reads the line from the list, so it must come before the removal.
            // After the removal the next line has moved to this index, so the index is not
            // advanced.
            if (call_.options.withdraw)
                WithdrawPreEnrolment(call_.subjects.at(i));
            call_.subjects.removeAt(i);
            continue;
        }
        ++i;
    }
}

// ---------------------------------------------------------------------------------------------
// Pass 1 rules

void EnrolmentCheck::attributeLimits(qsizetype index)
{
    const QString code = Parse(call_.subjects.at(index)).code;
    // The codes named in an earlier report of this rule are blocked without a second text. The
    // commas on both sides keep a code from matching a part of a longer one.
    if (namedAttributeCodes_.contains(u',' + code + u',')) {
        blocked_ = true;
        return;
    }
    for (const AttributeLimit& a : lookup_.attributeLimits(code, call_.faculty, call_.year)) {
        // Adds up this line, the enrolments the study already has with the attribute, and the
        // later lines that carry it. With a limit of 2, one earlier enrolment and two such lines
        // the count is 3, and both lines are blocked, not only the one too many. Earlier lines
        // need no look back, as their own count took this line in.
        int count = 1
                    + lookup_.enrolmentsWithAttribute(call_.studyId, a.attribute, call_.faculty,
                                                      call_.year);
        QString codes = code;
        if (call_.onlySubject.isEmpty()) {
            for (qsizetype j = index + 1; j < call_.subjects.size(); ++j) {
                const QString other = Parse(call_.subjects.at(j)).code;
                if (lookup_.carriesAttribute(other, a.attribute, call_.faculty, call_.year)) {
                    ++count;
                    codes += u',' + other;
                }
            }
        }
        if (a.limit < count) {
            namedAttributeCodes_ += codes + u',';
            AddEnrolmentProblem(u'C', code,
                                u"V tomto zápise by byl překročen max. počet zapisů předmětu ("_s
                                    + codes + u") s atributem "_s + a.attribute,
                                u"V tomto zapise by byl prekrocen max. pocet zapisu predmetu ("_s
                                    + codes + u") s atributem "_s + a.attribute);
        }
    }
}

// Removes later lines with the same code and semester and reports how many there were: three equal
// lines leave one and the text says 3x. A line for the other semester stays, and for the listed
// faculty it can raise problem L. Only lines behind the index are removed, so the caller's index
// remains valid.
void EnrolmentCheck::duplicates(qsizetype index)
{
    const SubjectCatalogueLine s = Parse(call_.subjects.at(index));
    int n = 1;
    bool bothSemesters = false;
    qsizetype j = index + 1;
    while (j < call_.subjects.size()) {
        const SubjectCatalogueLine other = Parse(call_.subjects.at(j));
        if (!OrdinalEqual(other.code, s.code)) {
            ++j;
            continue;
        }
        if (other.semester == s.semester) {
            call_.subjects.removeAt(j);
            ++n;
            continue;
        }
        if (InStarList(call_.faculty, u"*11320*"_s) && s.lzeOpakovat != u"T" && s.vSemZac == u"3")
            bothSemesters = true;
        ++j;
    }
    if (n > 1)
        AddEnrolmentProblem(u'A', s.code,
                            u"v seznamu "_s + QString::number(n) + u"x, zapíše se jednou"_s,
                            u"present "_s + QString::number(n)
                                + u"times in the list - will be registered once only"_s);
    if (bothSemesters)
        AddEnrolmentProblem(
            u'L', s.code, u"v seznamu pro oba semestry, smí se zapsat jednou ročně"_s,
            u"present for both semesters in the list - can be registered once a year only"_s);
}

void EnrolmentCheck::teachingState(const QString& line)
{
    // A strict check leaves the teaching state to its caller, which asks for it with the test.
    if (call_.options.strict && !call_.options.teachingTest)
        return;
    const SubjectCatalogueLine s = Parse(line);
    if (s.vyucovan == u"P") {
        // Under the full rules this is E, which blocks in any mode; otherwise it is the note X,
        // which leaves the subject in the list. The case is tested even when the teaching test is
        // off.
        AddEnrolmentProblem(call_.options.fullRules ? u'E' : u'X', s.code,
                            u"Nezapíše se - předmět je v přípravě"_s, u"in preparation"_s);
        return;
    }
    if (!call_.options.teachingTest || s.vyucovan == u"V")
        return;
    QString czech = u"není vyučován"_s;
    QString english = u"not taught"_s;
    const QString partners = TaughtInterchangeables(s.code);
    if (!partners.isEmpty()) {
        czech += u", ale lze jej splnit záměnným vyučovaným předmětem "_s + partners;
        english += u", but can instead be replaced with "_s + partners;
    }
    AddEnrolmentProblem(call_.options.fullRules ? u'F' : u'X', s.code, czech, english);
}

// Gives the interchangeable subjects that are taught, joined for the report. A failed lookup
// writes its own continuation line and gives an empty text, so the caller still reports the
// subject, only without the replacements.
QString EnrolmentCheck::TaughtInterchangeables(const QString& code)
{
    const TaughtPartners found = lookup_.taughtInterchangeables(code, call_.year);
    if (found.error) {
        AddEnrolmentProblem(u'Y', code, u"Chyba při kontrole záměnnosti: "_s + *found.error,
                            u"Chyba při kontrole záměnnost: "_s + *found.error);
        return {};
    }
    return found.partners.join(u", "_s);
}

// Scans the records from the end and gathers what the later rules need: the number of earlier
// enrolments, the number that counts towards the limit, and the year and study year of the last
// counted one. The first match from the end is taken as the latest, so the records must be in
// order of time.
RepeatedEnrolment EnrolmentCheck::CheckRepeatedEnrolment(const QString& line)
{
    const SubjectCatalogueLine s = Parse(line);
    const QString key = PadRight(s.code, 10);
    const QString year = yearText();
    const QString term = year + s.semester;
    const bool strict = call_.options.strict;
    const QString czechPrefix = strict ? QString() : u"nezapíše se, "_s;
    const QString englishPrefix = strict ? QString() : u"will not be registered, "_s;
    const bool onceAYear =
        InStarList(call_.faculty, u"*11320*"_s) && s.lzeOpakovat != u"T" && s.vSemZac == u"3";
    const QChar kind = call_.kindOfStudy;
    const bool mayRepeatFulfilled = (LifelongKind(kind) && params().pmCZVZapsatOpakovane)
                                    || (kind == u'D' && params().pmPGSZapsatOpakovane);

    RepeatedEnrolment r;
    bool latestKnown = false;
    for (qsizetype i = call_.examRecords.size() - 1; i >= 0; --i) {
        const QString& recordLine = call_.examRecords.at(i);
        if (!IsExamRecord(recordLine) || !OrdinalEqual(ExamColumns::Code(recordLine), key))
            continue;
        const ExamRecordLine rec = ExamRecordLine::fromLine(recordLine);
        const QString where = rec.year + u'/' + rec.semester;
        if (call_.options.fullRules) {
            // Year and semester are compared as one joined text, so 2023 and 1 give "20231". An
            // enrolment in the very same term ends the scan.
            if (rec.year + rec.semester == term) {
                AddEnrolmentProblem(u'B', s.code, czechPrefix + u"už zapsán v "_s + where,
                                    englishPrefix + u"already registered in "_s + where);
                r.reported = true;
                // The counts are cleared so that enrolmentOrdinal does not raise the ordinal of a
                // line that is refused anyway; the reported mark also keeps the category limit
                // from being tested.
                r.allEarlier = r.counted = 0;
                return r;
            }
            if (rec.type.size() == 1 && IsOneOf(rec.type.at(0), u"1DIM")) {
                AddEnrolmentProblem(
                    u'D', s.code,
                    czechPrefix + u"opakovaný zápis části státní závěrečné zkoušky je vyloučen"_s,
                    englishPrefix
                        + u"repeated enrolment in subjects that are classified as parts of the "
                          u"final state examination is not allowed"_s);
                r.reported = true;
                r.allEarlier = r.counted = 0;
                return r;
            }
            if (!rec.secondYear.isEmpty() && rec.secondYear + rec.semester == term) {
                const QString semester = s.vSemPoc == u"1" ? u'/' + rec.semester : QString();
                AddEnrolmentProblem(u'B', s.code,
                                    czechPrefix + u"už povoleno plnění v "_s + rec.secondYear
                                        + semester,
                                    englishPrefix + u"fulfilment already allowed in "_s
                                        + rec.secondYear + semester);
                r.reported = true;
                r.allEarlier = r.counted = 0;
                return r;
            }
            // Unlike the cases above, the scan goes on after this one: L does not block unless the
            // check is strict, so the counts are still needed for the ordinal.
            if (onceAYear && (rec.year == year || rec.secondYear == year)) {
                AddEnrolmentProblem(
                    u'L', s.code, u"smí se zapsat jednou ročně, už zapsán v "_s + where,
                    u"can be registered once a year only, and already registered in "_s + where);
                r.reported = true;
            }
        }
        ++r.allEarlier;
        // An enrolment of a freely repeatable subject raises the ordinal but does not count
        // towards a limit, and its fulfilment is no obstacle.
        if (s.lzeOpakovat == u"T")
            continue;
        ++r.counted;
        if (!latestKnown) {
            latestKnown = true;
            r.latestYear = rec.year;
            r.latestStudyYear = NumberOr(rec.studyYear, 0);
        }
        if (rec.overall != u"S")
            continue;
        if (mayRepeatFulfilled) {
            r.counted = 0;
        } else if (call_.regrade && rec.result == u"3") {
            // When the caller collects regrades, a subject fulfilled with the result 3 is put on
            // that list as the ten-character code with year and semester. X is used in place of G
            // so that the line survives, and the subject is not marked as reported, so the
            // category limit still applies.
            call_.regrade->append(key + where);
            AddEnrolmentProblem(u'X', s.code, u"neopakovatelný, splněn v "_s + where,
                                u"non-repeatable, and fulfilled in "_s + where);
        } else {
            AddEnrolmentProblem(u'G', s.code, u"neopakovatelný, splněn v "_s + where,
                                u"non-repeatable, and fulfilled in "_s + where);
            r.reported = true;
        }
    }
    return r;
}

void EnrolmentCheck::kindOfStudy(const QString& line)
{
    const SubjectCatalogueLine s = Parse(line);
    if (const auto problem = KindOfStudyProblem(s.kindClass, call_.kindOfStudy))
        AddEnrolmentProblem(u'K', s.code, QString::fromUtf16(problem->czech),
                            QString::fromUtf16(problem->english));
}

// The certificate must still be valid a given number of days from today; a missing or invalid date
// counts as no certificate. With 30 days on 1 September, validity until 1 October is enough and
// until 30 September is not.
void EnrolmentCheck::medicalCertificate(const QString& line)
{
    const SubjectCatalogueLine s = Parse(line);
    if (s.papir.trimmed().isEmpty())
        return;
    const QString type = call_.faculty == u"11110"   ? u"POTHEPA"_s
                         : call_.faculty == u"11310" ? u"MRCH"_s
                                                     : u"MRSL"_s;
    const std::optional<QDateTime> valid = lookup_.attachmentValidUntil(call_.studyId, type);
    const QDate needed = lookup_.today().addDays(params().pmZapisPlatnostDoku);
    if (!valid || !valid->isValid() || valid->date() < needed)
        AddEnrolmentProblem(u'Q', s.code, u"nutné lékařské potvrzení"_s,
                            u"medical certificate required"_s);
}

// Tests whether the required training is fulfilled and lasts until teaching of the subject ends.
// All its outcomes are notes of the letter X, so it never removes a line.
void EnrolmentCheck::CheckTrainingValidity(const QString& line)
{
    const SubjectCatalogueLine s = Parse(line);
    if (s.bzp.isEmpty())
        return;
    const QString czechName = Quoted(name(s.bzp, false));
    const QString englishName = name(s.bzp, true);

    QStringList codes{s.bzp};
    QString missing;
    // The training code may stand for several subjects, so it is expanded first and the latest
    // fulfilment of any of them counts. An empty list afterwards means there is nothing to look
    // for.
    groups_.ExpandAndCheckSubjects(codes, u"9999"_s, true, missing, call_.studyId);
    if (codes.isEmpty()) {
        AddEnrolmentProblem(u'X', s.code,
                            u"nelze zkontrolovat "_s + czechName + u", neexistuje předmět"_s,
                            englishName + u" can not be checked. Subject is missing."_s);
        return;
    }
    for (QString& c : codes)
        c = c.trimmed();
    const std::optional<QDateTime> latest = lookup_.latestFulfilment(call_.studyId, codes);
    if (!latest) {
        AddEnrolmentProblem(u'X', s.code, u"nesplněno "_s + czechName,
                            u"failed "_s + Quoted(englishName));
        return;
    }

    // The subject's last semester; for a subject that runs into the next academic year that is
    // the first semester of the next year.
    int year = call_.year;
    // Start plus length minus one: a subject that starts in semester 2 and lasts two gives 3,
    // which the loop turns into semester 1 of the next year. A missing or zero length counts as
    // one semester.
    int semester = (s.semester == u'2' ? 2 : 1) + std::max(1, NumberOr(s.vSemPoc, 1)) - 1;
    while (semester > 2) {
        semester -= 2;
        ++year;
    }
    const QString where = QString::number(year) + u'/' + QString::number(semester);
    const std::optional<QDateTime> end = lookup_.teachingEnd(call_.faculty, year, semester);
    if (!end || !end->isValid()) {
        AddEnrolmentProblem(
            u'X', s.code, u"nevyplněn konec výuky "_s + where + u"- nezkontrolováno "_s + czechName,
            u"date of the end of instruction missing in the harmonogram "_s + where
                + u"- not checked "_s + Quoted(englishName));
        return;
    }
    // The last valid day is itself still good. Fulfilled on 1 March with 30 days, the training
    // holds until 31 March; teaching that ends on 31 March passes, and on 1 April it is reported.
    // Without a number of days, one day is assumed.
    const QDate validUntil = latest->date().addDays(NumberOr(s.bzpDny, 1));
    if (end->date() > validUntil) {
        const QString date = validUntil.toString(u"dd.MM.yyyy"_s);
        AddEnrolmentProblem(u'X', s.code, date + u" konec platnosti "_s + czechName,
                            date + u" end of validity "_s + Quoted(englishName));
    }
}

// Tests first how often the subject may be enrolled, then whether a repeat follows in the next
// year of study. The repeat data is taken by value because the interchangeable subjects can
// replace the latest enrolment in it.
void EnrolmentCheck::SubjectCategoryLimit(const QString& line, RepeatedEnrolment repeated)
{
    const SubjectCatalogueLine s = Parse(line);
    QString czechLabel;
    QString englishLabel;
    int allowed = limits_.other;
    bool immediate = limits_.immediateOther;
    if (ContainsOrdinal(mandatory_, s.code)) {
        czechLabel = u"povinný "_s;
        englishLabel = u"mandatory "_s;
        allowed = limits_.mandatory;
        immediate = limits_.immediateMandatory;
    } else if (ContainsOrdinal(elective_, s.code)) {
        czechLabel = u"povinně volitelný "_s;
        englishLabel = u"elective "_s;
        allowed = limits_.elective;
        immediate = limits_.immediateElective;
    }
    if (limits_.flagsEqual)
        immediate = limits_.immediateMandatory;
    // A common limit overrides that of the category. If the rhythm flags are the same as well, the
    // category makes no difference, so its name is left out of the texts.
    if (limits_.common > 0) {
        allowed = limits_.common;
        if (limits_.flagsEqual)
            czechLabel.clear(), englishLabel.clear();
    }

    const int counted = repeated.counted;
    const int ordinal = s.enrolmentOrdinal;
    if (allowed < kNoLimit) {
        const QString allowedText = QString::number(allowed);
        // The ordinal brought by the line stands for further enrolments beyond the recorded ones.
        // With 2 allowed, 1 counted and 1 on the line, the limit is used up; with 0 on the line
        // this enrolment is the second and passes. A reported limit switches the rhythm test off,
        // so one subject does not get both H and M.
        if (counted < allowed && ordinal + counted >= allowed) {
            immediate = false;
            AddEnrolmentProblem(
                u'H', s.code,
                u"V tomto zápise je překročen max. počet zapisů předmětu ("_s + allowedText + u')',
                u"V tomto zapise je prekrocen max. pocet zapisu predmetu ("_s + allowedText + u')');
        } else if (counted < allowed && InStarList(call_.faculty, u"*11320*11150*"_s)) {
            QStringList codes = linked(u'Z', u'Z', s.code, false);
            if (!codes.isEmpty()) {
                // The subject itself must be in the set, otherwise its own line and earlier
                // enrolments would be missing from the sum.
                if (!ContainsOrdinal(codes, s.code))
                    codes.prepend(s.code);
                SortOrdinal(codes);
                // The sum takes each interchangeable code on the list once and adds the earlier
                // enrolments in any of them. With 2 allowed, the subject on the list and two
                // earlier enrolments of a partner make 3, which is too many though the subject
                // itself was never enrolled.
                int sum = 0;
                QStringList czechItems;
                QStringList englishItems;
                for (const QString& c : codes) {
                    if (!listed(c))
                        continue;
                    ++sum;
                    const bool first = sum == 1;
                    czechItems.append((first ? czechLabel : QString()) + u"zapisuje: "_s + c);
                    englishItems.append((first ? englishLabel : QString()) + u"registering: "_s
                                        + c);
                }
                const QList<EnrolmentRecord> rows = lookup_.enrolmentsOf(call_.studyId, codes);
                for (qsizetype k = 0; k < rows.size(); ++k) {
                    const EnrolmentRecord& row = rows.at(k);
                    ++sum;
                    const QString where = row.year + u'/' + row.subject;
                    czechItems.append((k == 0 ? czechLabel : QString()) + u"zapsáno: "_s + where);
                    englishItems.append((k == 0 ? englishLabel : QString()) + u"registered: "_s
                                        + where);
                }
                // An enrolment of an interchangeable subject counts as the last one for the rhythm
                // test below, even when the sum stays within the limit. The last row is taken as
                // the latest.
                if (!rows.isEmpty()) {
                    repeated.latestYear = rows.last().year;
                    repeated.latestStudyYear = NumberOr(rows.last().studyYear, 0);
                }
                if (allowed < sum) {
                    immediate = false;
                    AddEnrolmentProblem(
                        u'H', s.code,
                        czechLabel + u"se záměnnostmi překročen počet povolených zápisů ("_s
                            + allowedText + u')',
                        englishLabel
                            + u"number of allowed registrations (including interchangeabilities) "
                              u"exceeded ("_s
                            + allowedText + u')');
                    // The collected lines as continuation lines of about 41 characters.
                    QString czechText;
                    QString englishText;
                    // The length is tested after an item has been added, so items are never split
                    // and a line can run past 41 characters. Each call fills one language and
                    // leaves the other empty, because the two texts reach the length at different
                    // items.
                    auto collect = [this, &s](QString& text, const QString& item, bool english) {
                        text += (text.isEmpty() ? QString() : u", "_s) + item;
                        if (text.size() >= 41) {
                            AddEnrolmentProblem(u'Y', s.code, english ? QString() : text,
                                                english ? text : QString());
                            text.clear();
                        }
                    };
                    for (const QString& item : czechItems)
                        collect(czechText, item, false);
                    for (const QString& item : englishItems)
                        collect(englishText, item, true);
                    if (!czechText.isEmpty() || !englishText.isEmpty())
                        AddEnrolmentProblem(u'Y', s.code, czechText, englishText);
                }
            }
        } else if (counted >= allowed) {
            immediate = false;
            AddEnrolmentProblem(u'H', s.code,
                                czechLabel + u"už byl zapsán "_s + QString::number(counted) + u'x',
                                englishLabel + u"has already been registered "_s
                                    + QString::number(counted) + u" times"_s);
        }
    }

    // The year-of-study rhythm: a subject enrolled again must be enrolled in the year of study
    // right after the last one, unless it was not taught in between.
    const int yearOfStudy = NumberOr(call_.yearOfStudy, 0);
    const int latestYear = NumberOr(repeated.latestYear, 0);
    // An unknown year of study on either side switches the test off. If the last enrolment was in
    // study year 1, the subject passes in study year 2 and is looked at from study year 3 on.
    if (!immediate || repeated.latestStudyYear <= 0 || yearOfStudy <= 0
        || repeated.latestStudyYear + 1 >= yearOfStudy)
        return;
    for (int y = latestYear + 1; y <= call_.year - 1; ++y) {
        if (!lookup_.taughtInYear(s.code, y))
            continue;
        // Compares the calendar years gone by with the years of study gone by. From 2020 in study
        // year 1 to 2022 in study year 3 both are 2, so the studies ran evenly; in 2023 it would
        // be 3 against 2. The first year in which the subject was taught settles the matter, so at
        // most one M is written.
        if (call_.year - latestYear == yearOfStudy - repeated.latestStudyYear)
            AddEnrolmentProblem(
                u'M', s.code,
                u"Nezapisuje v bezprostředně následujícím ročníku a předmět byl mezitím vyučován"_s,
                u"Not registered in the immediately following year and the subject has been "
                u"taught in the meantime"_s);
        else
            AddEnrolmentProblem(
                u'M', s.code,
                u"Nezapisuje v bezprostředně následujícím ročníku, ale nestuduje rovnoměrně"_s,
                u"Not registered in the immediately following year but not studying uniformly"_s);
        break;
    }
}

// Sets which enrolment of the subject this is: one earlier enrolment gives 2, and from eight on it
// stays at 9. A first enrolment leaves the line untouched and needs no course credit. The total
// uses all earlier enrolments, including those that did not count towards the limit.
void EnrolmentCheck::enrolmentOrdinal(qsizetype index, const RepeatedEnrolment& repeated)
{
    SubjectCatalogueLine s = Parse(call_.subjects.at(index));
    const int total = repeated.allEarlier + s.enrolmentOrdinal;
    if (total <= 0)
        return;
    s.enrolmentOrdinal = std::min(total + 1, kMaxOrdinal);
    call_.subjects[index] = s.toLine();
    if (s.zapProOpak == u"T" && !HasCourseCredit(s.code))
        AddEnrolmentProblem(u'J', s.code, u"není splněný zápočet pro opakovaný zápis předmětu"_s,
                            u"for the repeated registration of the subject, the course credit is "
                            u"needed and it has not been obtained"_s);
}

bool EnrolmentCheck::HasCourseCredit(const QString& code)
{
    return lookup_.hasCourseCredit(call_.studyId, code);
}

void EnrolmentCheck::WithdrawPreEnrolment(const QString& line)
{
    const SubjectCatalogueLine s = Parse(line);
    lookup_.withdrawPreEnrolment(call_.studyId, call_.year, s.semester, s.code);
}

// ---------------------------------------------------------------------------------------------
// Pass 2: prerequisites, corequisites and incompatibilities, until a round removes nothing

bool EnrolmentCheck::RequisiteCheckApplies(const QString& line) const
{
    // The rule belongs to the faculty of the subject, not to that of the student. Without
    // parameters, with an empty one, or with a rule other than 2 or 3, the requisites are checked.
    const SubjectCatalogueLine s = Parse(line);
    const TParamsF* subjectFaculty = FacultyParams(s.fakulta);
    const QChar rule = subjectFaculty && !subjectFaculty->pmKontrolaPreKo.isEmpty()
                           ? subjectFaculty->pmKontrolaPreKo.at(0)
                           : QChar();
    if (rule == u'2')
        return financing_ != u"11";
    if (rule == u'3')
        return ContainsOrdinal(mandatory_, s.code) || ContainsOrdinal(elective_, s.code);
    return true;
}

// Removing one line can take away what another relied on. If A needs B as a corequisite and B
// falls later in the same round, A has already passed and is caught in the next one. The loop ends
// because a further round runs only after at least one line has been removed.
void EnrolmentCheck::passTwo()
{
    inPassTwo_ = true;
    bool changed = true;
    while (changed) {
        changed = false;
        // Starting again from the original records drops the enrolled entries of removed subjects
        // and whatever the evaluations of the last round added. Within a round the entry of a
        // removed subject remains, while listed() no longer finds it.
        call_.examRecords = startRecords_;
        for (const QString& line : std::as_const(call_.subjects))
            call_.examRecords.append(EnrolledRecordLine(Parse(line).code));

        qsizetype i = 0;
        while (i < call_.subjects.size()) {
            const QString line = call_.subjects.at(i);
            const SubjectCatalogueLine s = Parse(line);
            if (!call_.onlySubject.isEmpty()
                && !OrdinalEqual(s.code, call_.onlySubject.trimmed())) {
                ++i;
                continue;
            }
            startLine();
            requisites(line);
            incompatibilities(line);
            if (call_.options.planMode)
                fulfilmentIncompatibilities(line);
            if (blocked_) {
                if (call_.options.withdraw)
                    WithdrawPreEnrolment(line);
                call_.subjects.removeAt(i);
                changed = true;
                continue;
            }
            // Runs only for a line that stays, because its problem S would otherwise block it; it
            // clears the mark itself before it returns.
            if (call_.options.planMode)
                uncommittedCompulsory(line);
            ++i;
        }
    }
    inPassTwo_ = false;
}

void EnrolmentCheck::requisites(const QString& line)
{
    const SubjectCatalogueLine s = Parse(line);
    // The last condition can depend on the plan and the financing, so the cheap tests on the line
    // come first. The waiver is looked up only for a subject that would really be checked.
    if (!call_.options.fullRules || !s.hasRequisites || s.requestedWithMark
        || !RequisiteCheckApplies(line))
        return;
    if (call_.options.waiverTest
        && lookup_.requisitesWaived(call_.studyId, s.code, s.semester, call_.year))
        return;

    // Enrolments are not switched on here: a prerequisite has to be fulfilled, itself or through
    // an interchangeable subject, and being on the same list does not help.
    GroupFlags prerequisite;
    prerequisite.useInterchangeable = true;
    for (const QString& p : linked(u'P', u'Z', s.code, true)) {
        if (!fulfilled(p, call_.examRecords, prerequisite))
            AddEnrolmentProblem(u'P', s.code,
                                u"nesplněná prerekvizita "_s + p + u'-' + name(p, false),
                                u"pre-requisite failed "_s + p + u'-' + name(p, true));
    }

    // A corequisite is weaker than a prerequisite: it is enough that it is on the list or
    // enrolled. The faculty parameter and the call option widen this to the previous year or to
    // any year.
    GroupFlags corequisite;
    corequisite.countEnrolled = true;
    corequisite.countPreviousYear = params().pmZkKoreqLoni;
    corequisite.countAnyYear = call_.options.corequisiteAnyYear;
    corequisite.useInterchangeable = true;
    for (const QString& k : linked(u'K', u'Z', s.code, true)) {
        if (listed(k) || fulfilled(k, call_.examRecords, corequisite))
            continue;
        AddEnrolmentProblem(u'R', s.code, u"chybí korekvizita "_s + k + u'-' + name(k, false),
                            u"co-requisite missing "_s + k + u'-' + name(k, true));
    }
}

// Reports the incompatible partners that count against the subject. Partners before the separator
// clash by enrolment already; those after it are evaluated without counting enrolments. In the
// plan mode the other lines of the list count too, so a partner before the separator that is
// listed needs no evaluation.
void EnrolmentCheck::incompatibilities(const QString& line)
{
    const SubjectCatalogueLine s = Parse(line);
    const bool planMode = call_.options.planMode;
    bool afterSeparator = false;
    for (const QString& partner : linked(u'N', u'Z', s.code, true)) {
        if (partner == kSeparator) {
            afterSeparator = true;
            continue;
        }
        bool broken = false;
        if (!afterSeparator && planMode && listed(partner)) {
            broken = true;
        } else {
            GroupFlags flags;
            flags.countEnrolled = !afterSeparator;
            if (planMode) {
                broken = fulfilled(partner, call_.examRecords, flags);
            } else {
                // Outside the plan mode only this subject of the list counts as enrolled.
                QStringList records = startRecords_;
                records.append(EnrolledRecordLine(s.code));
                broken = fulfilled(partner, records, flags);
            }
        }
        if (broken)
            AddEnrolmentProblem(
                u'S', s.code,
                u"porušena neslučitelnost s "_s + partner + u'-' + name(partner, false),
                u"breach of inconformity with "_s + partner + u'-' + name(partner, true));
    }
}

// Notes pairs that may both be enrolled but of which only one will count as fulfilled. The letter
// X keeps the line, and the separator has no effect here.
void EnrolmentCheck::fulfilmentIncompatibilities(const QString& line)
{
    const SubjectCatalogueLine s = Parse(line);
    GroupFlags flags;
    flags.countEnrolled = true;
    for (const QString& partner : linked(u'N', u'X', s.code, true)) {
        if (partner == kSeparator)
            continue;
        if (!listed(partner) && !fulfilled(partner, call_.examRecords, flags))
            continue;
        AddEnrolmentProblem(
            u'X', s.code,
            u"porušena neslučitelnost pro plnění s "_s + partner + u'-' + name(partner, false)
                + u" - jako splněný bude započítán pouze jeden z těchto předmětů."_s,
            u"breach of inconformity for the fulfilment with "_s + partner + u'-'
                + name(partner, true)
                + u" - only one of these courses can be considered as passed"_s);
    }
}

// Warns when the subject shuts out a compulsory one that has no record yet. The records include
// the listed subjects as enrolled, so a compulsory subject on the same list raises no warning.
// Neither does one for which an interchangeable subject is fulfilled or enrolled.
void EnrolmentCheck::uncommittedCompulsory(const QString& line)
{
    const SubjectCatalogueLine s = Parse(line);
    GroupFlags enrolled;
    enrolled.countEnrolled = true;
    for (const QString& compulsory : std::as_const(compulsory_)) {
        const QString key = PadRight(compulsory, 10);
        const bool hasRecord = std::any_of(
            call_.examRecords.cbegin(), call_.examRecords.cend(), [&](const QString& r) {
                return IsExamRecord(r) && OrdinalEqual(ExamColumns::Code(r), key);
            });
        if (hasRecord)
            continue;
        if (!ContainsOrdinal(linked(u'N', u'A', compulsory, true), s.code))
            continue;
        bool replaced = false;
        for (const QString& partner : linked(u'Z', u'A', compulsory, true)) {
            if (fulfilled(partner, call_.examRecords, enrolled)) {
                replaced = true;
                break;
            }
        }
        if (replaced)
            continue;
        const QString text =
            u"je neslučitelný s dosud nezapsaným povinným předmětem "_s + compulsory + u'-';
        AddEnrolmentProblem(u'S', s.code, text + name(compulsory, false),
                            text + name(compulsory, true));
    }
    // The line stays: this is said after the point at which a blocked line is removed.
    blocked_ = false;
}

// Looks from the side of the compulsory subjects that are still unfulfilled and notes each
// incompatible partner that is fulfilled or enrolled. A compulsory subject met through an
// interchangeable one is left out.
void EnrolmentCheck::compulsoryIncompatibilities()
{
    GroupFlags interchangeable;
    interchangeable.useInterchangeable = true;
    GroupFlags enrolled;
    enrolled.countEnrolled = true;
    for (const QString& compulsory : std::as_const(compulsory_)) {
        if (fulfilled(compulsory, call_.examRecords, interchangeable))
            continue;
        const QStringList replacements = linked(u'Z', u'A', compulsory, true);
        for (const QString& partner : linked(u'N', u'A', compulsory, true)) {
            // A partner that can replace the compulsory subject is no obstacle to it, even though
            // the two are incompatible.
            if (partner == kSeparator || ContainsOrdinal(replacements, partner))
                continue;
            if (!fulfilled(partner, call_.examRecords, enrolled))
                continue;
            const QString text =
                u"je zapsaný předmět neslučitelný s dosud nesplněným povinným předmětem "_s
                + compulsory + u'-';
            AddEnrolmentProblem(u'X', partner, text + name(compulsory, false),
                                text + name(compulsory, true));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The credit check of the year of study

void EnrolmentCheck::termCredits()
{
    // The credit check is limited to one faculty, the kinds B, M and N, and a study with a plan
    // and a year of study. A plan without mandatory and elective subjects ends it too.
    const QChar kind = call_.kindOfStudy;
    if (!InStarList(call_.faculty, u"*11320*"_s) || !IsOneOf(kind, u"BMN")
        || call_.yearOfStudy.trimmed().isEmpty() || call_.plan.isEmpty())
        return;
    QStringList planSubjects = mandatory_ + elective_;
    if (planSubjects.isEmpty())
        return;
    if (!lookup_.pointsAttributeSubjects(call_.year, planSubjects))
        throw EnrolmentCheckError(u"Nepodařilo se načíst předměty s atributem přidaných bodů"_s);
    termPlanSubjects_ = planSubjects;
    const QString yearOfStudy = call_.yearOfStudy.trimmed();
    // Study year 2 is checked as the term "2Z" and then as "2". The results are not used here:
    // this check writes to the tail of the reports and removes no subject.
    CheckEnrolmentTermCredits(yearOfStudy + u'Z');
    CheckEnrolmentTermCredits(yearOfStudy);
}

// Loads the credit definition of one term, adds the credits of the subjects now on the list and
// has the sum judged. A failed read raises an exception, whereas a term without a definition is
// simply not evaluated and leaves no trace in the report.
CheckResult EnrolmentCheck::CheckEnrolmentTermCredits(const QString& term)
{
    if (!definitions_ || !credits_)
        throw EnrolmentCheckError(u"Kontrola kreditů ročníku při zápisu není k dispozici"_s);

    const std::optional<bool> newModel = definitions_->isNewModelPlan(call_.plan);
    if (!newModel)
        throw EnrolmentCheckError(DefinitionsFailure(call_.plan).czech);
    DefinitionRequest request;
    request.plan = call_.plan;
    // The credit definitions are kept under the term with BODY appended, so "2Z" is looked up as
    // "2ZBODY"; the evaluation and the report heading use the plain term.
    request.term = term + u"BODY"_s;
    request.newModel = *newModel;
    request.yearText = u"9999"_s;
    request.studyIdText = QString::number(call_.studyId);
    QStringList definitions;
    if (definitions_->load(request, definitions) == DefinitionsLoad::Failed)
        throw EnrolmentCheckError(DefinitionsFailure(call_.plan).czech);
    const ExpansionOutcome expansion =
        ExpandCheckDefinitions(*definitions_, call_.plan, request.term, definitions, false);
    if (expansion.failure)
        throw EnrolmentCheckError(expansion.failure->czech);
    if (definitions.isEmpty())
        return CheckResult::NotEvaluated;

    TermCreditRequest credits;
    credits.studyId = call_.studyId;
    credits.faculty = call_.faculty;
    credits.plan = call_.plan;
    credits.term = term;
    // Only the first of the expanded definitions is evaluated.
    credits.definition = CheckDefLine::fromLine(definitions.first());
    credits.planSubjects = termPlanSubjects_;
    credits.cutOff = call_.cutOff;
    // With the parameter at 2 or 3, subjects of the state-exam types add nothing to the sum. The
    // same four type letters bar a repeated enrolment in CheckRepeatedEnrolment.
    const bool withoutStateExams = params().pmBody == 2 || params().pmBody == 3;
    for (const QString& line : std::as_const(call_.subjects)) {
        const SubjectCatalogueLine s = Parse(line);
        if (withoutStateExams && !s.vTyp.isEmpty() && IsOneOf(s.vTyp.at(0), u"1DIM"))
            continue;
        // A subject without a readable number of credits adds 0, so 6, 5 and an empty value make
        // 11.
        credits.addedCredits += NumberOr(s.vEBody, 0);
    }

    // The lines are collected apart from the reports, because the heading must stand before them
    // and is written only once it is known that the term was evaluated.
    QStringList czech;
    QStringList english;
    const CheckResult result = credits_->evaluate(credits, call_.examRecords, czech, english);
    if (result == CheckResult::NotEvaluated)
        return result;
    QStringList* czechTail = call_.reports.czechTail;
    QStringList* englishTail = call_.reports.englishTail;
    // The dividing line is needed only when something already stands in the tail. The Czech tail
    // decides for both languages, which keeps the two reports in step.
    if (czechTail && !czechTail->isEmpty()) {
        AddReportLine(czechTail, QString(49, u'='));
        AddReportLine(englishTail, QString(49, u'='));
    }
    AddReportLine(czechTail, u"Kontrola "_s + lookup_.termName(term, false));
    AddReportLine(czechTail, QString());
    if (czechTail)
        czechTail->append(czech);
    AddReportLine(englishTail, u"Check "_s + lookup_.termName(term, true));
    AddReportLine(englishTail, QString());
    if (englishTail)
        englishTail->append(english);
    return result;
}

// ---------------------------------------------------------------------------------------------

void CheckSubjectEnrolment(const EnrolmentServices& services, EnrolmentCall& call)
{
    // Each check needs a fresh object, because the loaded limits, the codes already named and the
    // lines already written gather in it. The outcome is left in the call: the subjects that
    // remain are those that passed. An EnrolmentCheckError goes through to the caller, who may
    // then find the list partly worked through.
    EnrolmentCheck check(services, call);
    check.run();
}

}  // namespace lumo::engine
