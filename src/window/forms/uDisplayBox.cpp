#include "window/forms/uDisplayBox.h"

#include "foundation/uCanvas.h"
#include "window/forms/uPedigreeForm.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <exception>

namespace {

/** Qt cannot unwind through its event loop: a failure ends the event, not the program. */
template <typename F> void guarded(const char *what, F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        qWarning("drawing area %s failed: %s", what, e.what());
    } catch (...) {
        qWarning("drawing area %s failed", what);
    }
}

} // namespace

TDisplayBox::TDisplayBox(QWidget *parent)
    : QWidget(parent)
{
    // Moves without a button pressed bring the pop-up information.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TPedigreeForm *TDisplayBox::form() const
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *pedigreeForm = qobject_cast<TPedigreeForm *>(w))
            return pedigreeForm;
    return nullptr;
}

void TDisplayBox::paintEvent(QPaintEvent *)
{
    TPedigreeForm *owner = form();
    if (!owner)
        return;
    QPainter painter(this);
    TPainterCanvas canvas(&painter);
    guarded("painting", [&] { owner->DisplayBoxPaint(canvas); });
}

void TDisplayBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (TPedigreeForm *owner = form())
        guarded("resizing", [&] {
            owner->setScrollBars(owner->pedigreeWidth + 300, owner->pedigreeHeight + 300);
        });
}

void TDisplayBox::mousePressEvent(QMouseEvent *event)
{
    if (TPedigreeForm *owner = form()) {
        const QPoint p = event->position().toPoint();
        guarded("mouse", [&] {
            owner->DisplayBoxMouseDown(event->button(), event->modifiers(), p.x(), p.y());
        });
    }
}

void TDisplayBox::mouseMoveEvent(QMouseEvent *event)
{
    if (TPedigreeForm *owner = form()) {
        const QPoint p = event->position().toPoint();
        guarded("mouse", [&] { owner->DisplayBoxMouseMove(event->modifiers(), p.x(), p.y()); });
    }
}

void TDisplayBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (TPedigreeForm *owner = form()) {
        const QPoint p = event->position().toPoint();
        guarded("mouse", [&] {
            owner->DisplayBoxMouseUp(event->button(), event->modifiers(), p.x(), p.y());
        });
    }
}

void TDisplayBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click: the double click first, then the press itself,
    // which the controller knows to pass over.
    if (TPedigreeForm *owner = form()) {
        const QPoint p = event->position().toPoint();
        guarded("mouse", [&] {
            owner->DisplayBoxDblClick();
            owner->DisplayBoxMouseDown(event->button(), event->modifiers(), p.x(), p.y());
        });
    }
}

void TDisplayBox::wheelEvent(QWheelEvent *event)
{
    // Some platforms turn a wheel held with Shift into a sideways one.
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    if (TPedigreeForm *owner = form())
        guarded("wheel", [&] { owner->DisplayBoxMouseWheel(delta, event->modifiers()); });
    event->accept();
}
