#include "window/forms/uAbout.h"

#include "foundation/uPresenter.h"
#include "foundation/uVerInfo.h"
#include "ui_uAbout.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>

#include <dlfcn.h>

#include <cmath>

TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent)
    , libraryFile(ownLibraryFile())
    , fUi(std::make_unique<Ui::TAboutBox>())
{
    fUi->setupUi(this);
    fUi->ProgramIcon->setPixmap(windowIcon().pixmap(48, 48));
    connect(fUi->OKButton, &QPushButton::clicked, this, [this] { done(mrOk); });
}

TAboutBox::~TAboutBox() = default;

QString TAboutBox::ownLibraryFile()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&TAboutBox::ownLibraryFile), &info) != 0
        && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath();
    return {};
}

qint64 TAboutBox::memoryUsedKB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    // "VmRSS:     12345 kB"
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (!line.startsWith("VmRSS:"))
            continue;
        const QList<QByteArray> parts = line.mid(6).simplified().split(' ');
        bool ok = false;
        const qint64 kb = parts.isEmpty() ? 0 : parts.first().toLongLong(&ok);
        return ok ? kb : -1;
    }
    return -1;
}

QString TAboutBox::memoryText(double kilobytes)
{
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    const double tenths = std::nearbyint(kilobytes * 10.0);
    const bool whole = std::fmod(tenths, 10.0) == 0.0;
    const QString number = english.toString(tenths / 10.0, 'f', whole ? 0 : 1);
    return QStringLiteral("Memory used: ") + number + QLatin1Char('K');
}

void TAboutBox::FormShow()
{
    const qint64 kb = memoryUsedKB();
    fUi->MemLbl->setText(kb < 0 ? QString() : memoryText(double(kb)));

    const QFileInfo file(libraryFile);
    fUi->ProductLabel->setText(file.fileName());
    fUi->VersionLabel->clear();
    fUi->CopyrightLabel->clear();
    try {
        const TVerInfoRes info(libraryFile);
        QString version = QStringLiteral("Version ") + info.FileVersion();
        const QString comments = info.GetPreDefKeyString(viComments);
        if (!comments.isEmpty())
            version += QStringLiteral(" (") + comments + QLatin1Char(')');
        fUi->VersionLabel->setText(version);
        fUi->CopyrightLabel->setText(info.GetPreDefKeyString(viLegalCopyright));
    } catch (const EVerInfoError &) {
        // A file without its block (a build without one): the product and date still show.
    }
    fUi->DateLabel->setText(file.exists() ? QLocale(QLocale::English, QLocale::UnitedKingdom)
                                                .toString(file.lastModified().date(),
                                                          QStringLiteral("d MMM yyyy"))
                                          : QString());
}

int TAboutBox::showModal()
{
    FormShow();
    return presenter().execModal(*this);
}

int showAboutBox(QWidget *window)
{
    if (window) {
        if (auto *box = window->findChild<TAboutBox *>(QString(), Qt::FindDirectChildrenOnly))
            return box->showModal();
    }
    TAboutBox box(window);
    return box.showModal();
}
