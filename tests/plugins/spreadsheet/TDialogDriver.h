#pragma once

// Answers the dialogs that a plug-in loaded by its path shows with widgets of its own, as a user
// would: the test cannot reach the plug-in's presenter.

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

/**
 * Answers the modal dialogs as they come up, in order: each step is given the dialog and
 * answers it; a dialog with no step left is rejected.
 */
class TDialogDriver
{
public:
    explicit TDialogDriver(std::vector<std::function<void(QWidget &)>> steps)
        : fSteps(std::move(steps))
    {
        fTimer.setInterval(20);
        QObject::connect(&fTimer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == fLast)
                return;
            fLast = modal;
            shown.append(QString::fromUtf8(modal->metaObject()->className()));
            if (fNext < fSteps.size())
                fSteps[fNext++](*modal);
            else if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        });
        fTimer.start();
    }
    QStringList shown;

private:
    std::vector<std::function<void(QWidget &)>> fSteps;
    size_t fNext = 0;
    QPointer<QWidget> fLast; // null again once that dialog is gone
    QTimer fTimer;
};

/**
 * A step that picks `path` in a file dialog and opens it. The dialog closes at once: its own
 * checks would wait for its folder to be read, which may not have happened yet.
 */
inline std::function<void(QWidget &)> pickFile(const QString &path)
{
    return [path](QWidget &dialog) {
        auto &files = dynamic_cast<QFileDialog &>(dialog);
        files.selectFile(path);
        static_cast<QDialog &>(files).done(QDialog::Accepted);
    };
}

/** A step that clicks the dialog's button of that object name. */
inline std::function<void(QWidget &)> clickButton(const QString &name)
{
    return [name](QWidget &dialog) { dialog.findChild<QPushButton *>(name)->click(); };
}
