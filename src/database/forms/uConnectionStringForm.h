#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TConnectionStringForm;
}

/** Asks for the connection string of one named database. */
class TConnectionStringForm : public QDialog
{
    Q_OBJECT
public:
    explicit TConnectionStringForm(const QString &label, QWidget *parent = nullptr);
    ~TConnectionStringForm() override;

    QString connectionString() const;
    void setConnectionString(const QString &text);

private:
    std::unique_ptr<Ui::TConnectionStringForm> fUi;
};

/** Shows the form through the presenter; the string given on OK, else an empty text. */
QString editConnectionString(const QString &label, const QString &startText);

/** Makes the data module set up missing connections through this form. */
void installConnectionStringForm();
