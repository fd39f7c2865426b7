#pragma once

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

class QListWidgetItem;

namespace Ui {
class TCharacterMapForm;
}

/** The characters picked in the character map, with the font they were picked from. */
struct TCharacterChoice
{
    QString fontFamily;
    QString characters;
};

/**
 * A character map: a font chooser, the font's characters of the Basic Multilingual Plane, and
 * the line "Characters to copy:" that a double-click on a character fills. "Copy" ends the
 * form with OK; the caller reads `fontFamily()` and `characters()`.
 */
class TCharacterMapForm : public QDialog
{
    Q_OBJECT
public:
    explicit TCharacterMapForm(QWidget *parent = nullptr);
    ~TCharacterMapForm() override;

    QString fontFamily() const;
    QString characters() const;

    /** Fills the grid with the characters the chosen font has, and empties the line. */
    void FontCBChange();
    /** Appends the character of the item to the line. */
    void CharGridDblClick(QListWidgetItem *item);
    void CopyBtnClick();
    void CancelBtnClick();

private:
    std::unique_ptr<Ui::TCharacterMapForm> fUi;
};

/**
 * Shows the character map through the presenter. The font and the characters after "Copy";
 * nothing after Cancel or the frame's close.
 */
std::optional<TCharacterChoice> chooseCharacters(QWidget *parent = nullptr);
