#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QUrl;

/**
 * The demonstration-film viewer. No film player is built in: the film goes to the desktop's
 * program for its type and the form closes; when the desktop has none, the user is told.
 */
class TswfViewerForm : public QDialog
{
    Q_OBJECT
public:
    explicit TswfViewerForm(QWidget *parent = nullptr);

    /** The full path of the film. */
    QString swfFileName;

    /**
     * Hands the film to the desktop's program ("ShockWave Demonstration" / "This film cannot
     * be played on this computer." / the path when none takes it) and closes the form.
     * Answers whether the film was handed over.
     */
    bool FormShow();

    using TFilmOpener = std::function<bool(const QUrl &)>;
    /** Opens the film's address; none or null: QDesktopServices::openUrl. */
    struct TFilmOpenerGiven
    {
        TFilmOpener opener;
    };
};

/** Creates the viewer for a film, shows it and releases it; true when the film was handed over. */
bool playDemonstrationFilm(QWidget *owner, const QString &fileName);
