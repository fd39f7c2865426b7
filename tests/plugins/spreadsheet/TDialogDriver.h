#pragma once

// Answers the dialogs that a plug-in loaded by its path shows with widgets of its own, as a user
// would: the test cannot reach the plug-in's presenter.

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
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
 * A step that picks `path` in a file dialog and opens it once the dialog names that file; it
 * closes at once, without its own checks, which would wait for the folder as well. The dialog
 * leaves its name box alone while the box has the focus, which it may take at any moment after
 * showing: the focus is taken from it and the name given again until the dialog holds it.
 */
inline std::function<void(QWidget &)> pickFile(const QString &path)
{
    return [path](QWidget &dialog) {
        auto &files = dynamic_cast<QFileDialog &>(dialog);
        const QString name = QFileInfo(path).fileName();
        const auto giveName = [&files, name] {
            if (QWidget *focused = files.focusWidget())
                focused->clearFocus();
            files.selectFile(name);
        };
        files.setDirectory(QFileInfo(path).absolutePath());
        giveName();
        // Checked again until the dialog names the file; the timer goes with the dialog.
        auto *waiting = new QTimer(&files);
        waiting->setInterval(10);
        QObject::connect(
            waiting, &QTimer::timeout, &files, [&files, path, giveName, waiting, tries = 0]() mutable {
                // Up to ten seconds: on a busy machine the folder is read late.
                if (files.selectedFiles() != QStringList{path} && ++tries <= 1000) {
                    giveName();
                    return;
                }
                waiting->stop();
                static_cast<QDialog &>(files).done(QDialog::Accepted);
            });
        waiting->start();
    };
}

/** A step that clicks the dialog's button of that object name. */
inline std::function<void(QWidget &)> clickButton(const QString &name)
{
    return [name](QWidget &dialog) { dialog.findChild<QPushButton *>(name)->click(); };
}
