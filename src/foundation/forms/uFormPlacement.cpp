#include "foundation/forms/uFormPlacement.h"

#include "foundation/uIniFile.h"

#include <QApplication>
#include <QLayout>
#include <QMetaObject>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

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

// The part of the form's screen that the desktop's panels leave free.
QRect availableAreaFor(const QWidget *form)
{
    QScreen *screen = form->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The distance from the frame's corner to the form's own corner: nothing until the window
// system has framed the window (a window not yet shown is placed by its frame already). A
// window hidden again, as a closing one is, keeps the frame it had.
QPoint frameOffset(const QWidget *form)
{
    if (!form->isWindow()
        || !(form->isVisible() || form->testAttribute(Qt::WA_WState_ExplicitShowHide)))
        return {};
    return form->geometry().topLeft() - form->frameGeometry().topLeft();
}

// Where the frame begins, given the form's own geometry.
QPoint framePosition(const QWidget *form, const QRect &geometry)
{
    return geometry.topLeft() - frameOffset(form);
}

// Brings the form to the size its layouts give it now. A text that grew in a nested layout
// (a status bar's) widens the form only once the nested layouts are settled, innermost first,
// which the window system would otherwise do after the form is shown.
void settleLayouts(QWidget *form)
{
    const QList<QLayout *> nested = form->findChildren<QLayout *>();
    for (auto it = nested.crbegin(); it != nested.crend(); ++it)
        (*it)->activate();
    if (QLayout *layout = form->layout())
        layout->activate();
}

} // namespace

QWidget *mainForm()
{
    const TMainForm *main = TScopedInstance<TMainForm>::installed();
    return main ? main->form.data() : nullptr;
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
    const QPoint corner = framePosition(form, normal);
    settings->WriteInteger(section, QStringLiteral("Top"), corner.y());
    settings->WriteInteger(section, QStringLiteral("Left"), corner.x());
    settings->WriteInteger(section, QStringLiteral("Width"), normal.width());
    settings->WriteInteger(section, QStringLiteral("Height"), normal.height());
    if (form == mainForm()) {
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
    const QPoint corner = framePosition(form, current);
    const int top = settings->ReadInteger(section, QStringLiteral("Top"), corner.y());
    const int left = settings->ReadInteger(section, QStringLiteral("Left"), corner.x());
    const int width = settings->ReadInteger(section, QStringLiteral("Width"), current.width());
    const int height = settings->ReadInteger(section, QStringLiteral("Height"), current.height());
    // A window's move places its frame, so the title bar lands where it was.
    form->resize(width, height);
    form->move(left, top);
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
    return keepRectOnScreen(form, QRect(QPoint(0, 0), screen));
}

QRect keepRectOnScreen(const QRect &form, const QRect &area)
{
    QRect placed = form;
    if (area.isEmpty())
        return placed;
    if (placed.left() < area.left() || placed.left() + placed.width() > area.left() + area.width()) {
        placed.moveLeft(placed.width() < area.width()
                            ? area.left() + (area.width() - placed.width()) / 2
                            : area.left());
    }
    if (placed.top() < area.top() || placed.top() + placed.height() > area.top() + area.height()) {
        placed.moveTop(placed.height() < area.height()
                           ? area.top() + (area.height() - placed.height()) / 2
                           : area.top());
    }
    return placed;
}

void keepFormOnScreen(QWidget *form)
{
    if (!form)
        return;
    settleLayouts(form);
    // The frame counts: a title bar under a panel or above the screen cannot be taken hold of.
    const QRect frame = form->isWindow() ? form->frameGeometry() : form->geometry();
    const QRect placed = keepRectOnScreen(frame, availableAreaFor(form));
    if (placed != frame)
        form->move(placed.topLeft());
}

namespace {

// Watches a form's resizes; one that widened or heightened the form past the free area brings
// it back once the resize is over.
class TGrowthWatch final : public QObject
{
public:
    static constexpr const char *kName = "keepOnScreenAsItGrows";

    explicit TGrowthWatch(QWidget *form)
        : QObject(form)
        , fForm(form)
    {
        setObjectName(QLatin1String(kName));
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == fForm && event->type() == QEvent::Resize && fForm->isVisible()) {
            const auto *resize = static_cast<QResizeEvent *>(event);
            const bool grew = resize->size().width() > resize->oldSize().width()
                              || resize->size().height() > resize->oldSize().height();
            if (grew && resize->oldSize().isValid()) {
                QPointer<QWidget> form(fForm);
                QTimer::singleShot(0, this, [form] {
                    if (form && form->isVisible()
                        && !availableAreaFor(form).contains(form->frameGeometry()))
                        keepFormOnScreen(form);
                });
            }
        }
        return false;
    }

private:
    QWidget *fForm;
};

} // namespace

void keepFormOnScreenAsItGrows(QWidget *form)
{
    if (form
        && !form->findChild<QObject *>(QLatin1String(TGrowthWatch::kName),
                                       Qt::FindDirectChildrenOnly))
        new TGrowthWatch(form);
}

void centreFormOnScreen(QWidget *form)
{
    if (!form)
        return;
    const QRect area = availableAreaFor(form);
    if (area.isEmpty())
        return;
    // A form with a layout grows to the layout's least size when it is shown: centre that.
    settleLayouts(form);
    form->resize(form->size().expandedTo(form->minimumSize()).boundedTo(area.size()));
    const QSize frame = form->frameGeometry().size();
    form->move(area.left() + std::max(0, (area.width() - frame.width()) / 2),
               area.top() + std::max(0, (area.height() - frame.height()) / 2));
}
