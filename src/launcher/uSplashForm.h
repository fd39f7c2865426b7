#pragma once

#include <QWidget>

#include <memory>

class QLabel;

namespace Ui {
class TSplashForm;
}

/**
 * The form shown while the main library loads: the splash picture, or in a
 * remote session a small plain box saying "Starting up...". The creator sets
 * fIsRemote before showing it.
 */
class TSplashForm : public QWidget
{
    Q_OBJECT
public:
    explicit TSplashForm(QWidget *parent = nullptr);
    ~TSplashForm() override;

    QLabel *Image1 = nullptr;
    bool fIsRemote = false;

    /** Takes the look that fIsRemote asks for; runs each time, just before the form shows. */
    void FormShow();

    void setVisible(bool visible) override;

private:
    std::unique_ptr<Ui::TSplashForm> ui;
};
