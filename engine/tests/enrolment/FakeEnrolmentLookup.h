/*
 * Answers the questions of the enrolment rules from public fields that a test fills before it runs
 * the check. The overrides read those fields at the moment of the call, so a test may change one
 * between two runs on the same object and the next run sees the new value. Study id, faculty and
 * similar arguments are mostly ignored, so one object stands for one student. The one method that
 * writes to the object is the withdrawal, which appends to a record that no method clears.
 */
#pragma once
// What the enrolment rules read, held in memory: the plan's lists, attributes, enrolments,
// calendar dates, attachments and names, and a record of the withdrawn pre-enrolments. Names come
// back as readable stand-ins ("Předmět A", "Course A").

#include "engine/enrolment/EnrolmentLookup.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <stdexcept>

namespace lumo::engine::test {

class FakeEnrolmentLookup : public EnrolmentLookup {
public:
    struct Attribute {
        QString subject;
        QString attribute;
        // Without a value the subject still carries the attribute but sets no limit:
        // attributeLimits() passes over such a row, while carriesAttribute() returns true for it.
        std::optional<int> limit;
    };
    struct Withdrawal {
        int year;
        QChar semester;
        QString subject;
        // Lets a test compare the whole withdrawn list at once, order included.
        bool operator==(const Withdrawal&) const = default;
    };

    QDate date{2024, 9, 1};
    QString financing;
    bool inSequence = false;
    bool failingPlans = false;
    QHash<QString, QStringList> blockA;  // plan -> its block-"A" subjects
    QHash<QString, QStringList> blockB;
    QSet<QString> interchangeable;  // block subjects that have an interchangeable subject
    QStringList subPlanCodes;       // sub-plans of every plan
    QStringList pointsSubjects;
    QList<Attribute> attributes;
    QHash<QString, int> attributeEnrolments;  // attribute -> the student's enrolments
    QHash<QString, QStringList> taught;       // subject -> taught interchangeable subjects
    QString interchangeError;                 // when set, the taught partners fail with it
    QMap<QPair<QString, int>, bool> taughtYears;
    QHash<QString, QDateTime> attachments;          // type -> valid until
    QHash<QString, QDateTime> fulfilments;          // subject -> latest fulfilment
    QMap<QPair<int, int>, QDateTime> teachingEnds;  // (year, semester) -> end of teaching
    QList<EnrolmentRecord> enrolments;
    QSet<QString> courseCredits;
    QSet<QString> waived;
    QList<Withdrawal> withdrawn;

    QDate today() override { return date; }
    QString studyFinancing(int) override { return financing; }
    bool compulsorySubjectsInSequence(const QString&) override { return inSequence; }
    std::optional<QList<PlanEntry>> subPlans(const QString& plan) override
    {
        // nullopt means the plans could not be read, which differs from a plan without sub-plans:
        // that one still gives a list holding the plan itself.
        if (failingPlans)
            return std::nullopt;
        QList<PlanEntry> plans;
        for (const QString& p : subPlanCodes)
            plans.append({p, {}, {}});
        // The plan comes last, after its sub-plans, so the list is never empty when it is
        // returned.
        plans.append({plan, {}, {}});
        return plans;
    }
    bool planBlockSubjects(QChar block, int, const QString& plan, QStringList& list,
                           bool withInterchangeable) override
    {
        // Every block letter other than "A" is answered from blockB.
        for (const QString& s : (block == u'A' ? blockA : blockB).value(plan))
            if ((withInterchangeable || !interchangeable.contains(s)) && !list.contains(s))
                list.append(s);
        return true;
    }
    bool pointsAttributeSubjects(int, QStringList& list) override
    {
        list.append(pointsSubjects);
        return true;
    }
    QList<AttributeLimit> attributeLimits(const QString& subject, const QString&, int) override
    {
        QList<AttributeLimit> out;
        for (const Attribute& a : attributes)
            if (a.subject == subject && a.limit)
                out.append({a.attribute, *a.limit});
        return out;
    }
    bool carriesAttribute(const QString& subject, const QString& attribute, const QString&,
                          int) override
    {
        for (const Attribute& a : attributes)
            if (a.subject == subject && a.attribute == attribute)
                return true;
        return false;
    }
    int enrolmentsWithAttribute(int, const QString& attribute, const QString&, int) override
    {
        // An attribute that was not filled in gives 0 enrolments.
        return attributeEnrolments.value(attribute);
    }
    QString subjectName(const QString& subject, int, bool english) override
    {
        return (english ? QStringLiteral("Course ") : QStringLiteral("Předmět ")) + subject;
    }
    QString termName(const QString& term, bool english) override
    {
        return (english ? QStringLiteral("term ") : QStringLiteral("termín ")) + term;
    }
    TaughtPartners taughtInterchangeables(const QString& subject, int) override
    {
        // The error wins over any partners in taught, so a test can leave those filled and still
        // get the failure.
        if (!interchangeError.isEmpty())
            return {{}, interchangeError};
        return {taught.value(subject), std::nullopt};
    }
    bool taughtInYear(const QString& subject, int year) override
    {
        return taughtYears.value({subject, year}, false);
    }
    std::optional<QDateTime> attachmentValidUntil(int, const QString& type) override
    {
        const auto it = attachments.constFind(type);
        // A missing type gives nullopt, so the caller can tell "no such attachment" from an
        // attachment with some date.
        if (it == attachments.constEnd())
            return std::nullopt;
        return *it;
    }
    std::optional<QDateTime> latestFulfilment(int, const QStringList& subjects) override
    {
        std::optional<QDateTime> latest;
        // Subjects without a fulfilment are passed over; the result stays nullopt when none of the
        // list has one.
        for (const QString& s : subjects)
            if (fulfilments.contains(s) && (!latest || fulfilments.value(s) > *latest))
                latest = fulfilments.value(s);
        return latest;
    }
    std::optional<QDateTime> teachingEnd(const QString&, int year, int semester) override
    {
        const auto it = teachingEnds.constFind({year, semester});
        if (it == teachingEnds.constEnd())
            return std::nullopt;
        return *it;
    }
    QList<EnrolmentRecord> enrolmentsOf(int, const QStringList& subjects) override
    {
        QList<EnrolmentRecord> out;
        // The result follows the order of enrolments, not of the codes asked for, and is not
        // filtered by year.
        for (const EnrolmentRecord& e : enrolments)
            if (subjects.contains(e.subject))
                out.append(e);
        return out;
    }
    bool hasCourseCredit(int, const QString& subject) override
    {
        return courseCredits.contains(subject);
    }
    bool requisitesWaived(int, const QString& subject, QChar, int) override
    {
        return waived.contains(subject);
    }
    void withdrawPreEnrolment(int, int year, QChar semester, const QString& subject) override
    {
        withdrawn.append({year, semester, subject});
    }
};

}  // namespace lumo::engine::test
