#pragma once

#include "sources/uVAZERA.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TVAZERAIDForm;
}

/**
 * Asks for a VAZERA ID or, failing that, a Rezuz file number. OK keeps the ID box's text in
 * `VAZERAID` when the box is not empty, otherwise the file-number box's text in `FileNumber`.
 */
class TVAZERAIDForm : public QDialog
{
    Q_OBJECT
public:
    explicit TVAZERAIDForm(QWidget *parent = nullptr);
    ~TVAZERAIDForm() override;

    void OKBtnClick();

    QString VAZERAID;
    QString FileNumber;

private:
    std::unique_ptr<Ui::TVAZERAIDForm> fUi;
};

/** The ID form the open library puts in place: a new form, centred on its owner, per load. */
class TWindowVAZERAIDForm final : public IVAZERAIDForm
{
public:
    bool ask(QObject *owner, QString &vazeraID, QString &fileNumber) override;
};
