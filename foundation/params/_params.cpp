/*
 * Keeps the one current list of faculty parameter records and replaces it only as a whole. The
 * readers give out pointers into that list, so an install that replaces it, or a reset, ends their
 * validity. The semester walk shares nothing with the list: it takes period rows one by one, keeps
 * the ends of the matching ones and turns them into a semester at the end.
 */
#include "foundation/params/_params.h"

#include "foundation/util/_PROC_text.h"
#include "foundation/util/_StrUtil.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

std::unique_ptr<TFacultyParamsList>& currentList()
{
    // Starts out null, and that null is how the readers and InstallFacultyParams recognise that
    // nothing was loaded yet.
    static std::unique_ptr<TFacultyParamsList> list;
    return list;
}

std::unique_ptr<TFacultyParamsList> defaultsOnly()
{
    auto list = std::make_unique<TFacultyParamsList>();
    list->Add(kDefaultParamsCode, DefaultParamsRecord());
    return list;
}

}  // namespace

template <>
QDateTime ParamZero<QDateTime>()
{
    return ZeroDateTime();
}

void TFacultyParamsList::Add(const QString& code, TParamsF params)
{
    items_.push_back({code, std::move(params)});
}

const TParamsF* TFacultyParamsList::Find(const QString& code) const
{
    if (items_.empty())
        return nullptr;
    for (const Item& item : items_) {
        if (item.code.compare(code, Qt::CaseInsensitive) == 0)
            return &item.params;
    }
    return &items_.front().params;
}

const TParamsF* FacultyParams(const QString& facultyCode)
{
    const auto& list = currentList();
    return list ? list->Find(facultyCode) : nullptr;
}

const TFacultyParamsList* FacultyParamsList() { return currentList().get(); }

bool InstallFacultyParams(std::optional<TFacultyParamsList> loaded)
{
    auto& list = currentList();
    if (!loaded) {
        if (!list)
            list = defaultsOnly();
        return false;
    }
    if (loaded->IsEmpty())
        list = defaultsOnly();
    else
        list = std::make_unique<TFacultyParamsList>(std::move(*loaded));
    return true;
}

void ResetFacultyParams() { currentList().reset(); }

bool IsOwnerUser(const QString& userName)
{
    return InStarList(userName.toUpper(), u"*SYSDBA*STDOWNER*"_s);
}

QString ProgramName(QChar appKind) { return appKind == u'K' ? u"lumo"_s : QString(); }

QString ProgramName() { return ProgramName(AppKind); }

QDate WholeDayEnd(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    // An end of 30.6. 00:00 stays 30.6., while 30.6. 15:00 becomes 1.7.
    return value.time() == QTime(0, 0) ? value.date() : value.date().addDays(1);
}

bool TSemesterWalk::Offer(const QString& semester, const QDateTime& periodEnd, const QDateTime& now,
                          const std::function<bool()>& matches)
{
    if (stopped_)
        return false;
    if (semester == u"2"_s && secondMatched_)
        return true;  // one second-semester period is enough
    if (semester != u"1"_s && semester != u"2"_s)
        return true;  // its outcome cannot be a semester
    if (!matches())
        return true;
    // Stopping here relies on the descending semester order: every "2" row has already been
    // offered.
    if (semester == u"1"_s) {
        stopped_ = true;
        firstEnd_ = WholeDayEnd(periodEnd);
        today_ = now.date();
        return false;
    }
    secondMatched_ = true;
    secondEnd_ = WholeDayEnd(periodEnd);
    return true;
}

QString TSemesterWalk::Result() const
{
    // With today 10.2. and a first end of 28.2. the first semester is running: "1" alone, "3" if a
    // second-semester period matched too. With a first end of 31.1. and a second end of 30.6. it
    // is not, which gives "2".
    const bool firstRunning =
        stopped_ && (firstEnd_ > today_ || (secondMatched_ && firstEnd_ >= secondEnd_));
    if (!secondMatched_)
        return firstRunning ? u"1"_s : u"3"_s;
    return firstRunning ? u"3"_s : u"2"_s;
}

QString TSemesterWalk::ResultAfterError() const { return secondMatched_ ? u"2"_s : u"3"_s; }

}  // namespace lumo
