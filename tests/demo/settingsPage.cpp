/*
 * A Qt form over a TSettingsFiles object and the TViewAttributes built on it. Loading replaces
 * both objects, puts each in place through a scoped instance and fills the widgets from them;
 * writing goes the other way, from the widgets into the attributes and then out through the files
 * object. Both paths end by reading the user settings file back from disk into the text box. The
 * attributes are built with a pointer to the files, so they must go before the files do.
 */
#include "settingsPage.h"

#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uIniFile.h"
#include "foundation/uSettingsFiles.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The page keeps its own files and settings object, as the library's window
// would while it is open.
class TSettingsPage : public QWidget
{
public:
    explicit TSettingsPage(QWidget *parent)
        : QWidget(parent)
    {
        auto *layout = new QVBoxLayout(this);
        auto *places = new QFormLayout;
        fUserFolder = new QLabel(this);
        fCommonFolder = new QLabel(this);
        fGlobalFile = new QLabel(this);
        for (QLabel *label : {fUserFolder, fCommonFolder, fGlobalFile})
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        places->addRow(QStringLiteral("Per-user data folder"), fUserFolder);
        places->addRow(QStringLiteral("Common data folder"), fCommonFolder);
        places->addRow(QStringLiteral("Global settings file"), fGlobalFile);
        layout->addLayout(places);

        auto *edits = new QFormLayout;
        fHeading = new QLineEdit(this);
        fScale = new QDoubleSpinBox(this);
        // The spin box clamps what it is given and keeps two decimals by default, so a loaded
        // scale of 3.0 shows as 2.01 and 0.666 as 0.67. A later write passes on the number shown,
        // not the one loaded.
        fScale->setRange(0.13, 2.01);
        fScale->setSingleStep(0.05);
        fShowDOB = new QCheckBox(QStringLiteral("Show dates of birth"), this);
        fPassKey = new QLineEdit(this);
        fPassKey->setEchoMode(QLineEdit::Password);
        edits->addRow(QStringLiteral("Heading of the drawing"), fHeading);
        edits->addRow(QStringLiteral("Scale"), fScale);
        edits->addRow(QString(), fShowDOB);
        edits->addRow(QStringLiteral("Pass key (stored enciphered)"), fPassKey);
        layout->addLayout(edits);

        auto *buttons = new QHBoxLayout;
        auto *write = new QPushButton(QStringLiteral("Write settings files"), this);
        auto *load = new QPushButton(QStringLiteral("Load settings files"), this);
        buttons->addWidget(write);
        buttons->addWidget(load);
        buttons->addStretch();
        layout->addLayout(buttons);

        fStatus = new QLabel(this);
        fFileText = new QPlainTextEdit(this);
        fFileText->setReadOnly(true);
        layout->addWidget(fStatus);
        layout->addWidget(new QLabel(QStringLiteral("VantiroIniFile.ini as written:"), this));
        layout->addWidget(fFileText, 1);

        connect(write, &QPushButton::clicked, this, [this] { writeFiles(); });
        connect(load, &QPushButton::clicked, this, [this] { loadFiles(); });
        // Comes last because it fills the labels, edits and text box made above.
        loadFiles();
    }

    // Both scoped instances end while the objects they refer to still live. The members then go in
    // reverse order of declaration, so the attributes die before the files they were built on.
    ~TSettingsPage() override
    {
        fAttributesInPlace.reset();
        fFilesInPlace.reset();
    }

private:
    void loadFiles()
    {
        // The old attributes go first, since they point to the files object that the assignment to
        // `fFiles` destroys. On the first call the members are still empty and the resets do
        // nothing.
        fAttributesInPlace.reset();
        fAttributes.reset();
        fFilesInPlace.reset();
        fFiles = std::make_unique<TSettingsFiles>();
        fFilesInPlace.emplace(*fFiles);
        fAttributes = std::make_unique<TViewAttributes>(fFiles.get());
        fAttributesInPlace.emplace(*fAttributes);
        fAttributes->loadAttributes(true);
        fUserFolder->setText(folders::perUserDataFolder());
        fCommonFolder->setText(folders::commonDataFolder());
        fGlobalFile->setText(fFiles->globalSettings().FileName());
        fHeading->setText(fAttributes->heading());
        fScale->setValue(fAttributes->scaling());
        fShowDOB->setChecked(fAttributes->showDOB());
        fPassKey->setText(fAttributes->storedPassKey());
        fStatus->setText(QStringLiteral("Loaded."));
        showUserFile();
    }

    void writeFiles()
    {
        // What was typed into the page reaches the attributes only here, so loading before writing
        // drops it.
        fAttributes->setHeading(fHeading->text());
        fAttributes->setScaling(float(fScale->value()));
        fAttributes->setShowDOB(fShowDOB->isChecked());
        fAttributes->setPassKey(fPassKey->text());
        fAttributes->writeAttributes();
        fAttributes->writeDialogCloseSettings(true);
        // The attributes are written before writeAll(), whose result alone decides the status
        // line.
        fStatus->setText(fFiles->writeAll() ? QStringLiteral("Written.")
                                            : QStringLiteral("Not written: ") + fFiles->errorString());
        showUserFile();
    }

    // Reads the disk and not the objects in memory, so after a failed write the box shows what the
    // file really holds. A file that cannot be opened, as before the first write, gives the
    // placeholder.
    void showUserFile()
    {
        QFile file(TSettingsFiles::userSettingsFileName());
        fFileText->setPlainText(file.open(QIODevice::ReadOnly)
                                    ? TMemIniFile::decodeText(file.readAll())
                                    : QStringLiteral("(not written yet)"));
    }

    std::unique_ptr<TSettingsFiles> fFiles;
    /** Puts `fFiles` in place as settingsFiles() while the page holds them. */
    std::optional<TScopedInstance<TSettingsFiles>> fFilesInPlace;
    std::unique_ptr<TViewAttributes> fAttributes;
    std::optional<TScopedInstance<TViewAttributes>> fAttributesInPlace;
    QLabel *fUserFolder;
    QLabel *fCommonFolder;
    QLabel *fGlobalFile;
    QLineEdit *fHeading;
    QDoubleSpinBox *fScale;
    QCheckBox *fShowDOB;
    QLineEdit *fPassKey;
    QLabel *fStatus;
    QPlainTextEdit *fFileText;
};

} // namespace

// The class is local to this file, so callers get a plain QWidget. A parent, when given, deletes
// the page; without one the caller must.
QWidget *createSettingsPage(QWidget *parent)
{
    return new TSettingsPage(parent);
}
