#pragma once
// The worker's main window: the counter of processed requests, the pause and timing settings, the
// start, stop and close buttons, the status labels and the timer of the work loop.

#include "_LumoStart.h"

#include "db/OraQuery.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace plat {
class TRegistry;
}

namespace lumo {

// The worker's string lists: created with the main window, freed when it closes.
inline std::unique_ptr<QStringList> CzechMemoTail;
inline std::unique_ptr<QStringList> EnglishMemoTail;
inline std::unique_ptr<QStringList> ExamRecordList;
inline std::unique_ptr<QStringList> RequestedSubjectList;
inline std::unique_ptr<QStringList> TermMailRecipients;
inline std::unique_ptr<QStringList> EnrolCheckSubjects;
inline std::unique_ptr<QStringList> EnrolCheckConditions;
inline std::unique_ptr<QStringList> HistoryErrors;

inline constexpr char16_t kMainTitle[] = u"Lumorad";

class TFMainLumo : public QWidget {
    Q_OBJECT
public:
    // Needs the data module (Conn); reads the settings of the alias in ProgramArgs.
    TFMainLumo();
    ~TFMainLumo() override;

    QLabel* LNadpis = nullptr;
    QLabel* LPocitadlo = nullptr;
    QProgressBar* Gauge = nullptr;
    QFrame* PErr = nullptr;
    QLabel* LTed = nullptr;
    QFrame* PStop = nullptr;
    QLabel* LStop = nullptr;
    QLabel* LStopHod = nullptr;
    QLabel* LStopMin = nullptr;
    QLabel* LStopKolik = nullptr;
    QLabel* LMin2 = nullptr;
    QLineEdit* EHStop = nullptr;
    QLineEdit* EMStop = nullptr;
    QLineEdit* EJakDlouho = nullptr;
    QCheckBox* ChBAutomat = nullptr;
    QLabel* LInterval = nullptr;
    QLineEdit* EInterval = nullptr;
    QLabel* LParams = nullptr;
    QLineEdit* eObnovaParams = nullptr;
    QPushButton* BCykluj = nullptr;
    QPushButton* BStopuj = nullptr;
    QPushButton* BZmiz = nullptr;
    QFrame* PInfo = nullptr;
    QLabel* LDatabase = nullptr;
    QLabel* LKontrola = nullptr;
    QLabel* LCesta = nullptr;
    QLabel* LVerze = nullptr;
    QLabel* LErr = nullptr;
    QTimer LumiBudik;
    std::unique_ptr<ora::TOraQuery> Q, QK, QZ, QZamek;

    // The edits and the box as plain values, and back.
    WorkerFields fields() const;
    void setFields(const WorkerFields& f);

    // Writes the settings key and the autostart value from the window and the globals.
    void SaveWorkerSettings();

    // Signs the session off when the window closes (the code-list service's session end); empty
    // until there is a sign-in.
    std::function<void()> OnCloseSession;
    // One tick of the work loop; empty until the loop is wired in.
    std::function<void()> OnTick;

    void FormActivate();
    void FormClose();
    void BCyklujClick();
    void BStopujClick();
    void BZmizClick();
    void LumiBudikTimer();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void buildComponents();
    void FormCreate();

    std::unique_ptr<plat::TRegistry> r;
    bool closed_ = false;
};

}  // namespace lumo
