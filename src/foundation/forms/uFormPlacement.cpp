#include "foundation/forms/uFormPlacement.h"

#include "foundation/uIniFile.h"

#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

QPointer<QWidget> gMainForm;

QString sectionOf(const QWidget *form)
{
    return QString::fromLatin1(form->metaObject()->className());
}

// The window state as the settings file numbers it: 0 normal, 1 minimised, 2 maximised.
int stateCode(const QWidget *form)
{
    if (form->isMinimized())
        return 1;
    if (form->isMaximized())
        return 2;
    return 0;
}

Qt::WindowStates statesFor(int code)
{
    switch (code) {
    case 1:
        return Qt::WindowMinimized;
    case 2:
        return Qt::WindowMaximized;
    default:
        return Qt::WindowNoState;
    }
}

QSize screenSizeFor(const QWidget *form)
{
    QScreen *screen = form->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize();
}

} // namespace

void setMainForm(QWidget *form)
{
    gMainForm = form;
}

QWidget *mainForm()
{
    return gMainForm.data();
}

void saveFormPlacement(TMemIniFile *settings, QWidget *form)
{
    if (!settings || !form)
        return;
    const QString section = sectionOf(form);
    settings->WriteInteger(section, QStringLiteral("FormState"), stateCode(form));
    // A minimised or maximised form keeps its normal geometry apart.
    const QRect normal = (form->isMaximized() || form->isMinimized()) && form->normalGeometry().isValid()
                             ? form->normalGeometry()
                             : form->geometry();
    settings->WriteInteger(section, QStringLiteral("Top"), normal.top());
    settings->WriteInteger(section, QStringLiteral("Left"), normal.left());
    settings->WriteInteger(section, QStringLiteral("Width"), normal.width());
    settings->WriteInteger(section, QStringLiteral("Height"), normal.height());
    if (form == gMainForm) {
        settings->WriteBool(section, QStringLiteral("MainForm"), true);
        settings->WriteBool(section, QStringLiteral("AppIconic"), form->isMinimized());
    }
}

void restoreFormPlacement(TMemIniFile *settings, QWidget *form)
{
    if (!settings || !form)
        return;
    const QString section = sectionOf(form);
    const QRect current = form->geometry();
    const int top = settings->ReadInteger(section, QStringLiteral("Top"), current.top());
    const int left = settings->ReadInteger(section, QStringLiteral("Left"), current.left());
    const int width = settings->ReadInteger(section, QStringLiteral("Width"), current.width());
    const int height = settings->ReadInteger(section, QStringLiteral("Height"), current.height());
    form->setGeometry(left, top, width, height);
    keepFormOnScreen(form);
    const int state = settings->ReadInteger(section, QStringLiteral("FormState"), stateCode(form));
    form->setWindowState(statesFor(state));
    if (settings->ReadBool(section, QStringLiteral("MainForm"), false)
        && settings->ReadBool(section, QStringLiteral("AppIconic"), false)) {
        // Minimise once the form is up, as the window system would on a posted command.
        QPointer<QWidget> target(form);
        QTimer::singleShot(0, form, [target] {
            if (target)
                target->showMinimized();
        });
    }
}

QRect keepRectOnScreen(const QRect &form, const QSize &screen)
{
    QRect placed = form;
    if (screen.isEmpty())
        return placed;
    if (placed.left() + placed.width() > screen.width()) {
        placed.moveLeft(placed.width() < screen.width() ? (screen.width() - placed.width()) / 2 : 0);
    }
    if (placed.top() + placed.height() > screen.height()) {
        placed.moveTop(placed.height() < screen.height() ? (screen.height() - placed.height()) / 2 : 0);
    }
    return placed;
}

void keepFormOnScreen(QWidget *form)
{
    if (!form)
        return;
    const QRect placed = keepRectOnScreen(form->geometry(), screenSizeFor(form));
    if (placed != form->geometry())
        form->move(placed.topLeft());
}
