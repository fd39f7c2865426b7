/*
 * Passes a load's label and percentage to a progress form that is made when a report comes 500 ms
 * or more after the start. Both setters store their value first, so a form made late starts with
 * what was reported before. Constructors install the object and the destructor puts the former one
 * back, so nested objects must go in reverse order.
 */
#include "window/forms/uLoadProgressForm.h"

#include "foundation/forms/uFormPlacement.h"
#include "foundation/forms/uProgressForm.h"

#include <QElapsedTimer>
#include <QWidget>

TLoadProgressForm::TLoadProgressForm(QWidget *owner, TElapsed elapsed)
    : fOwner(owner)
    , fElapsed(std::move(elapsed))
{
    if (!fElapsed) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        fElapsed = [timer] { return timer->elapsed(); };
    }
    fFormer = setLoadProgress(this);
}

TLoadProgressForm::TLoadProgressForm(TprogressForm &shown)
    : fElapsed([] { return kShowAfterMs; })
    , fForm(&shown)
    , fOwnsForm(false)
{
    fFormer = setLoadProgress(this);
}

TLoadProgressForm::~TLoadProgressForm()
{
    setLoadProgress(fFormer);
    // The owner may have deleted the form already; the pointer is null then and delete does
    // nothing.
    if (fOwnsForm)
        delete fForm.data();
}

void TLoadProgressForm::setLabel(const QString &text)
{
    fLabel = text;
    showWhenDue();
    if (fForm)
        fForm->setLabel(text);
}

void TLoadProgressForm::setPercent(int percent)
{
    fPercent = percent;
    showWhenDue();
    // The form's setPercent runs the pending events, which keeps the window painted.
    if (fForm)
        fForm->setPercent(percent);
}

void TLoadProgressForm::showWhenDue()
{
    if (fForm || fElapsed() < kShowAfterMs)
        return;
    fForm = new TprogressForm(fOwner.data());
    fForm->setWindowTitle(QStringLiteral("Loading Pedigree"));
    fForm->show();
    keepFormOnScreen(fForm.data());
    if (!fLabel.isEmpty())
        fForm->setLabel(fLabel);
    fForm->setPercent(fPercent);
}
