#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TAboutBox;
}

/**
 * The about box: the main library's product name, version, file date and rights text, and the
 * memory the process uses. The library makes one at openDll, owned by the pedigree window.
 */
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent);
    ~TAboutBox() override;

    /** The library file whose version block and date are shown; the library's own file at first. */
    QString libraryFile;

    /**
     * Fills the labels (each time the box is shown): memory from the process's resident set,
     * version, comments, rights text from the file's version block, the file's date. A file
     * without a readable block shows the product and date only.
     */
    void FormShow();
    /** Fills the labels and shows the box modally through the presenter. */
    int showModal();

    /** The file of the main library that holds this code. */
    static QString ownLibraryFile();
    /** The process's resident set in kilobytes (VmRSS); -1 when it cannot be read. */
    static qint64 memoryUsedKB();
    /** "Memory used: 12,345K": thousands separators, at most one decimal. */
    static QString memoryText(double kilobytes);

private:
    std::unique_ptr<Ui::TAboutBox> fUi;
};

/**
 * The pedigree window's "About": shows the about box the library made for `window`, or a fresh
 * one when it has none. Answers the box's modal result.
 */
int showAboutBox(QWidget *window);
