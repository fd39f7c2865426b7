#pragma once

#include "database/uPedigreeDB.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class TprogressForm;

/**
 * The progress form as the sink of a family load's stages and percentages. A load that is done
 * within half a second shows nothing; one that lasts longer shows the form ("Loading Pedigree")
 * at its next report, with the stage and the percentage reached so far. While it exists it is
 * the installed load progress; the former one returns when it goes.
 */
class TLoadProgressForm final : public ILoadProgress
{
public:
    /** Milliseconds since the load began. */
    using TElapsed = std::function<qint64()>;
    static constexpr qint64 kShowAfterMs = 500;

    /** The form, when it is shown, is owned by `owner`; `elapsed` is the clock (tests give one). */
    explicit TLoadProgressForm(QWidget *owner, TElapsed elapsed = {});
    /** Reports into a form already shown (a batch's own), which stays its caller's. */
    explicit TLoadProgressForm(TprogressForm &shown);
    ~TLoadProgressForm() override;
    TLoadProgressForm(const TLoadProgressForm &) = delete;
    TLoadProgressForm &operator=(const TLoadProgressForm &) = delete;

    void setLabel(const QString &text) override;
    void setPercent(int percent) override;

    /** The form while it is shown; null before the half second has passed. */
    TprogressForm *form() const { return fForm.data(); }

private:
    void showWhenDue();

    QPointer<QWidget> fOwner;
    TElapsed fElapsed;
    QPointer<TprogressForm> fForm;
    QString fLabel;
    int fPercent = 0;
    ILoadProgress *fFormer = nullptr;
    bool fOwnsForm = true;
};
