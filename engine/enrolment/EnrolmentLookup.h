#pragma once
// What the enrolment rules read about the student, the plan and the subjects besides the subject
// list and the exam records: attribute limits, enrolment counts, calendar dates, attachments,
// taught interchangeable subjects, names and the pre-enrolment. Behind an interface, so that the
// rules run against the study database or against data held by a test.
//
// A read that fails raises (the error ends the check and reaches its caller), except where a
// method says otherwise.

#include "engine/checks/PlanLoaders.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ora {
class TOraSession;
}

namespace lumo::engine {

// An attribute of a subject that limits how often subjects carrying it may be enrolled.
struct AttributeLimit {
    QString attribute;  // ATRIB.KOD
    int limit = 0;      // ATRIB.POCETZAPISU
    bool operator==(const AttributeLimit&) const = default;
};

// An enrolment of the student (a ZKOUS row of the first semester).
struct EnrolmentRecord {
    QString subject;    // ZPOVINN
    QString year;       // ZSKR
    QString studyYear;  // ZROC
    bool operator==(const EnrolmentRecord&) const = default;
};

// The taught interchangeable subjects of a subject, or the database's message when they could not
// be read.
struct TaughtPartners {
    QStringList partners;
    std::optional<QString> error;
};

class EnrolmentLookup {
public:
    virtual ~EnrolmentLookup() = default;

    // The date the medical certificate's validity is measured from.
    virtual QDate today() = 0;

    // STUDIUM.SFINANCE of the study.
    virtual QString studyFinancing(int studyId) = 0;
    // Whether the plan is a plan of the new model whose compulsory subjects follow one another from
    // the first year (its credit rows of year 1 ask for the compulsory subjects of earlier parts).
    virtual bool compulsorySubjectsInSequence(const QString& plan) = 0;
    // The sub-plans of the plan and the plan itself last; none when the read failed.
    virtual std::optional<QList<PlanEntry>> subPlans(const QString& plan) = 0;
    // Appends the subjects of the plan's block; false when the read failed.
    virtual bool planBlockSubjects(QChar block, int year, const QString& plan, QStringList& list,
                                   bool withInterchangeable) = 0;
    // Appends the subjects with an attribute of additional points (kind "X": "1" or "2"); false
    // when the read failed.
    virtual bool pointsAttributeSubjects(int year, QStringList& list) = 0;

    // The attributes with an enrolment limit that the subject carries at the faculty in the year.
    virtual QList<AttributeLimit> attributeLimits(const QString& subject, const QString& faculty,
                                                  int year) = 0;
    // Whether the subject carries the attribute at the faculty in the year.
    virtual bool carriesAttribute(const QString& subject, const QString& attribute,
                                  const QString& faculty, int year) = 0;
    // The student's enrolments (first semesters) of subjects carrying the attribute in the year.
    virtual int enrolmentsWithAttribute(int studyId, const QString& attribute,
                                        const QString& faculty, int year) = 0;

    // The subject's name valid in the year, Czech or English ("??? " + code when there is none).
    virtual QString subjectName(const QString& subject, int year, bool english) = 0;
    // The name of a check term (code list KTERMIN), Czech or English.
    virtual QString termName(const QString& term, bool english) = 0;

    // The taught plain subjects valid in the year that are interchangeable with the subject, in
    // code order. A failed read is given back as its message, not raised.
    virtual TaughtPartners taughtInterchangeables(const QString& subject, int year) = 0;
    // Whether the subject is taught in the academic year.
    virtual bool taughtInYear(const QString& subject, int year) = 0;

    // The latest validity of the student's approved attachment of the type; no date when there is
    // none.
    virtual std::optional<QDateTime> attachmentValidUntil(int studyId, const QString& type) = 0;
    // The latest date on which the student fulfilled one of the subjects; none when never.
    virtual std::optional<QDateTime> latestFulfilment(int studyId, const QStringList& subjects) = 0;
    // The end of teaching of the faculty in the academic year and semester; none when not given.
    virtual std::optional<QDateTime> teachingEnd(const QString& faculty, int year,
                                                 int semester) = 0;

    // The student's enrolments of the subjects, ordered by academic year and subject.
    virtual QList<EnrolmentRecord> enrolmentsOf(int studyId, const QStringList& subjects) = 0;
    // Whether the student has the course credit of the subject that a repeated enrolment needs.
    virtual bool hasCourseCredit(int studyId, const QString& subject) = 0;
    // Whether the student's pre-enrolment of the subject (year, starting semester) waives its
    // requisites.
    virtual bool requisitesWaived(int studyId, const QString& subject, QChar semester,
                                  int year) = 0;

    // Withdraws the student's pre-enrolment of the subject in the year and semester: its PZAPIS rows
    // are marked done and its ROZVST rows deleted, both or neither. A failure is reported by the
    // statement's own road (the error dump and the message) and not raised: the check goes on.
    virtual void withdrawPreEnrolment(int studyId, int year, QChar semester,
                                      const QString& subject) = 0;
};

// The lookup on the study database. Values reach the statements as bound parameters.
class PgEnrolmentLookup : public EnrolmentLookup {
public:
    explicit PgEnrolmentLookup(ora::TOraSession& session) : session_(session) {}

    QDate today() override;
    QString studyFinancing(int studyId) override;
    bool compulsorySubjectsInSequence(const QString& plan) override;
    std::optional<QList<PlanEntry>> subPlans(const QString& plan) override;
    bool planBlockSubjects(QChar block, int year, const QString& plan, QStringList& list,
                           bool withInterchangeable) override;
    bool pointsAttributeSubjects(int year, QStringList& list) override;
    QList<AttributeLimit> attributeLimits(const QString& subject, const QString& faculty,
                                          int year) override;
    bool carriesAttribute(const QString& subject, const QString& attribute, const QString& faculty,
                          int year) override;
    int enrolmentsWithAttribute(int studyId, const QString& attribute, const QString& faculty,
                                int year) override;
    QString subjectName(const QString& subject, int year, bool english) override;
    QString termName(const QString& term, bool english) override;
    TaughtPartners taughtInterchangeables(const QString& subject, int year) override;
    bool taughtInYear(const QString& subject, int year) override;
    std::optional<QDateTime> attachmentValidUntil(int studyId, const QString& type) override;
    std::optional<QDateTime> latestFulfilment(int studyId, const QStringList& subjects) override;
    std::optional<QDateTime> teachingEnd(const QString& faculty, int year, int semester) override;
    QList<EnrolmentRecord> enrolmentsOf(int studyId, const QStringList& subjects) override;
    bool hasCourseCredit(int studyId, const QString& subject) override;
    bool requisitesWaived(int studyId, const QString& subject, QChar semester, int year) override;
    void withdrawPreEnrolment(int studyId, int year, QChar semester,
                              const QString& subject) override;

private:
    ora::TOraSession& session_;
};

}  // namespace lumo::engine
